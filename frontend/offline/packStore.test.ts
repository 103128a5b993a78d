import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { JsonRecord } from '../shell/json';
import { offlineStore } from '../shell/offlineStore';
import { storage } from '../shell/storage';
import { resetLocalState } from '../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../shell/testing/scriptedFetch';
import { bankSummary, formatSize, localImageName } from './packRules';
import { createPackStore, type DownloadProgress, NOT_SAVED_MESSAGE, STORAGE_FULL_MESSAGE } from './packStore';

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

/** A file store that keeps picture copies, as a platform with a files area would. */
function filesWithPictures() {
  const removed: string[] = [];
  const files = {
    ...offlineStore,
    saveImage: (_url: string, name: string) => Promise.resolve(`file:///pictures/${name}`),
    removeImages: (names: readonly string[]) => {
      removed.push(...names);
      return Promise.resolve();
    },
  };
  return { files, removed };
}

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
    const store = createPackStore({ mathAssets, ...filesWithPictures() });
    const { entry, reports } = await download(store, 2, pack(questions));
    expect(reports.map((r) => `${r.stage} ${String(r.done)}/${String(r.total)}`)).toEqual(stages);
    expect(mathAssets).toHaveBeenCalledTimes(stages.includes('equations 0/1') ? 1 : 0);
    expect(entry).toMatchObject({ subjectId: 2, name: 'Mathematics', version: 'v1', count: questions.length, formatVersion: 2 });
    expect(entry.bytes).toBe((await storage.getItem('offline.file.packs/2.json'))?.length);
  });

  it('keeps picture copies and hands the quiz the local addresses', async () => {
    const store = createPackStore(filesWithPictures());
    const { entry } = await download(store, 2, pack([pictured, question(3)]));
    expect(entry.images).toBe(3);
    expect(entry.imageNames).toEqual(['/media/a.svg', '/media/b.svg', '/media/c.svg'].map(localImageName));
    const loaded = await store.loadPack(2);
    const [first, second] = loaded?.questions as JsonRecord[];
    expect(first).toMatchObject({
      image: `file:///pictures/${localImageName('/media/a.svg')}`,
      explanationImage: `file:///pictures/${localImageName('/media/b.svg')}`,
      options: [{ text: 'one', image: `file:///pictures/${localImageName('/media/a.svg')}` }, { text: 'two', image: `file:///pictures/${localImageName('/media/c.svg')}` }],
    });
    expect(second).toMatchObject({ image: null, explanationImage: null, options: [{ text: 'one', image: null }, { text: 'two', image: null }] });
  });

  it('lists the picture names in order of first appearance, however the copies finish', async () => {
    const delays: Record<string, number> = { '/media/a.svg': 30, '/media/b.svg': 10, '/media/c.svg': 0 };
    const files = {
      ...offlineStore,
      saveImage: (url: string, name: string) =>
        new Promise<string>((resolve) => setTimeout(() => { resolve(`file:///pictures/${name}`); }, delays[url] ?? 0)),
    };
    const { entry } = await download(createPackStore({ files }), 2, pack([pictured]));
    expect(entry.imageNames).toEqual(['/media/a.svg', '/media/b.svg', '/media/c.svg'].map(localImageName));
  });

  it('keeps the remote addresses where the store makes no copies', async () => {
    const store = createPackStore();
    const { entry } = await download(store, 2, pack([pictured]));
    expect(entry).toMatchObject({ images: 0, imageNames: [] });
    expect(((await store.loadPack(2))?.questions as JsonRecord[])[0]).toMatchObject({ image: '/media/a.svg' });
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
    await vi.waitFor(() => {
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
});

describe('removing and loading', () => {
  it('removes a pack, its entry and only the pictures no other pack uses', async () => {
    const { files, removed } = filesWithPictures();
    const store = createPackStore({ files });
    await download(store, 2, pack([question(1, { image: '/media/shared.svg', explanationImage: '/media/own.svg' })]));
    await download(store, 3, pack([question(2, { image: '/media/shared.svg' })], { subjectId: 3 }));
    await store.removePack(2);
    expect(removed).toEqual([localImageName('/media/own.svg')]);
    expect(Object.keys(await store.getIndex())).toEqual(['3']);
    expect(await store.loadPack(2)).toBeNull();
    expect(await storage.getItem('offline.file.packs/2.json')).toBeNull();
    await store.removePack(3);
    expect(removed).toEqual([localImageName('/media/own.svg'), localImageName('/media/shared.svg')]);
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
    await vi.waitFor(() => {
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
