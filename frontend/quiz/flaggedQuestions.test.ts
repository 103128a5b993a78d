import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { storage } from '../shell/storage/storage';
import { ownedKey } from '../shell/storage/owned';
import { failStorage, resetLocalState } from '../shell/testing/localState';
import { buildFlagMeta, FLAGS_KEY, flaggedQuestions, getQuestionId, readFlags } from './flaggedQuestions';

const META = { flaggedAt: '2026-01-05T09:00:00.000Z', questionText: 'Q', subjectId: '1', subjectName: 'Physics', year: 2022 };

beforeEach(async () => {
  await resetLocalState();
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('readFlags', () => {
  it.each([
    ['nothing stored', null],
    ['an empty text', ''],
    ['a list', '[]'],
    ['a number', '7'],
    ['unreadable text', '{"q1": '],
    ['a text', '"q1"'],
  ])('reads %s as no flags', (_case, text) => {
    expect(readFlags(text)).toEqual({});
  });

  it('keeps the records of an object and drops entries that are not records', () => {
    expect(readFlags(JSON.stringify({ q1: META, q2: 5, q3: null }))).toEqual({ q1: META });
  });
});

describe('getQuestionId', () => {
  it.each([
    [{ id: 'a1', _id: 'b2' }, 'a1'],
    [{ _id: 'b2' }, 'b2'],
    [{ id: '', _id: 7 }, '7'],
    [{ id: 12 }, '12'],
    [{ question: 'no id' }, null],
    [null, null],
  ])('%j → %j', (question, id) => {
    expect(getQuestionId(question)).toBe(id);
  });
});

describe('buildFlagMeta', () => {
  it('stamps the time, keeps the first 300 characters and fills missing details with null', () => {
    const meta = buildFlagMeta({ id: 'q', question: 'x'.repeat(400) }, { subjectName: 'Chemistry' }, new Date(Date.UTC(2026, 0, 5)));
    expect(meta).toEqual({ flaggedAt: '2026-01-05T00:00:00.000Z', questionText: 'x'.repeat(300), subjectId: null, subjectName: 'Chemistry', year: null });
    expect(buildFlagMeta({ id: 'q' }).questionText).toBe('');
    expect(buildFlagMeta({ id: 'q', question: `x${'😀'.repeat(400)}` }).questionText).toBe(`x${'😀'.repeat(299)}`);
  });
});

describe('the flag store', () => {
  const saved = async (owner: string | null) => JSON.parse((await storage.getItem(ownedKey(FLAGS_KEY, owner))) ?? 'null') as unknown;

  it('keeps each student\'s flags apart, the guest\'s too, and clears only the one named', async () => {
    expect(await flaggedQuestions.saveFlag('ada', 'q1', META)).toBe(true);
    expect(await flaggedQuestions.saveFlag('bola', 'q2', META)).toBe(true);
    expect(await flaggedQuestions.saveFlag(null, 'q3', META)).toBe(true);
    expect(await flaggedQuestions.loadFlags('ada')).toEqual({ q1: META });
    expect(await flaggedQuestions.loadFlags('bola')).toEqual({ q2: META });
    expect(await flaggedQuestions.loadFlags(null)).toEqual({ q3: META });

    // A change adds to what is stored; removing one flag leaves the others.
    await flaggedQuestions.saveFlag('ada', 'q4', META);
    await flaggedQuestions.saveFlag('ada', 'q1', undefined);
    expect(await saved('ada')).toEqual({ q4: META });

    expect(await flaggedQuestions.clearAll('bola')).toBe(true);
    expect(await storage.getItem(ownedKey(FLAGS_KEY, 'bola'))).toBeNull();
    expect(await flaggedQuestions.loadFlags('ada')).toEqual({ q4: META });
  });

  it('gives flags kept before they had owners to the first account that reads them, never to the guest', async () => {
    await storage.setItem(FLAGS_KEY, JSON.stringify({ old: META }));
    expect(await flaggedQuestions.loadFlags(null)).toEqual({});
    expect(await flaggedQuestions.loadFlags('ada')).toEqual({ old: META });
    expect(await flaggedQuestions.loadFlags('bola')).toEqual({});
    expect(await storage.getItem(FLAGS_KEY)).toBeNull();
    expect(await saved('ada')).toEqual({ old: META });
  });

  it('reports storage failures as no flags or false, with a log line', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    failStorage('getItem', 'setItem', 'removeItem');
    expect(await flaggedQuestions.loadFlags('ada')).toEqual({});
    expect(await flaggedQuestions.saveFlag('ada', 'q1', META)).toBe(false);
    expect(await flaggedQuestions.clearAll('ada')).toBe(false);
    expect(warn.mock.calls.map((call): unknown => call[0])).toEqual([
      '[flaggedQuestions] Could not read flags:',
      '[flaggedQuestions] Could not save flags:',
      '[flaggedQuestions] Could not clear flags:',
    ]);
  });
});
