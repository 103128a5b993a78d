// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  browserAddress,
  fallbackViewerUrl,
  goToPageCall,
  INITIAL_READER,
  pageLine,
  pageTextCall,
  parseViewerMessage,
  type ReaderContext,
  onlineViewerReaches,
  readerAfter,
  type ReaderEvent,
  readerItemId,
  readerParamsOf,
  type ReaderState,
  readingVisit,
  readViewerMessage,
  resumeNoteText,
  showsResumeNote,
  startPageFrom,
} from './readerRules';

const context: ReaderContext = {
  itemId: '12',
  title: 'Organic chemistry',
  url: 'https://files.example/organic.pdf',
  params: { url: 'https://files.example/organic.pdf', title: 'Organic chemistry', materialId: 12, subjectId: 'chem' },
  onlineViewer: true,
};

/** The reader after the given messages, with every effect they had. */
function readAll(messages: readonly string[], from: ReaderState = INITIAL_READER) {
  let state = from;
  const effects = [];
  for (const message of messages) {
    const step = readViewerMessage(state, message, context);
    state = step.state;
    effects.push(...step.effects);
  }
  return { state, effects };
}

const page = (n: number, total = 10) => JSON.stringify({ type: 'page', page: n, total });

describe('the item id', () => {
  it.each<[string, string | number | null | undefined, string, string]>([
    ['a material id', 12, 'abc', '12'],
    ['a material id of 0', 0, 'abc', '0'],
    ['a material id as text', 'm-7', 'abc', 'm-7'],
    ['no material id', undefined, 'abc', 'url-96354'],
    ['a null material id', null, 'abc', 'url-96354'],
    ['an empty address', undefined, '', 'url-0'],
    ['an address of known hash', undefined, 'hello world', 'url-1794106052'],
    ['an address whose hash is negative', undefined, '/media/notes.pdf', 'url-888863797'],
    ['an address whose hash is the lowest 32-bit value', undefined, 'polygenelubricants', 'url-2147483648'],
  ])('%s', (_case, materialId, url, id) => {
    expect(readerItemId(materialId, url)).toBe(id);
  });
});

describe('the start page', () => {
  it.each<[string, { position: number } | null, number]>([
    ['nothing stored', null, 1],
    ['page 1 stored', { position: 1 }, 1],
    ['page 7 stored', { position: 7 }, 7],
    ['a broken position', { position: Number.NaN }, 1],
    ['a fraction', { position: 7.6 }, 7],
  ])('%s', (_case, point, start) => {
    expect(startPageFrom(point)).toBe(start);
  });

  it.each<[string, number | null, number, boolean]>([
    ['not known yet', null, 0, false],
    ['opened at page 1', 1, 1, false],
    ['still on the page it reopened at', 7, 7, true],
    ['moved on', 7, 8, false],
    ['a stored page beyond the end, opened at the last', 12, 10, false],
  ])('the resume note: %s', (_case, startPage, currentPage, shown) => {
    expect(showsResumeNote(startPage, { currentPage, fallback: false })).toBe(shown);
  });

  it('hides the note in the fall-back viewer and words it for each layout', () => {
    expect(showsResumeNote(7, { currentPage: 7, fallback: true })).toBe(false);
    expect(resumeNoteText(7, false)).toBe('Opened at page 7, where you stopped.');
    expect(resumeNoteText(7, true)).toBe('Opened at page 7, where you stopped ·');
  });
});

describe('messages from the viewer page', () => {
  it.each([
    ['text that is not JSON', 'not json'],
    ['a list', '[1,2]'],
    ['an unknown type', '{"type":"zoom"}'],
    ['a page of 0', page(0)],
    ['a page beyond the count', page(11)],
    ['a fraction of a page', page(2.5)],
    ['a page as text', '{"type":"page","page":"3","total":10}'],
    ['a page without a count', '{"type":"page","page":3}'],
    ['a count of 0', '{"type":"loaded","total":0}'],
  ])('ignores %s', (_case, text) => {
    expect(parseViewerMessage(text)).toBeNull();
    expect(readViewerMessage(INITIAL_READER, text, context)).toEqual({ state: INITIAL_READER, effects: [] });
  });

  it('saves every page reached, the first at once, with the furthest page of the visit as progress', () => {
    const { state, effects } = readAll(['{"type":"loaded","total":10}', page(1), page(9), page(4)]);
    expect(state).toEqual({ currentPage: 4, total: 10, fallback: false, failed: false, loaded: true, attempt: 0, record: { page: 4, total: 10, furthest: 9 } });
    expect(effects.map((effect) => (effect.type === 'save' ? [effect.position.position, effect.position.progress] : effect))).toEqual([
      [1, 0.1],
      [9, 0.9],
      [4, 0.9],
    ]);
    expect(effects[0]).toEqual({
      type: 'save',
      position: { kind: 'pdf', itemId: '12', title: 'Organic chemistry', position: 1, total: 10, progress: 0.1, url: context.url, params: context.params },
    });
  });

  it('switches to the fall-back on an error, after which the old page changes nothing', () => {
    const { state, effects } = readAll(['{"type":"loaded","total":10}', page(3), '{"type":"error","message":"Missing PDF"}', page(5), '{"type":"loaded","total":20}']);
    expect(state).toEqual({ currentPage: 3, total: 10, fallback: true, failed: false, loaded: false, attempt: 0, record: { page: 3, total: 10, furthest: 3 } });
    expect(effects).toHaveLength(1);
    expect(pageLine(state)).toBeUndefined();
  });

  it.each([
    ['a text', '{"type":"text","id":2,"page":4,"text":"Alkanes"}', { type: 'answer', id: 2, text: 'Alkanes' }],
    ['a text that is missing', '{"type":"text","id":3,"page":4}', { type: 'answer', id: 3, text: '' }],
  ])('hands on %s for its request', (_case, text, effect) => {
    expect(readViewerMessage(INITIAL_READER, text, context).effects).toEqual([effect]);
  });
});

describe('when a viewer cannot open the file', () => {
  const EVENTS = new Set<string>(['timed-out', 'online-loaded', 'retry']);
  const LOADED = '{"type":"loaded","total":10}';
  const ERROR = '{"type":"error","message":"Unexpected server response (404)"}';

  /** The reader after messages from the viewer and its own events, in order. */
  function run(steps: readonly string[], onlineViewer: boolean) {
    let state = INITIAL_READER;
    for (const step of steps) {
      state = EVENTS.has(step) ? readerAfter(state, step as ReaderEvent, onlineViewer) : readViewerMessage(state, step, { ...context, onlineViewer }).state;
    }
    return state;
  }

  it.each<[string, string[], boolean, Partial<ReaderState>]>([
    ['the own viewer fails and the online one can reach the file', [ERROR], true, { fallback: true, failed: false, loaded: false }],
    ['the own viewer fails on a file of this computer', [ERROR], false, { fallback: true, failed: true }],
    ['the own viewer says nothing until the time-out', ['timed-out'], true, { fallback: true, failed: false }],
    ['the own viewer says nothing until the time-out, on a file of this computer', ['timed-out'], false, { fallback: true, failed: true }],
    ['the online viewer does not load by the time-out', [ERROR, 'timed-out'], true, { fallback: true, failed: true }],
    ['the online viewer loads before the time-out', [ERROR, 'online-loaded', 'timed-out'], true, { fallback: true, failed: false, loaded: true }],
    ['the own viewer opened before the time-out', [LOADED, 'timed-out'], false, { fallback: false, failed: false, loaded: true }],
    ['the own viewer answers after the time-out', ['timed-out', LOADED, page(1)], false, { failed: true, loaded: false, currentPage: 0 }],
    ['a retry from the failure state', [ERROR, 'retry'], false, { fallback: false, failed: false, loaded: false, attempt: 1 }],
    ['a retry while the online viewer shows', [ERROR, 'retry'], true, { fallback: true, failed: false, attempt: 0 }],
    ['a retry that opens the document', [ERROR, 'retry', 'timed-out', 'retry', LOADED, page(2)], false, { fallback: false, failed: false, loaded: true, attempt: 2, currentPage: 2 }],
  ])('%s', (_case, steps, onlineViewer, expected) => {
    expect(run(steps, onlineViewer)).toMatchObject(expected);
  });

  it('keeps the visit’s furthest page across a retry, and shows no page line or note while failed', () => {
    const failed = run([LOADED, page(6), 'timed-out', ERROR], false);
    expect(failed).toMatchObject({ failed: true, record: { page: 6, total: 10, furthest: 6 } });
    expect(pageLine(failed)).toBeUndefined();
    expect(showsResumeNote(6, failed)).toBe(false);
    const again = readViewerMessage(readerAfter(failed, 'retry', false), page(3), { ...context, onlineViewer: false }).state;
    expect(again.record).toEqual({ page: 3, total: 10, furthest: 6 });
  });

  it.each<[string, string | null, boolean]>([
    ['https://files.example/organic.pdf', 'https://files.example/organic.pdf', true],
    ['http://127.0.0.1:4780/media/notes.pdf', 'http://127.0.0.1:4780/media/notes.pdf', false],
    ['http://localhost:4780/media/notes.pdf', 'http://localhost:4780/media/notes.pdf', false],
    ['http://[::1]:4780/media/notes.pdf', 'http://[::1]:4780/media/notes.pdf', false],
    ['https://127.0.0.1/media/notes.pdf', 'https://127.0.0.1/media/notes.pdf', false],
    ['https://files.localhost/notes.pdf', 'https://files.localhost/notes.pdf', false],
    ['https://files.example:8443/notes.pdf', null, true],
    ['http://files.example/notes.pdf', null, false],
    ['http://127.0.0.2:4780/media/notes.pdf', null, false],
    ['/media/notes.pdf', null, false],
    ['javascript:alert(1)', null, false],
    ['', null, false],
  ])('%j opens in the browser as %j; the online viewer reaches it: %s', (url, outside, online) => {
    expect(browserAddress(url)).toBe(outside);
    expect(onlineViewerReaches(url)).toBe(online);
  });
});

describe('what the reader shows and records', () => {
  it.each<[string, Pick<ReaderState, 'currentPage' | 'total' | 'fallback'>, string | undefined]>([
    ['before the count is known', { currentPage: 0, total: 0, fallback: false }, undefined],
    ['once loaded, before a page', { currentPage: 0, total: 12, fallback: false }, 'Page 1 of 12'],
    ['on page 3', { currentPage: 3, total: 12, fallback: false }, 'Page 3 of 12'],
    ['in the fall-back', { currentPage: 3, total: 12, fallback: true }, undefined],
  ])('the page line %s', (_case, state, line) => {
    expect(pageLine(state)).toBe(line);
  });

  it('sends the file to the online viewer encoded as one parameter', () => {
    expect(fallbackViewerUrl('https://docs.google.com/', 'https://files.example/a b.pdf?x=1&y=2')).toBe(
      'https://docs.google.com/gview?embedded=true&url=https%3A%2F%2Ffiles.example%2Fa%20b.pdf%3Fx%3D1%26y%3D2',
    );
  });

  it.each([
    ['a read document', { page: 4, total: 10, furthest: 9 }, { position: 4, total: 10, progress: 0.9 }],
    ['a document that never opened', { page: 0, total: 0, furthest: 0 }, { position: null, total: null, progress: null }],
  ])('records the visit to %s', (_case, record, expected) => {
    expect(readingVisit(context, 'chem', record, 42)).toEqual({ kind: 'pdf', itemId: '12', title: 'Organic chemistry', subjectId: 'chem', seconds: 42, url: context.url, ...expected });
  });

  it('reads params of any shape', () => {
    expect(readerParamsOf({ url: 'https://x.example/a.pdf', title: 7, materialId: { id: 1 }, subjectId: 3 })).toEqual({ url: 'https://x.example/a.pdf', title: '', materialId: null, subjectId: 3 });
    expect(readerParamsOf(undefined)).toEqual({ url: '', title: '', materialId: null, subjectId: null });
  });

  it('calls the viewer page’s functions with plain numbers', () => {
    expect(goToPageCall(1)).toEqual({ name: 'mentorvaleGoTo', args: [1] });
    expect(pageTextCall(4, 2)).toEqual({ name: 'mentorvalePageText', args: [4, 2] });
    expect(pageTextCall(Number.NaN, 3)).toEqual({ name: 'mentorvalePageText', args: [0, 3] });
  });
});
