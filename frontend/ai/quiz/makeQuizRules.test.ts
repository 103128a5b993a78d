// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from '../../shell/session/apiClient';
import type { AiQuizJob } from './aiQuizRecord';
import {
  clipNotes,
  fitPhotoSize,
  jobLabel,
  MAKE_FAILED,
  MAKE_FAILED_OFFLINE,
  makeFailureText,
  notesCounter,
  notesReady,
  pdfSizeText,
  pdfTooLargeMessage,
  PdfJobError,
  summaryLine,
  withRequestedCount,
} from './makeQuizRules';

describe('photo size', () => {
  it.each([
    [4000, 3000, 1600, 1200],
    [1200, 3000, 640, 1600],
    [1000, 800, 1000, 800],
    [1600, 1600, 1600, 1600],
    [3000, 3000, 1600, 1600],
  ])('%i × %i is sent at %i × %i', (width, height, sentWidth, sentHeight) => {
    expect(fitPhotoSize(width, height)).toEqual({ width: sentWidth, height: sentHeight });
  });
});

describe('PDF size texts', () => {
  it.each([
    ['well over the limit, in whole MB', 41 * 1_048_576, 'That PDF is 41 MB.'],
    ['just over, where rounding would give the limit itself', 31_457_281, 'That PDF is 30.1 MB.'],
    ['30.4 MB, still never "30 MB"', Math.round(30.4 * 1_048_576), 'That PDF is 30.4 MB.'],
    ['30.6 MB rounds past the limit', Math.round(30.6 * 1_048_576), 'That PDF is 31 MB.'],
  ])('refusal: %s', (_case, bytes, start) => {
    const message = pdfTooLargeMessage(bytes);
    expect(message).toBe(`${start} The most is 30 MB: upload just the chapter you need.`);
  });

  it.each([
    [1_048_576, '1.0 MB'],
    [5_400_000, '5.1 MB'],
    [1_048_575, '1024 KB'],
    [300, '1 KB'],
    [0, '1 KB'],
    [null, ''],
  ])('card: %s bytes read "%s"', (bytes, text) => {
    expect(pdfSizeText(bytes)).toBe(text);
  });
});

describe('typed notes', () => {
  const sixty = 'n'.repeat(60);
  it.each([
    ['59 characters and blanks', `  ${'n'.repeat(59)}   `, false, 'At least 60 characters'],
    ['60 trimmed characters', `  ${sixty} `, true, '63 / 12,000'],
    ['nothing', '', false, 'At least 60 characters'],
    // The backend counts characters, not UTF-16 units: 30 emoji are 30 characters.
    ['30 emoji', '😀'.repeat(30), false, 'At least 60 characters'],
    ['60 emoji', '😀'.repeat(60), true, '60 / 12,000'],
  ])('%s', (_case, text, ready, counter) => {
    expect(notesReady(text)).toBe(ready);
    expect(notesCounter(text)).toBe(counter);
  });

  it('keeps the first 12,000 of 15,000 pasted characters', () => {
    const pasted = 'a'.repeat(11_999) + 'b' + 'c'.repeat(3000);
    const kept = clipNotes(pasted);
    expect(kept).toHaveLength(12_000);
    expect(kept.endsWith('ab')).toBe(true);
    expect(notesCounter(kept)).toBe('12,000 / 12,000');
  });

  it('keeps 12,000 whole characters of pasted emoji, never half of one', () => {
    const kept = clipNotes(`a${'😀'.repeat(13_000)}`);
    expect(kept).toBe(`a${'😀'.repeat(11_999)}`);
    expect(notesCounter(kept)).toBe('12,000 / 12,000');
  });
});

describe('job labels', () => {
  const job = (extra: Partial<AiQuizJob>): AiQuizJob => ({ id: 'j', status: 'reading', pagesDone: null, pagesTotal: null, error: null, ...extra });
  it.each([
    ['reading the last page says it, not one past it', job({ pagesDone: 4, pagesTotal: 4 }), 'Reading page 4 of 4…'],
    ['reading the first page', job({ pagesDone: 0, pagesTotal: 12 }), 'Reading page 1 of 12…'],
    ['no pages known yet', job({ pagesDone: 0, pagesTotal: 0 }), 'Opening your PDF…'],
    ['no total at all', job({ pagesDone: 3 }), 'Opening your PDF…'],
    ['writing', job({ status: 'writing' }), 'Writing the questions…'],
    ['waiting in line', job({ status: 'queued' }), null],
    ['done without a quiz yet', job({ status: 'done' }), null],
  ])('%s', (_case, given, label) => {
    expect(jobLabel(given)).toBe(label);
  });
});

describe('failure text', () => {
  it.each<[string, unknown, string]>([
    ['the job\'s own failure', new PdfJobError('That PDF has no text in it.'), 'That PDF has no text in it.'],
    ['a refusal with the backend\'s reason', new ApiError('Too many quizzes today.', 429, { message: 'Too many quizzes today.' }), 'Too many quizzes today.'],
    ['a refusal without a reason, not the client\'s own words', new ApiError('Request failed with status 500', 500, null), MAKE_FAILED],
    ['a refusal with only a status text', new ApiError('Bad Gateway', 502, {}), MAKE_FAILED],
    ['no network: the engine\'s words never show', new TypeError('Failed to fetch'), MAKE_FAILED_OFFLINE],
    ['a time-out', new DOMException('The request took longer than 300000 ms.', 'TimeoutError'), MAKE_FAILED_OFFLINE],
    ['any other error without a status', new Error('boom at line 3'), MAKE_FAILED_OFFLINE],
  ])('%s', (_case, error, text) => {
    expect(makeFailureText(error)).toBe(text);
  });
});

it('a kept quiz scored 0 shows its best, one never taken says so', () => {
  const row = { id: 'q', title: 'Cells', questionCount: 10, source: 'photo' };
  expect(summaryLine({ ...row, bestScore: 0 })).toBe('10 questions · best 0/10');
  expect(summaryLine({ ...row, bestScore: null })).toBe('10 questions · not taken yet');
});

describe('the made quiz handed to the player', () => {
  const quiz = { id: 'q', title: 'Cells', questions: [] };
  it.each([
    ['the count asked for, when the backend did not say', quiz, 10, 10],
    ["the backend's own count, when it said", { ...quiz, requestedCount: 5 }, 10, 5],
  ])('carries %s', (_case, made, asked, expected) => {
    expect(withRequestedCount(made, asked).requestedCount).toBe(expected);
  });
});
