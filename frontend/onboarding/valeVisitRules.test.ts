// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chooseVisit, dayKey, type ValeVisitContext } from './valeVisitRules';

const nothing: ValeVisitContext = { name: 'Ada', quiz: null, challenge: null, weakest: null, streak: 0 };
const live = { challenge: { status: 'live' }, mine: { status: 'not_started' } };

describe('chooseVisit', () => {
  it.each<[string, Partial<ValeVisitContext>, string, string, string]>([
    ['an unfinished quiz before a live challenge', { quiz: { title: 'Biology mock' }, challenge: live }, 'Hi Ada! You left "Biology mock" half-done. Shall we finish it?', 'resume', 'Carry on'],
    ['a quiz without a title', { quiz: {} }, 'Hi Ada! You left "a quiz" half-done. Shall we finish it?', 'resume', 'Carry on'],
    ['a live challenge before the weakest subject', { challenge: live, weakest: { name: 'Physics', accuracy: 40 } }, "Hi Ada! This week's challenge is open. Fancy a go?", 'challenge', 'Take the challenge'],
    ['a live challenge with no entry yet', { challenge: { challenge: { status: 'live' } } }, "Hi Ada! This week's challenge is open. Fancy a go?", 'challenge', 'Take the challenge'],
    ['a challenge already done', { challenge: { challenge: { status: 'live' }, mine: { status: 'done' } }, weakest: { name: 'Physics', accuracy: 40 } }, 'Hi Ada! Physics is your weakest at 40%. Ten quick questions on it?', 'practice', 'Practise now'],
    ['a challenge that is not live', { challenge: { challenge: { status: 'closed' } }, streak: 3 }, 'Hi Ada! Day 3 of your streak. One quiz today keeps it going.', 'practice', 'Start a quiz'],
    ['an accuracy with a long fraction', { weakest: { name: 'Chemistry', accuracy: 66.666666 } }, 'Hi Ada! Chemistry is your weakest at 67%. Ten quick questions on it?', 'practice', 'Practise now'],
    ['a streak', { streak: 12 }, 'Hi Ada! Day 12 of your streak. One quiz today keeps it going.', 'practice', 'Start a quiz'],
    ['nothing else', {}, "Hi Ada! Got notes from class today? Snap a page and I'll quiz you on it.", 'snap', 'Snap my notes'],
    ['no name', { name: '' }, "Hi! Got notes from class today? Snap a page and I'll quiz you on it.", 'snap', 'Snap my notes'],
    ['a blank name', { name: '  ', streak: 1 }, 'Hi! Day 1 of your streak. One quiz today keeps it going.', 'practice', 'Start a quiz'],
  ])('%s', (_case, context, text, action, label) => {
    expect(chooseVisit({ ...nothing, ...context })).toEqual({ text, action, label });
  });
});

describe('dayKey', () => {
  it.each([
    [new Date(2026, 2, 1, 12, 0), '2026-3-1'],
    [new Date(2026, 2, 1, 23, 59, 59, 999), '2026-3-1'],
    [new Date(2026, 2, 2, 0, 0, 0, 1), '2026-3-2'],
    [new Date(2026, 11, 31, 23, 59, 59), '2026-12-31'],
    [new Date(2027, 0, 1, 0, 0, 1), '2027-1-1'],
  ])('%s is %s in local time', (date, key) => {
    expect(dayKey(date)).toBe(key);
  });
});
