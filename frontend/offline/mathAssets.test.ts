// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { createOfflineMathAssets, type DocumentsFolder, ensureOfflineMathAssets, fontNames, NO_DOCUMENTS_FOLDER_MESSAGE } from './mathAssets';

/** A documents folder in memory; `download` writes the address as the file's content. */
function memoryFolder(files = new Map<string, string>()): DocumentsFolder & { files: Map<string, string> } {
  return {
    files,
    uri: (path) => `file:///docs/${path}`,
    makeDirectory: () => Promise.resolve(),
    size: (path) => Promise.resolve(files.has(path) ? (files.get(path) ?? '').length : null),
    remove: (path) => {
      files.delete(path);
      return Promise.resolve();
    },
    readText: (path) => Promise.resolve(files.get(path) ?? ''),
    writeText: (path, text) => {
      files.set(path, text);
      return Promise.resolve();
    },
    download: (url, path) => {
      files.set(path, url);
      return Promise.resolve();
    },
  };
}

const CSS = "@font-face{src:url(fonts/KaTeX_Main-Regular.woff2) format('woff2'),url(fonts/KaTeX_Main-Regular.woff)}" + '@font-face{src:url("fonts/KaTeX_Math-Italic.woff2")}.x{src:url(fonts/KaTeX_Main-Regular.woff2)}';

const reply = (text: string, status = 200) => Promise.resolve({ ok: status >= 200 && status < 300, status, text: () => Promise.resolve(text) });

describe('the offline maths files', () => {
  it('fails at once on the desktop page, which has no documents folder, and fetches nothing', async () => {
    const fetch = vi.fn();
    vi.stubGlobal('fetch', fetch);
    await expect(ensureOfflineMathAssets()).rejects.toThrow(NO_DOCUMENTS_FOLDER_MESSAGE);
    await expect(ensureOfflineMathAssets()).rejects.toThrow(NO_DOCUMENTS_FOLDER_MESSAGE);
    expect(fetch).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });

  it('lists each woff2 font of the stylesheet once, in order', () => {
    expect(fontNames(CSS)).toEqual(['KaTeX_Main-Regular.woff2', 'KaTeX_Math-Italic.woff2']);
  });

  it('stores the three files and the fonts, keeps what is there, and shares one attempt', async () => {
    const folder = memoryFolder(new Map([['mentorvale-math/0.16.9/katex.min.js', 'kept']]));
    const fetch = vi.fn((url: string) => reply(url.endsWith('.css') ? CSS : `text of ${url}`));
    const { ensureOfflineMathAssets: ensure } = createOfflineMathAssets({ folder: () => folder, fetch, baseUrl: 'https://dist/' });
    const [first, second] = await Promise.all([ensure(), ensure()]);
    expect(second).toBe(first);
    expect(first).toEqual({
      katexJs: 'kept',
      autoRenderJs: 'text of https://dist/contrib/auto-render.min.js',
      css: CSS,
      baseUrl: 'file:///docs/mentorvale-math/0.16.9/',
      readAccessUri: 'file:///docs/mentorvale-math/0.16.9',
    });
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(folder.files.get('mentorvale-math/0.16.9/fonts/KaTeX_Math-Italic.woff2')).toBe('https://dist/fonts/KaTeX_Math-Italic.woff2');
    expect(await ensure()).toBe(first);
  });

  it.each<[string, (url: string) => ReturnType<typeof reply>, string]>([
    ['a failed fetch', () => reply('', 404), 'Could not download the offline maths renderer (404).'],
    ['an empty file', () => reply(''), 'The offline maths renderer download was empty.'],
    ['a stylesheet without fonts', () => reply('.katex{}'), 'The KaTeX stylesheet did not list its font files.'],
  ])('fails on %s and tries again on the next call', async (_name, answer, message) => {
    const fetch = vi.fn(answer);
    const { ensureOfflineMathAssets: ensure } = createOfflineMathAssets({ folder: () => memoryFolder(), fetch, baseUrl: 'https://dist/' });
    await expect(ensure()).rejects.toThrow(message);
    fetch.mockImplementation((url: string) => reply(url.endsWith('.css') ? CSS : 'js'));
    await expect(ensure()).resolves.toMatchObject({ css: CSS });
  });

  it('fails when a font cannot be saved', async () => {
    const folder = memoryFolder();
    folder.download = () => Promise.resolve();
    const { ensureOfflineMathAssets: ensure } = createOfflineMathAssets({
      folder: () => folder,
      fetch: (url) => reply(url.endsWith('.css') ? CSS : 'js'),
      baseUrl: 'https://dist/',
    });
    await expect(ensure()).rejects.toThrow('A font required for offline equations could not be saved.');
  });
});
