// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { resolveMediaUrl } from './mediaUrl';

const ROOT = 'https://api.example.ng';

describe('resolveMediaUrl', () => {
  it.each<[string, unknown, string | null]>([
    ['null', null, null],
    ['an empty text', '', null],
    ['spaces only', '   ', null],
    ['a record without url', { name: 'x' }, null],
    ['a record with url', { url: '/uploads/a.png' }, `${ROOT}/uploads/a.png`],
    ['an https address, trimmed', '  https://cdn.example.com/a.png ', 'https://cdn.example.com/a.png'],
    ['an http address', 'http://x.test/a', 'http://x.test/a'],
    ['a data address', 'data:image/png;base64,AA', 'data:image/png;base64,AA'],
    ['a protocol-relative address', '//cdn.example.com/a.png', 'https://cdn.example.com/a.png'],
    ['a rooted path', '/uploads/a.png', `${ROOT}/uploads/a.png`],
    ['a cloudinary host without scheme', 'res.cloudinary.com/x/a.png', 'https://res.cloudinary.com/x/a.png'],
    ['a www host', 'www.example.com/a.png', 'https://www.example.com/a.png'],
    ['a bare relative path', 'uploads/a.png', `${ROOT}/uploads/a.png`],
    ['a number', 42, null],
  ])('%s', (_name, value, expected) => {
    expect(resolveMediaUrl(value, ROOT)).toBe(expected);
  });
});
