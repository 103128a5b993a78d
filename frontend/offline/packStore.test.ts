import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { JsonRecord } from '../shell/json';
import { offlineStore } from '../shell/storage/offlineStore';
import { storage } from '../shell/storage/storage';
import { resetLocalState } from '../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../shell/testing/scriptedFetch';
import { base64Of, createPictureStore, PICTURE_KEY_PREFIX, pictureType } from './packPictures';
import { bankSummary, formatSize, localImageName, OFFLINE_PACK_FORMAT_VERSION } from './packRules';
import { createPackStore, type DownloadProgress, NOT_SAVED_MESSAGE, STORAGE_FULL_MESSAGE } from './packStore';
import { waitUntil } from '../shell/testing/wait';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const question = (id: number, extra: JsonRecord = {}): JsonRecord => ({
  id,
  question: `What is ${String(id)}?`,
  options: [{ text: 'one', image: null }, { text: 'two', image: null }],
  answer: 'a',
  explanation: 'Because.',
  image: null,
  explanationImage: null,
  year: 2022,
  paperModel: 1,
  ...extra,
});

const pack = (questions: JsonRecord[], extra: JsonRecord = {}): JsonRecord => ({
  subjectId: 2,
  name: 'Mathematics',
  version: 'v1',
  count: questions.length,
  questions,
  ...extra,
});

const svg = (label: string) => `<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><text>${label}</text></svg>`;
const dataUrlOf = (label: string) => `data:image/svg+xml;base64,${btoa(svg(label))}`;

/**
 * The backend's pictures: each path answers an SVG of its own name, except those the test makes
 * fail; `hold` keeps a path's answer back until its release is called.
 */
function pictureServer(fails: Record<string, { status?: number; type?: string } | 'network'> = {}) {
  const asked: string[] = [];
  const held = new Map<string, () => void>();
  const holding = new Set<string>();
  const fetch = async (url: string) => {
    const path = new URL(url).pathname;
    asked.push(path);
    if (holding.has(path)) await new Promise<void>((resolve) => held.set(path, resolve));
    const fail = fails[path];
    if (fail === 'network') throw new TypeError('Failed to fetch');
    return new Response(fail ? '<html>not here</html>' : svg(path), {
      status: fail?.status ?? 200,
      headers: { 'content-type': fail?.type ?? 'image/svg+xml; charset=utf-8' },
    });
  };
  return {
    pictures: createPictureStore({ fetch }),
    asked,
    hold: (path: string) => holding.add(path),
    release: (path: string) => held.get(path)?.(),
    waitingOn: (path: string) => held.has(path),
  };
}

const keptPictures = async () => (await storage.getAllKeys()).filter((key) => key.startsWith(PICTURE_KEY_PREFIX)).map((key) => key.slice(PICTURE_KEY_PREFIX.length)).sort();

async function download(store: ReturnType<typeof createPackStore>, subjectId: number, reply: JsonRecord) {
  backend.on('GET', `/questions/offline-pack/${String(subjectId)}`, { json: reply });
  const reports: DownloadProgress[] = [];
  const entry = await store.downloadPack(subjectId, (progress) => reports.push(progress));
  return { entry, reports };
}

describe('the rules', () => {
  it.each([
    ['/img/q1.PNG?v=2', 'c3qm0p.png'],
    ['abc', '3772q3.jpg'],
    ['/media/a.webp', `${localImageName('/media/a.webp').split('.')[0] ?? ''}.webp`],
  ])('names the picture %s %s', (address, name) => {
    expect(localImageName(address)).toBe(name);
  });

  it.each<[unknown, string]>([
    [0, '1 KB'],
    [undefined, '1 KB'],
    ['lots', '1 KB'],
    [1536, '2 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [1572864, '1.5 MB'],
  ])('writes %s bytes as %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it('summarises the bank: years newest first, papers ascending, counts per paper', () => {
    const questions = [
      question(1, { year: 2021, paperModel: 2 }),
      question(2, { year: 2023, paperModel: 1 }),
      question(3, { year: 2021, paperModel: 1 }),
      question(4, { year: '2021', paperModel: '2' }),
      question(5, { year: 2023, paperModel: null }),
      question(6, { year: null, paperModel: 1 }),
      question(7, { year: undefined, paperModel: undefined }),
    ];
    expect(bankSummary(questions)).toEqual({
      years: [2023, 2021],
      papers: { '2023': [1], '2021': [1, 2] },
      counts: { '2023': { count: 2, models: { '1': 1 } }, '2021': { count: 3, models: { '1': 1, '2': 2 } } },
      total: 7,
    });
  });
});

describe('downloading a pack', () => {
  const maths = question(1, { question: 'Find $x$ when $x^2 = 4$.' });
  const pictured = question(2, {
    image: '/media/a.svg',
    explanationImage: '/media/b.svg',
    options: [{ text: 'one', image: '/media/a.svg' }, { text: 'two', image: '/media/c.svg' }],
  });

  it.each<[string, JsonRecord[], string[]]>([
    ['no maths, no pictures', [question(1)], ['questions 0/1', 'pictures 0/0']],
    ['maths, no pictures', [maths], ['questions 0/1', 'equations 0/1', 'equations 1/1', 'pictures 0/0']],
    [
      'maths and three distinct pictures',
      [maths, pictured],
      ['questions 0/1', 'equations 0/1', 'equations 1/1', 'pictures 0/3', 'pictures 1/3', 'pictures 2/3', 'pictures 3/3'],
    ],
  ])('reports its stages with %s', async (_name, questions, stages) => {
    const mathAssets = vi.fn(() => Promise.reject(new Error('no documents folder')));
    const store = createPackStore({ mathAssets, pictures: pictureServer().pictures });
    const { entry, reports } = await download(store, 2, pack(questions));
    expect(reports.map((r) => `${r.stage} ${String(r.done)}/${String(r.total)}`)).toEqual(stages);
    expect(mathAssets).toHaveBeenCalledTimes(stages.includes('equations 0/1') ? 1 : 0);
    expect(entry).toMatchObject({ subjectId: 2, name: 'Mathematics', version: 'v1', count: questions.length, formatVersion: OFFLINE_PACK_FORMAT_VERSION });
    expect(entry.bytes).toBe((await storage.getItem('offline.file.packs/2.json'))?.length);
  });

  it('keeps the pictures in the store and hands the quiz their data: copies, after a restart too', async () => {
    const server = pictureServer();
    const { entry } = await download(createPackStore({ pictures: server.pictures }), 2, pack([pictured, question(3)]));
    expect(entry).toMatchObject({ images: 3, imagesNotSaved: 0 });
    expect(entry.imageNames).toEqual(['/media/a.svg', '/media/b.svg', '/media/c.svg'].map(localImageName));
    expect(await keptPictures()).toEqual([...entry.imageNames].sort());
    // A new run, with no network: the copies come from the store.
    const loaded = await createPackStore({ pictures: createPictureStore({ fetch: () => Promise.reject(new TypeError('offline')) }) }).loadPack(2);
    const [first, second] = loaded?.questions as JsonRecord[];
    expect(first).toMatchObject({
      image: dataUrlOf('/media/a.svg'),
      explanationImage: dataUrlOf('/media/b.svg'),
      options: [{ text: 'one', image: dataUrlOf('/media/a.svg') }, { text: 'two', image: dataUrlOf('/media/c.svg') }],
    });
    expect(second).toMatchObject({ image: null, explanationImage: null, options: [{ text: 'one', image: null }, { text: 'two', image: null }] });
  });

  it('counts only the pictures it kept, says which failed, and leaves those to their remote address', async () => {
    const server = pictureServer({ '/media/b.svg': { status: 404 }, '/media/c.svg': { type: 'text/html' } });
    const { entry, reports } = await download(createPackStore({ pictures: server.pictures }), 2, pack([pictured]));
    expect(reports.at(-1)).toEqual({ stage: 'pictures', done: 1, total: 3, failed: 2 });
    expect(reports.filter((r) => r.stage === 'pictures').every((r) => r.done <= 1)).toBe(true);
    expect(entry).toMatchObject({ images: 1, imageNames: [localImageName('/media/a.svg')], imagesNotSaved: 2 });
    expect(await keptPictures()).toEqual([localImageName('/media/a.svg')]);
    const [first] = (await createPackStore({ pictures: server.pictures }).loadPack(2))?.questions as JsonRecord[];
    expect(first).toMatchObject({ image: dataUrlOf('/media/a.svg'), explanationImage: '/media/b.svg', options: [{ image: dataUrlOf('/media/a.svg') }, { image: '/media/c.svg' }] });
  });

  it('lists the picture names in order of first appearance, however the copies finish', async () => {
    const server = pictureServer();
    server.hold('/media/a.svg');
    const running = download(createPackStore({ pictures: server.pictures }), 2, pack([pictured]));
    await waitUntil(() => {
      expect(server.asked).toHaveLength(3);
    });
    server.release('/media/a.svg');
    const { entry } = await running;
    expect(entry.imageNames).toEqual(['/media/a.svg', '/media/b.svg', '/media/c.svg'].map(localImageName));
  });

  it('fetches a picture that another pack keeps already only once', async () => {
    const server = pictureServer();
    const store = createPackStore({ pictures: server.pictures });
    await download(store, 2, pack([question(1, { image: '/media/shared.svg' })]));
    const { entry, reports } = await download(store, 3, pack([question(2, { image: '/media/shared.svg' })], { subjectId: 3 }));
    expect(server.asked).toEqual(['/media/shared.svg']);
    expect(entry).toMatchObject({ images: 1, imageNames: [localImageName('/media/shared.svg')] });
    expect(reports.at(-1)).toEqual({ stage: 'pictures', done: 1, total: 1, failed: 0 });
  });

  it.each<[string, JsonRecord | null, string | null]>([
    ['120 questions announced as 121', pack(Array.from({ length: 120 }, (_, n) => question(n)), { count: 121 }), 'The download was incomplete (120 of 121 questions). Please try again.'],
    ['a count of null with questions', pack([question(1)], { count: null }), 'The download was incomplete (1 of 0 questions). Please try again.'],
    ['a count as text that differs', pack([question(1)], { count: '3' }), 'The download was incomplete (1 of 3 questions). Please try again.'],
    ['no count', pack([question(1)], { count: undefined }), null],
    ['a count that is no number', pack([question(1)], { count: 'many' }), null],
    ['a negative count', pack([question(1)], { count: -1 }), null],
    ['no questions list', { name: 'Mathematics', count: 0 }, 'The download was empty. Try again.'],
    ['no reply body', null, 'The download was empty. Try again.'],
  ])('checks %s', async (_name, reply, message) => {
    const store = createPackStore();
    backend.on('GET', '/questions/offline-pack/2', reply === null ? { text: '' } : { json: reply });
    const attempt = store.downloadPack(2);
    if (message === null) await expect(attempt).resolves.toMatchObject({ subjectId: 2 });
    else {
      await expect(attempt).rejects.toThrow(message);
      expect(await store.getIndex()).toEqual({});
    }
  });

  it('replaces the entry and the loaded copy on a new download, keeping the other packs', async () => {
    const store = createPackStore();
    const seen: string[][] = [];
    store.onPacksChange((index) => seen.push(Object.keys(index)));
    await download(store, 2, pack([question(1)]));
    await download(store, 3, pack([question(2)], { subjectId: 3, name: 'Physics' }));
    expect(((await store.loadPack(2))?.questions as unknown[]).length).toBe(1);
    const { entry } = await download(store, 2, pack([question(1), question(4)], { version: 'v2' }));
    expect(entry).toMatchObject({ version: 'v2', count: 2 });
    expect(((await store.loadPack(2))?.questions as unknown[]).length).toBe(2);
    expect(Object.keys(await store.getIndex()).sort()).toEqual(['2', '3']);
    expect(seen).toEqual([['2'], ['2', '3'], ['2', '3']]);
    // A fresh run reads the same index back.
    expect(Object.keys(await createPackStore().getIndex()).sort()).toEqual(['2', '3']);
  });

  it('keeps a removal made while another download is on its way', async () => {
    const store = createPackStore();
    await download(store, 3, pack([question(2)], { subjectId: 3 }));
    let answer: () => void = () => undefined;
    backend.on('GET', '/questions/offline-pack/2', () => new Promise((resolve) => (answer = () => { resolve({ json: pack([question(1)]) }); })));
    const running = store.downloadPack(2);
    await waitUntil(() => {
      expect(backend.to('GET', '/questions/offline-pack/2')).toHaveLength(1);
    });
    await store.removePack(3);
    answer();
    await running;
    expect(Object.keys(await store.getIndex())).toEqual(['2']);
    expect(Object.keys(await createPackStore().getIndex())).toEqual(['2']);
  });

  it.each([
    ['the pack', 'offline.file.packs/2.json', new DOMException('full', 'QuotaExceededError'), STORAGE_FULL_MESSAGE],
    ['the index', 'offline.file.index.json', new DOMException('full', 'QuotaExceededError'), STORAGE_FULL_MESSAGE],
    ['the pack, for another reason', 'offline.file.packs/2.json', new Error('disk error'), NOT_SAVED_MESSAGE],
  ])('fails clearly when storage refuses %s, leaving the previous pack usable', async (_name, failingKey, failure, message) => {
    const store = createPackStore();
    await download(store, 2, pack([question(1)]));
    const before = await store.getIndex();
    const setItem = storage.setItem.bind(storage);
    vi.spyOn(storage, 'setItem').mockImplementation((key, value) =>
      key === failingKey ? Promise.reject(failure) : setItem(key, value),
    );
    backend.on('GET', '/questions/offline-pack/2', { json: pack([question(1), question(2), question(3)], { version: 'v2' }) });
    await expect(store.downloadPack(2)).rejects.toThrow(message);
    vi.restoreAllMocks();
    const fresh = createPackStore();
    expect(await fresh.getIndex()).toEqual(before);
    expect(((await fresh.loadPack(2))?.questions as unknown[]).length).toBe(1);
  });

  it('never leaves the old entry naming nothing when the old pack could not be read and the index is refused', async () => {
    const store = createPackStore();
    await download(store, 2, pack([question(1)]));
    const before = await store.getIndex();
    const getItem = storage.getItem.bind(storage);
    const setItem = storage.setItem.bind(storage);
    vi.spyOn(storage, 'getItem').mockImplementation((key) => (key === 'offline.file.packs/2.json' ? Promise.reject(new Error('read error')) : getItem(key)));
    vi.spyOn(storage, 'setItem').mockImplementation((key, value) => (key === 'offline.file.index.json' ? Promise.reject(new Error('disk error')) : setItem(key, value)));
    backend.on('GET', '/questions/offline-pack/2', { json: pack([question(1), question(2)], { version: 'v2' }) });
    await expect(store.downloadPack(2)).rejects.toThrow(NOT_SAVED_MESSAGE);
    vi.restoreAllMocks();
    // After a restart the subject is listed and opens.
    const fresh = createPackStore();
    expect(await fresh.getIndex()).toEqual(before);
    expect(await fresh.loadPack(2)).not.toBeNull();
  });

  it('takes away the pictures fetched for a download that could not be stored, keeping those another pack uses', async () => {
    const server = pictureServer();
    const store = createPackStore({ pictures: server.pictures });
    await download(store, 3, pack([question(2, { image: '/media/shared.svg' })], { subjectId: 3 }));
    const setItem = storage.setItem.bind(storage);
    vi.spyOn(storage, 'setItem').mockImplementation((key, value) => (key === 'offline.file.index.json' ? Promise.reject(new Error('disk error')) : setItem(key, value)));
    backend.on('GET', '/questions/offline-pack/2', { json: pack([question(1, { image: '/media/shared.svg', explanationImage: '/media/own.svg' })]) });
    await expect(store.downloadPack(2)).rejects.toThrow(NOT_SAVED_MESSAGE);
    vi.restoreAllMocks();
    expect(await keptPictures()).toEqual([localImageName('/media/shared.svg')]);
  });
});

describe('a restart', () => {
  it.each<[string, string | null]>([
    ['missing', null],
    ['not JSON', '{"questions": [{"id"'],
    ['without questions', '{"name": "Mathematics"}'],
  ])('shows a subject whose pack file is %s as needing download, and a new download brings it back', async (_name, text) => {
    await download(createPackStore(), 2, pack([question(1)]));
    await download(createPackStore(), 3, pack([question(2)], { subjectId: 3 }));
    if (text === null) await storage.removeItem('offline.file.packs/2.json');
    else await storage.setItem('offline.file.packs/2.json', text);

    const store = createPackStore();
    expect(Object.keys(await store.getIndex())).toEqual(['3']);
    expect(await store.isDownloaded(2)).toBe(false);
    await download(store, 2, pack([question(1)]));
    expect(Object.keys(await store.getIndex()).sort()).toEqual(['2', '3']);
    expect(await store.loadPack(2)).not.toBeNull();
  });

  it('marks a pack that stops opening during the run for download again, and says so to the screens', async () => {
    const store = createPackStore();
    await download(store, 2, pack([question(1)]));
    const seen: string[][] = [];
    store.onPacksChange((index) => seen.push(Object.keys(index)));
    await storage.setItem('offline.file.packs/2.json', 'broken');
    expect(await store.loadPack(2)).toBeNull();
    expect(seen).toEqual([[]]);
    expect(await store.isDownloaded(2)).toBe(false);
  });
});

describe('removing and loading', () => {
  it('removes a pack, its entry and only the pictures no other pack uses', async () => {
    const store = createPackStore({ pictures: pictureServer().pictures });
    await download(store, 2, pack([question(1, { image: '/media/shared.svg', explanationImage: '/media/own.svg' })]));
    await download(store, 3, pack([question(2, { image: '/media/shared.svg' })], { subjectId: 3 }));
    await store.removePack(2);
    expect(await keptPictures()).toEqual([localImageName('/media/shared.svg')]);
    expect(Object.keys(await store.getIndex())).toEqual(['3']);
    expect(await store.loadPack(2)).toBeNull();
    expect(await storage.getItem('offline.file.packs/2.json')).toBeNull();
    const [kept] = (await store.loadPack(3))?.questions as JsonRecord[];
    expect(kept?.image).toBe(dataUrlOf('/media/shared.svg'));
    await store.removePack(3);
    expect(await keptPictures()).toEqual([]);
  });

  it('keeps a picture that a running download is about to name when the only pack using it is removed', async () => {
    const server = pictureServer();
    const store = createPackStore({ pictures: server.pictures });
    await download(store, 3, pack([question(2, { image: '/media/shared.svg' })], { subjectId: 3 }));
    server.hold('/media/own.svg');
    backend.on('GET', '/questions/offline-pack/2', { json: pack([question(1, { image: '/media/shared.svg', explanationImage: '/media/own.svg' })]) });
    const running = store.downloadPack(2);
    await waitUntil(() => {
      expect(server.waitingOn('/media/own.svg')).toBe(true);
    });
    await store.removePack(3);
    server.release('/media/own.svg');
    await running;
    expect(await keptPictures()).toEqual([localImageName('/media/shared.svg'), localImageName('/media/own.svg')].sort());
    const [first] = (await store.loadPack(2))?.questions as JsonRecord[];
    expect(first?.image).toBe(dataUrlOf('/media/shared.svg'));
  });

  it('lets an update drop the pictures its new questions no longer use', async () => {
    const store = createPackStore({ pictures: pictureServer().pictures });
    await download(store, 2, pack([question(1, { image: '/media/old.svg' })]));
    await download(store, 2, pack([question(1, { image: '/media/new.svg' })], { version: 'v2' }));
    expect(await keptPictures()).toEqual([localImageName('/media/new.svg')]);
  });

  it('does not hold on to a copy read before a new download of the pack was stored', async () => {
    let release: () => void = () => undefined;
    let hold = false;
    const files = {
      ...offlineStore,
      readJSON: async (name: string) => {
        const stored = await offlineStore.readJSON(name);
        if (hold && name === 'packs/2.json') {
          hold = false;
          await new Promise<void>((resolve) => (release = resolve));
        }
        return stored;
      },
    };
    const store = createPackStore({ files });
    await download(store, 2, pack([question(1)]));
    hold = true;
    const early = store.loadPack(2);
    await waitUntil(() => {
      expect(hold).toBe(false);
    });
    await download(store, 2, pack([question(1), question(4)], { version: 'v2' }));
    release();
    expect(((await early)?.questions as unknown[]).length).toBe(1);
    expect(((await store.loadPack(2))?.questions as unknown[]).length).toBe(2);
  });

  it('loads nothing for a subject never downloaded, and tells which are', async () => {
    const store = createPackStore();
    expect(await store.loadPack(9)).toBeNull();
    await download(store, 2, pack([question(1)]));
    expect(await store.isDownloaded('2')).toBe(true);
    expect(await store.isDownloaded(9)).toBe(false);
  });

  it('keeps the subject list for offline use and reads an unreadable one as empty', async () => {
    const store = createPackStore();
    expect(await store.rememberedSubjects()).toEqual([]);
    await store.rememberSubjects([{ id: 2, name: 'Mathematics' }]);
    expect(await store.rememberedSubjects()).toEqual([{ id: 2, name: 'Mathematics' }]);
    await storage.setItem('offline.file.subjects.json', '{"broken');
    expect(await store.rememberedSubjects()).toEqual([]);
  });

  it('lists the packs the backend offers, dropping rows without a subject', async () => {
    backend.on('GET', '/questions/offline-packs', { json: { packs: [{ subjectId: 2, name: 'Mathematics', count: 76, version: 'a1' }, { name: 'No id' }, { subjectId: null, name: 'Null id' }, { subjectId: ' ', name: 'Blank id' }] } });
    expect(await createPackStore().fetchAvailable()).toEqual({ packs: [{ subjectId: 2, name: 'Mathematics', count: 76, version: 'a1' }] });
    backend.on('GET', '/questions/offline-packs', { json: { packs: 'none' } });
    expect(await createPackStore().fetchAvailable()).toEqual({ packs: [] });
  });

  it('prepares the maths files only once a pack is stored, and never fails', async () => {
    const mathAssets = vi.fn(() => Promise.reject(new Error('no documents folder')));
    const store = createPackStore({ mathAssets });
    await store.prepareOfflineMath();
    expect(mathAssets).not.toHaveBeenCalled();
    await download(store, 2, pack([question(1)]));
    await expect(store.prepareOfflineMath()).resolves.toBeUndefined();
    expect(mathAssets).toHaveBeenCalledTimes(1);
  });
});

describe('the picture copies', () => {
  it('writes bytes as base64 across the slices it builds them in', () => {
    const bytes = Uint8Array.from({ length: 100_000 }, (_, n) => (n * 31) % 256);
    expect(base64Of(bytes)).toBe(Buffer.from(bytes).toString('base64'));
    expect(base64Of(new Uint8Array())).toBe('');
  });

  it.each<[string | null, string | null]>([
    ['image/svg+xml; charset=utf-8', 'image/svg+xml'],
    ['IMAGE/PNG', 'image/png'],
    ['text/html', null],
    ['image/', null],
    [null, null],
  ])('reads the type %s as %s', (header, type) => {
    expect(pictureType(header)).toBe(type);
  });

  it.each<[string, string, boolean]>([
    ['a data: picture, kept as it is', 'data:image/png;base64,iVBORw0KGgo=', true],
    ['a data: address of another kind', 'data:text/html;base64,PGI+', false],
    ['an address that is no web address', 'file:///pictures/a.png', false],
    ['a picture that does not answer', '/media/gone.svg', false],
  ])('keeps %s: %s', async (_name, address, kept) => {
    const pictures = pictureServer({ '/media/gone.svg': 'network' }).pictures;
    expect(await pictures.save(address, 'p.png')).toBe(kept);
    expect(await keptPictures()).toEqual(kept ? ['p.png'] : []);
    if (kept) expect(await pictures.read(['p.png', 'q.png'])).toEqual({ 'p.png': address });
  });
});
