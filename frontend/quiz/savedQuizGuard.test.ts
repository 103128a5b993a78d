// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { mayReplaceSavedQuiz } from './savedQuizGuard';

describe('mayReplaceSavedQuiz', () => {
  it.each<[string, () => Promise<boolean>, boolean, boolean, boolean]>([
    // case, saved quiz, student's answer, asked, may start
    ['nothing saved: starts without asking', () => Promise.resolve(false), false, false, true],
    ['a saved quiz and "Start new"', () => Promise.resolve(true), true, true, true],
    ['a saved quiz and "Cancel" keeps it', () => Promise.resolve(true), false, true, false],
    ['an unreadable store: starts without asking', () => Promise.reject(new Error('disk')), false, false, true],
  ])('%s', async (_case, hasSavedQuiz, answer, asked, allowed) => {
    const ask = vi.fn(() => Promise.resolve(answer));
    expect(await mayReplaceSavedQuiz({ hasSavedQuiz, ask })).toBe(allowed);
    expect(ask).toHaveBeenCalledTimes(asked ? 1 : 0);
  });
});
