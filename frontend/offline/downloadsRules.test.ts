// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { downloadRows, pendingText, pictureShare, readyToast, refusedTitle, rowNote, type RowProgress, rowsToDownload, savedToast, stageText, storedLine, worksOffline } from './downloadsRules';
import type { FlushReport, RefusedEntry } from './offlineQuizRules';
import { OFFLINE_PACK_FORMAT_VERSION, type OfflinePackEntry, type PackIndex } from './packRules';
import type { AvailablePack } from './packStore';

const entry = (subjectId: number, extra: Partial<OfflinePackEntry> = {}): OfflinePackEntry => ({
  subjectId,
  name: `Stored ${String(subjectId)}`,
  version: 'v1',
  count: 10,
  formatVersion: OFFLINE_PACK_FORMAT_VERSION,
  savedAt: '2026-01-05T09:00:00.000Z',
  bytes: 1536,
  images: 0,
  imageNames: [],
  bank: { years: [], papers: {}, counts: {}, total: 10 },
  ...extra,
});
const offered = (subjectId: number, version: string | number = 'v1'): AvailablePack => ({ subjectId, name: `Subject ${String(subjectId)}`, count: 10, version });

describe('the rows of the downloads screen', () => {
  it.each<[string, AvailablePack[], PackIndex, Record<string, RowProgress>, [number, string, string][]]>([
    ['nothing stored', [offered(1)], {}, {}, [[1, 'none', 'Not downloaded']]],
    ['stored at the same version', [offered(1)], { '1': entry(1) }, {}, [[1, 'ready', 'Downloaded · 2 KB']]],
    ['a number version equal to its text', [offered(1, 7)], { '1': entry(1, { version: '7' }) }, {}, [[1, 'ready', 'Downloaded · 2 KB']]],
    ['a newer version offered', [offered(1, 'v2')], { '1': entry(1) }, {}, [[1, 'update', 'New questions available']]],
    [
      'an older format, also offline',
      [],
      { '1': entry(1, { formatVersion: 1 }) },
      {},
      [[1, 'update', 'Update required for offline equations and full question coverage']],
    ],
    [
      'a pack saved before its pictures were kept',
      [offered(1)],
      { '1': entry(1, { formatVersion: 2 }) },
      {},
      [[1, 'update', 'Update required for offline equations and full question coverage']],
    ],
    ['a pack with diagrams that could not be kept', [offered(1)], { '1': entry(1, { imagesNotSaved: 1 }) }, {}, [[1, 'ready', 'Downloaded · 2 KB · 1 diagram not saved']]],
    ['a waiting download', [offered(1)], { '1': entry(1) }, { '1': { stage: 'waiting' } }, [[1, 'busy', 'Waiting…']]],
    ['offline: the stored packs', [], { '1': entry(1), '2': entry(2) }, {}, [[1, 'ready', 'Downloaded · 2 KB'], [2, 'ready', 'Downloaded · 2 KB']]],
    [
      'a stored pack the backend no longer offers comes last, so it can be removed',
      [offered(3)],
      { '9': entry(9, { version: 'old' }) },
      {},
      [[3, 'none', 'Not downloaded'], [9, 'ready', 'Downloaded · 2 KB']],
    ],
  ])('%s', (_name, available, index, progress, expected) => {
    const rows = downloadRows(available, index, progress);
    expect(rows.map((row) => [row.subjectId, row.state, rowNote(row, progress[String(row.subjectId)]).text])).toEqual(expected);
  });

  it('marks only the new-questions note amber and queues only rows to download or update', () => {
    const rows = downloadRows([offered(1, 'v2'), offered(2), offered(3)], { '1': entry(1), '2': entry(2), '4': entry(4, { formatVersion: 1 }) }, {});
    expect(rows.map((row) => rowNote(row, undefined).amber)).toEqual([true, false, false, false]);
    expect(rowsToDownload(rows).map((row) => row.subjectId)).toEqual([1, 3, 4]);
    expect(rows.find((row) => row.subjectId === 4)?.name).toBe('Stored 4');
  });

  it.each<[RowProgress, string, number | null]>([
    [{ stage: 'questions', done: 0, total: 1 }, 'Downloading questions…', null],
    [{ stage: 'equations', done: 0, total: 1 }, 'Preparing offline equations…', null],
    [{ stage: 'equations', done: 1, total: 1 }, 'Offline equations ready', null],
    [{ stage: 'pictures', done: 0, total: 0 }, 'Saving…', null],
    [{ stage: 'pictures', done: 1, total: 3 }, 'Saving diagrams 1 of 3', 33],
    [{ stage: 'pictures', done: 3, total: 5, failed: 2 }, 'Saving diagrams 3 of 5 · 2 not saved', 100],
    [{ stage: 'pictures', done: 0, total: 5, failed: 5 }, 'Saving diagrams 0 of 5 · 5 not saved', 100],
  ])('shows %o as "%s"', (progress, text, share) => {
    expect(stageText(progress)).toBe(text);
    expect(pictureShare(progress)).toBe(share);
  });

  it('names subjects by the one display rule, offered or only stored', () => {
    const rows = downloadRows([{ subjectId: 1, name: 'Use of English', count: 5, version: 'v1' }], { '9': entry(9, { name: ' English ' }), '4': entry(4, { name: 'Physics (Science)' }) }, {});
    expect(rows.map((row) => row.name)).toEqual(['English', 'Physics', 'English']);
  });

  it('says in the ready toast when some diagrams were not kept', () => {
    expect(readyToast('Physics', entry(3))).toEqual({ type: 'success', text1: 'Physics is ready offline' });
    expect(readyToast('Physics', entry(3, { imagesNotSaved: 1 }))).toEqual({ type: 'info', text1: 'Physics is ready offline', text2: '1 diagram was not saved and will show only online.' });
  });

  it('words the stored total, the waiting quizzes and the save outcome', () => {
    expect(storedLine({})).toBe('Nothing downloaded yet. Download your subjects on Wi-Fi, then practise anywhere.');
    expect(storedLine({ '1': entry(1) })).toBe('1 subject on this phone · 2 KB');
    expect(storedLine({ '1': entry(1, { bytes: 1048576 }), '2': entry(2, { bytes: 524288 }) })).toBe('2 subjects on this phone · 1.5 MB');
    expect([pendingText(1), pendingText(3)]).toEqual(['1 offline quiz to save · Save now', '3 offline quizzes to save · Save now']);
  });

  it.each<[string, FlushReport, string, string | undefined]>([
    ['one taken', { accepted: 1, refused: 0, failure: 'server' }, '1 offline quiz saved to your account', undefined],
    ['two taken', { accepted: 2, refused: 1, failure: null }, '2 offline quizzes saved to your account', undefined],
    ['refused for good', { accepted: 0, refused: 2, failure: null }, 'Not saved to your account', 'The server refused them. The reason is shown on this screen.'],
    ['no answer', { accepted: 0, refused: 0, failure: 'offline' }, 'Not saved yet', 'Connect to the internet and try again.'],
    ['server trouble', { accepted: 0, refused: 0, failure: 'server' }, 'Not saved yet', 'The server could not take them just now. They are sent again by themselves, or press Save now later.'],
    ['the session over', { accepted: 0, refused: 0, failure: 'signedOut' }, 'Not saved yet', 'Sign in again, and they are sent.'],
    ['nothing left', { accepted: 0, refused: 0, failure: null }, 'Nothing left to save', 'Your offline quizzes are already on your account.'],
  ])('"Save now" says what happened: %s', (_name, report, text1, text2) => {
    const toast = savedToast(report);
    expect([toast.text1, toast.text2]).toEqual([text1, text2]);
  });

  it.each([
    [true, 'Guess the Country and Guess the Car'],
    [false, 'Guess the Country'],
  ])('names the guess games this build has (car photos: %s)', (carGame, line) => {
    expect(worksOffline(carGame).map(([, text]) => text)).toEqual(['Practice and mock exams, in downloaded subjects', 'Flashcards you have opened before', line, 'The calculator']);
  });
});

describe('the title of a refused quiz', () => {
  const refused = (extra: Partial<RefusedEntry>): RefusedEntry => ({
    clientQuizId: 'c-1',
    account: '7',
    mode: 'exam',
    subjects: [
      { subjectId: 1, year: null, numberOfQuestions: 40 },
      { subjectId: 2, year: null, numberOfQuestions: 40 },
    ],
    questions: [],
    answers: {},
    startedAt: '2026-01-05T09:00:00.000Z',
    endedAt: '2026-01-05T10:00:00.000Z',
    durationInMinutes: 120,
    timeSpentPerSubject: {},
    names: { '1': 'Mathematics' },
    reason: 'Already marked',
    refusedAt: '2026-01-06T09:00:00.000Z',
    ...extra,
  });

  it.each<[string, Partial<RefusedEntry>, string]>([
    ['mode, names (its own first, else the stored pack) and the day it ended', {}, 'Mock exam · Mathematics, Stored 2 · 5 Jan 2026'],
    ['practice, ended at a time that does not read', { mode: 'practice', endedAt: 'soon' }, 'Practice · Mathematics, Stored 2'],
  ])('%s', (_name, extra, expected) => {
    expect(refusedTitle(refused(extra), { '2': entry(2) })).toBe(expected);
  });
});
