import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../shell/testing/scriptedFetch';
import { libraryService } from './libraryService';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const category = { id: 'c1', name: 'Biology', materialCount: 3 };
const material = { id: 'm1', title: 'Cells', type: 'pdf', size: '1 MB', fileUrl: '/media/cells.pdf' };
const text = { id: 't1', title: 'Things Fall Apart', author: 'Chinua Achebe', category: 'Prose' };
const section = { id: 's1', title: 'Chapter One', content: 'Okonkwo was well known.', type: 'chapter' };

const ENDPOINTS = [
  { name: 'categories', path: '/study-materials/categories', call: () => libraryService.getCategories(), item: category, title: 'Biology', key: 'categories', query: '' },
  { name: 'materials', path: '/study-materials', call: () => libraryService.getMaterials('c 1&x'), item: material, title: 'Cells', key: 'materials', query: 'categoryId=c+1%26x' },
  { name: 'literature texts', path: '/literature-texts', call: () => libraryService.getLiteratureTexts(), item: text, title: 'Things Fall Apart', key: null, query: '' },
  { name: 'sections', path: '/literature-texts/sections', call: () => libraryService.getSections('t1'), item: section, title: 'Chapter One', key: 'sections', query: 'literatureTextId=t1' },
] as const;

const SHAPES: readonly [string, (endpoint: (typeof ENDPOINTS)[number]) => ScriptedReply, boolean][] = [
  ['a bare list', ({ item }) => ({ json: [item] }), true],
  ['the list under its key', ({ item, key }) => ({ json: key === null ? [item] : { [key]: [item] } }), true],
  ['an empty body', () => ({ text: '' }), false],
  ['no content', () => ({ status: 204 }), false],
  ['an error page', () => ({ text: '<html>Bad gateway</html>', contentType: 'text/html' }), false],
  ['an object without the list', () => ({ json: { message: 'ok', count: 1 } }), false],
  ['a JSON text', () => ({ json: 'nothing here' }), false],
];

describe.each(ENDPOINTS)('libraryService: $name', (endpoint) => {
  it.each(SHAPES)('reads %s', async (_shape, reply, hasItem) => {
    backend.on('GET', endpoint.path, reply(endpoint));
    const items = await endpoint.call();
    expect(items).toHaveLength(hasItem ? 1 : 0);
    if (hasItem) expect(items[0]).toMatchObject({ title: endpoint.title });
    expect(backend.to('GET', endpoint.path).map((request) => request.query)).toEqual([endpoint.query]);
  });

  it('fails with the backend\'s error', async () => {
    backend.on('GET', endpoint.path, { status: 500, json: { message: 'Database unavailable' } });
    await expect(endpoint.call()).rejects.toMatchObject({ status: 500, message: 'Database unavailable' });
  });
});

it('takes a literature-text list only as a bare list', async () => {
  backend.on('GET', '/literature-texts', { json: { texts: [text] } });
  expect(await libraryService.getLiteratureTexts()).toEqual([]);
});
