// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { appPolicy, playerScriptSources, policySource, policyText } from './contentPolicy';

/** The policy text as directives and their sources. */
function directives(policy: string): Record<string, string[]> {
  return Object.fromEntries(
    policy.split('; ').map((part) => {
      const [name = '', ...sources] = part.split(' ');
      return [name, sources];
    }),
  );
}

const HASHES = ["'sha256-AAAA'", "'sha256-BBBB'"];
const STYLES = ["'sha256-CCCC'"];

describe('the application page’s policy', () => {
  it('with the default settings allows the local backend and the video player, and runs no inline script or style and no eval', () => {
    expect(directives(appPolicy({ env: {}, frameScriptHashes: HASHES, styleHashes: STYLES }))).toEqual({
      'default-src': ["'self'"],
      // The player's interface script and the folder of the one script it loads; nothing else of the video site.
      'script-src': ["'self'", 'mentorvale://localhost', 'https://www.youtube.com/iframe_api', 'https://www.youtube.com/s/player/', ...HASHES],
      'style-src': ["'self'", ...STYLES],
      'img-src': ["'self'", 'data:', 'blob:', 'http://127.0.0.1:4780', 'https://i.ytimg.com'],
      'font-src': ["'self'"],
      'connect-src': ["'self'", 'http://127.0.0.1:4780'],
      'worker-src': ['blob:'],
      'frame-src': ['https://docs.google.com', 'https://www.youtube.com'],
      'media-src': ["'none'"],
      'object-src': ["'none'"],
      'base-uri': ["'self'"],
      'form-action': ["'none'"],
    });
  });

  it('follows the build settings: the backend, the video site, the document viewer and pdf.js from elsewhere', () => {
    const policy = directives(
      appPolicy({
        env: {
          MV_BASE_URL: 'https://api.example.ng/api/',
          MV_PDFJS_BASE_URL: 'https://cdn.example/pdfjs/3.11.174/',
          MV_DOC_VIEWER_BASE_URL: 'https://docs.example/',
          MV_YOUTUBE_IFRAME_API_URL: 'http://127.0.0.1:9000/iframe_api',
          MV_YOUTUBE_THUMBNAIL_BASE_URL: 'https://thumbs.example',
          MV_YOUTUBE_EMBED_BASE_URL: 'https://embed.example',
        },
        frameScriptHashes: [],
        styleHashes: [],
      }),
    );
    expect(policy['script-src']).toEqual(["'self'", 'mentorvale://localhost', 'https://cdn.example', 'http://127.0.0.1:9000/iframe_api', 'http://127.0.0.1:9000/s/player/']);
    expect(policy['style-src']).toEqual(["'self'"]);
    expect(policy['img-src']).toEqual(["'self'", 'data:', 'blob:', 'https://api.example.ng', 'https://thumbs.example']);
    expect(policy['connect-src']).toEqual(["'self'", 'https://api.example.ng']);
    expect(policy['frame-src']).toEqual(['https://docs.example', 'https://embed.example']);
  });

  it('takes a relative pdf.js folder as the application’s own files', () => {
    expect(directives(appPolicy({ env: { MV_PDFJS_BASE_URL: '/vendor/pdfjs/' }, frameScriptHashes: [], styleHashes: [] }))['script-src']).toEqual([
      "'self'",
      'mentorvale://localhost',
      'https://www.youtube.com/iframe_api',
      'https://www.youtube.com/s/player/',
    ]);
  });

  it('never gives a setting a way to add a directive or a keyword', () => {
    const policy = appPolicy({ env: { MV_BASE_URL: "https://api.example/x;script-src 'unsafe-eval'/api", MV_YOUTUBE_IFRAME_API_URL: "'unsafe-inline'" }, frameScriptHashes: [], styleHashes: [] });
    expect(policy).not.toContain('unsafe-eval');
    expect(directives(policy)['script-src']).toEqual(["'self'", 'mentorvale://localhost']);
    expect(directives(policy)['connect-src']).toEqual(["'self'", 'https://api.example']);
  });
});

describe('the video player’s scripts', () => {
  it.each<[string, string[]]>([
    ['https://www.youtube.com/iframe_api', ['https://www.youtube.com/iframe_api', 'https://www.youtube.com/s/player/']],
    // A query names nothing a source can; a sign that would end a source stays inside it.
    ['https://video.example:8443/api/iframe_api?x=1', ['https://video.example:8443/api/iframe_api', 'https://video.example:8443/s/player/']],
    ["https://video.example/a;b'c", ['https://video.example/a%3Bb%27c', 'https://video.example/s/player/']],
    ['not an address', []],
  ])('%s → %j', (address, expected) => {
    expect(playerScriptSources(address)).toEqual(expected);
  });
});

describe('policy sources', () => {
  it.each<[string, 'origin' | 'folder', string | null]>([
    ['https://cdn.example:8443/pdfjs/3.11.174/pdf.min.js', 'origin', 'https://cdn.example:8443'],
    ['mentorvale://localhost/pdfjs/3.11.174/', 'folder', 'mentorvale://localhost/pdfjs/3.11.174/'],
    ["https://cdn.example/a;b,c'd&e/", 'folder', 'https://cdn.example/a%3Bb%2Cc%27d%26e/'],
    ['/pdfjs/', 'origin', null],
    ['data:text/html,hi', 'origin', null],
    ['not an address', 'folder', null],
  ])('%s as %s → %s', (address, part, source) => {
    expect(policySource(address, part)).toBe(source);
  });

  it('writes a directive without sources as none, and each source once', () => {
    expect(policyText({ 'frame-src': [], 'img-src': ["'self'", "'self'", 'data:'] })).toBe("frame-src 'none'; img-src 'self' data:");
  });
});
