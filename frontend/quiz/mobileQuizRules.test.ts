// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { darkTheme, lightTheme } from '../shell/theme/theme';
import {
  blockLabel,
  blockLook,
  type BlockState,
  gridSheetLines,
  mobileNextLabel,
  optionBadge,
  resultMood,
  resultSubtitle,
  rightLine,
  ringFraction,
  statTiles,
  stripOffset,
  subjectRowLook,
  submitConfirmCopy,
  timerChipLook,
} from './mobileQuizRules';
import type { QuizSubjectSummary } from './types';

describe('mobileNextLabel', () => {
  it.each<[string, 'exam' | 'practice', string, string]>([
    ['practice before the check', 'practice', 'Check answer', 'Check'],
    ['practice once checked', 'practice', 'Next', 'Next'],
    ['an exam never checks', 'exam', 'Check answer', 'Next'],
  ])('%s', (_case, mode, engineLabel, label) => {
    expect(mobileNextLabel(mode, engineLabel)).toBe(label);
  });
});

describe('timerChipLook', () => {
  it.each<[number, string, string, string]>([
    [301, lightTheme.primaryOnTint, lightTheme.tint, 'time'],
    [300, '#D97706', 'rgba(217, 119, 6, 0.1)', 'alarm'],
    [61, '#D97706', 'rgba(217, 119, 6, 0.1)', 'alarm'],
    [60, '#DC2626', 'rgba(220, 38, 38, 0.1)', 'alarm'],
    [0, '#DC2626', 'rgba(220, 38, 38, 0.1)', 'alarm'],
  ])('%i seconds left', (seconds, color, background, icon) => {
    expect(timerChipLook(seconds, lightTheme)).toEqual({ color, background, icon });
  });

  it('takes the primary colour of the theme in use', () => {
    expect(timerChipLook(1800, darkTheme)).toEqual({ color: darkTheme.primaryOnTint, background: darkTheme.tint, icon: 'time' });
  });
});

describe('submitConfirmCopy', () => {
  it.each<[string, number, number, string, string, string]>([
    ['all answered', 40, 40, 'Submit your quiz?', 'All 40 answered. Ready to submit?', 'Cancel'],
    ['three left', 40, 37, '3 questions unanswered', 'You have answered 37 of 40. Unanswered questions are marked wrong.', 'Keep going'],
    ['one left', 40, 39, '1 question unanswered', 'You have answered 39 of 40. Unanswered questions are marked wrong.', 'Keep going'],
    ['more answered than asked counts as none left', 10, 12, 'Submit your quiz?', 'All 10 answered. Ready to submit?', 'Cancel'],
  ])('%s', (_case, total, answered, title, message, cancel) => {
    expect(submitConfirmCopy(total, answered)).toEqual({ title, message, cancel, confirm: 'Submit' });
  });
});

describe('stripOffset', () => {
  it.each([
    [0, 0],
    [1, 0],
    [2, 0],
    [4, 96],
    [8, 288],
  ])('question index %i scrolls to %i', (index, offset) => {
    expect(stripOffset(index)).toBe(offset);
  });
});

describe('optionBadge', () => {
  it.each([
    [0, 'A'],
    [3, 'D'],
    [5, 'F'],
    [25, 'Z'],
    [26, 'AA'],
    [27, 'AB'],
  ])('option %i is %s', (index, letter) => {
    expect(optionBadge(index)).toBe(letter);
  });
});

describe('question blocks', () => {
  const block = (state: Partial<BlockState>): BlockState => ({ number: 3, answered: false, current: false, flagged: false, ...state });
  it.each<[string, Partial<BlockState>, { background: string; color: string; borderColor: string; borderWidth: number; dot: boolean }, string]>([
    ['plain', {}, { background: lightTheme.card, color: lightTheme.text, borderColor: lightTheme.border, borderWidth: 1, dot: false }, 'Question 3, not answered'],
    ['answered', { answered: true }, { background: lightTheme.primaryFill, color: '#FFFFFF', borderColor: lightTheme.primary, borderWidth: 1, dot: false }, 'Question 3, answered'],
    ['current, not answered', { current: true }, { background: lightTheme.tint, color: lightTheme.primaryOnTint, borderColor: lightTheme.primary, borderWidth: 2, dot: false }, 'Question 3, not answered'],
    ['current and answered stays filled', { current: true, answered: true }, { background: lightTheme.primaryFill, color: '#FFFFFF', borderColor: lightTheme.primary, borderWidth: 2, dot: false }, 'Question 3, answered'],
    ['flagged keeps its fill and gets the dot', { flagged: true }, { background: lightTheme.card, color: lightTheme.text, borderColor: lightTheme.border, borderWidth: 1, dot: true }, 'Question 3, not answered, flagged for review'],
    ['answered and flagged', { answered: true, flagged: true }, { background: lightTheme.primaryFill, color: '#FFFFFF', borderColor: lightTheme.primary, borderWidth: 1, dot: true }, 'Question 3, answered, flagged for review'],
  ])('%s', (_case, state, look, label) => {
    expect(blockLook(block(state), lightTheme)).toEqual(look);
    expect(blockLabel(block(state))).toBe(label);
  });
});

describe('gridSheetLines', () => {
  const subject = (name: string, total: number, answered: number): QuizSubjectSummary => ({ id: name, name, total, answered });
  const TWO = [subject('Mathematics', 9, 4), subject('Physics', 9, 9)];
  it.each<[string, Parameters<typeof gridSheetLines>[0], string, string | null, boolean]>([
    ['two flagged in a two-subject quiz', { answeredHere: 4, questionCount: 9, flaggedHere: 2, subjectSummary: TWO }, '4 of 9 answered here · 2 flagged', '5 questions still unanswered across your subjects.', true],
    ['nothing flagged', { answeredHere: 9, questionCount: 9, flaggedHere: 0, subjectSummary: TWO }, '9 of 9 answered here', '5 questions still unanswered across your subjects.', true],
    ['one subject: no rows and no "across"', { answeredHere: 8, questionCount: 9, flaggedHere: 0, subjectSummary: [subject('Mathematics', 9, 8)] }, '8 of 9 answered here', '1 question still unanswered.', false],
    ['all answered: no warning', { answeredHere: 9, questionCount: 9, flaggedHere: 1, subjectSummary: [subject('Mathematics', 9, 9), subject('Physics', 9, 9)] }, '9 of 9 answered here · 1 flagged', null, true],
    ['an empty summary counts the subject itself', { answeredHere: 3, questionCount: 9, flaggedHere: 0, subjectSummary: [] }, '3 of 9 answered here', '6 questions still unanswered.', false],
  ])('%s', (_case, input, progress, warning, perSubject) => {
    expect(gridSheetLines(input)).toEqual({ progress, warning, perSubject });
  });
});

describe('result headline and mood', () => {
  it.each<[number, number, number, string, string]>([
    [280, 400, 70, 'Excellent work!', 'celebrating'],
    [400, 400, 100, 'Excellent work!', 'celebrating'],
    [199, 400, 50, 'Good effort!', 'happy'],
    [276, 400, 69, 'Good effort!', 'happy'],
    [196, 400, 49, "Keep going, you'll get there", 'encouraging'],
    [0, 0, 0, "Keep going, you'll get there", 'encouraging'],
  ])('%i of %i', (score, total, percent, headline, mood) => {
    expect(resultMood(score, total)).toEqual({ percent, headline, mood });
  });
});

describe('resultSubtitle', () => {
  it.each<[string, string[], string, number, string]>([
    ['one subject, practice', ['Mathematics'], 'Practice', 0, 'Mathematics · Practice'],
    ['two subjects joined with &', ['Mathematics', 'Physics'], 'Mock exam', 25, 'Mathematics & Physics · Mock exam · 25 min'],
    ['more than two are counted', ['English', 'Mathematics', 'Physics', 'Chemistry'], 'Mock exam', 42, '4 subjects · Mock exam · 42 min'],
    ['no subjects', [], 'Practice', 0, 'Practice'],
    ['nothing at all', [], '', 0, ''],
  ])('%s', (_case, names, modeLabel, minutes, subtitle) => {
    expect(resultSubtitle(names, modeLabel, minutes)).toBe(subtitle);
  });
});

describe('score ring and figures', () => {
  it.each([
    [150, 200, 0.75],
    [0, 0, 0],
    [-5, 100, 0],
    [120, 100, 1],
    [Number.NaN, 100, 0],
  ])('%d of %d fills %d of the ring', (score, total, fraction) => {
    expect(ringFraction(score, total)).toBe(fraction);
  });

  it.each([
    [1, 1, '1 of 1 question right'],
    [25, 40, '25 of 40 questions right'],
  ])('%i of %i', (correct, total, line) => {
    expect(rightLine(correct, total)).toBe(line);
  });

  it.each<[string, number, number, number, { right: number; wrong: number; skipped: number }]>([
    ['30 answered of 40, 25 right', 25, 30, 40, { right: 25, wrong: 5, skipped: 10 }],
    ['all answered and right', 40, 40, 40, { right: 40, wrong: 0, skipped: 0 }],
    ['nothing answered', 0, 0, 40, { right: 0, wrong: 0, skipped: 40 }],
    ['more right than answered counts (a marking that knows better)', 12, 10, 40, { right: 12, wrong: 0, skipped: 28 }],
    ['answered beyond the total is capped', 5, 45, 40, { right: 5, wrong: 35, skipped: 0 }],
  ])('%s', (_case, correct, answered, total, tiles) => {
    expect(statTiles(correct, answered, total)).toEqual(tiles);
  });
});

describe('subjectRowLook', () => {
  it.each<[string, { correct: number; outOf: number; score: number }, number, string, number]>([
    ['70 and over is green', { correct: 28, outOf: 40, score: 70 }, 70, '#16A34A', 70],
    ['50 to 69 is amber', { correct: 20, outOf: 40, score: 50 }, 50, '#D97706', 50],
    ['under 50 is red', { correct: 19, outOf: 40, score: 48 }, 48, '#DC2626', 48],
    ['rounded from the counts, not the score', { correct: 2, outOf: 3, score: 60 }, 67, '#D97706', 67],
    ['nothing asked: the score, and a 2% bar', { correct: 0, outOf: 0, score: 0 }, 0, '#DC2626', 2],
    ['a small share still draws 2%', { correct: 0, outOf: 40, score: 0 }, 0, '#DC2626', 2],
  ])('%s', (_case, row, percent, color, barWidth) => {
    expect(subjectRowLook(row)).toEqual({ percent, color, barWidth });
  });
});
