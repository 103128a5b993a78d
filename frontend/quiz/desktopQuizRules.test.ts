import { describe, expect, it } from 'vitest';
import { lightTheme, darkTheme } from '../shell/theme/theme';
import {
  cutoffFromAnswer,
  decideQuizKey,
  gridCellLabel,
  gridCellLook,
  headerSubline,
  isEditableTarget,
  pageBackground,
  type QuizKeyInput,
  resultHeadline,
  submitDialogCopy,
  timerLook,
} from './desktopQuizRules';

describe('decideQuizKey', () => {
  const base: QuizKeyInput = { key: 'a', optionCount: 4 };
  it.each<[string, Partial<QuizKeyInput>, string, boolean, boolean]>([
    // case, input, action, preventDefault, stopPropagation
    ['a chooses the first option', { key: 'a' }, 'select:0', true, false],
    ['D chooses the fourth option (Shift makes no difference)', { key: 'D' }, 'select:3', true, false],
    ['e on a question with four options is left alone', { key: 'e' }, 'none', false, false],
    ['e on a question with five options chooses it', { key: 'e', optionCount: 5 }, 'select:4', true, false],
    ['n moves on', { key: 'n' }, 'next', true, false],
    ['Shift+N moves on like n', { key: 'N' }, 'next', true, false],
    ['the right arrow moves on', { key: 'ArrowRight' }, 'next', true, false],
    ['p goes back', { key: 'p' }, 'prev', true, false],
    ['the left arrow goes back', { key: 'ArrowLeft' }, 'prev', true, false],
    ['s opens the submit dialog', { key: 's' }, 'openDialog', true, false],
    ['f flags', { key: 'F' }, 'flag', true, false],
    ['another key is left alone', { key: 'x' }, 'none', false, false],
    ['Enter without the dialog is left alone', { key: 'Enter' }, 'none', false, false],
    ['Ctrl+C is left alone', { key: 'c', ctrlKey: true }, 'none', false, false],
    ['Meta+N is left alone', { key: 'n', metaKey: true }, 'none', false, false],
    ['Alt+A is left alone', { key: 'a', altKey: true }, 'none', false, false],
    ['typing in a text field is left alone', { key: 'b', editableTarget: true }, 'none', false, false],
    ['n while another screen covers the quiz is left alone', { key: 'n', screenShown: false }, 'none', false, false],
    ['f while another screen covers the quiz is left alone', { key: 'f', screenShown: false }, 'none', false, false],
    ['Enter while another screen covers the quiz is left alone, dialog or not', { key: 'Enter', dialogOpen: true, screenShown: false }, 'none', false, false],
    ['Escape closes an open dialog', { key: 'Escape', dialogOpen: true }, 'closeDialog', true, true],
    ['Enter submits from an open dialog', { key: 'Enter', dialogOpen: true }, 'confirmSubmit', true, true],
    ['a does nothing while the dialog is open', { key: 'a', dialogOpen: true }, 'none', false, false],
    ['n does nothing while the dialog is open', { key: 'n', dialogOpen: true }, 'none', false, false],
    ['modifiers win over the open dialog', { key: 'Enter', dialogOpen: true, ctrlKey: true }, 'none', false, false],
    ['answer keys are suspended under the report sheet', { key: 'a', reportOpen: true }, 'none', false, false],
    ['moving is suspended under the report sheet', { key: 'ArrowRight', reportOpen: true }, 'none', false, false],
    ['a submitted quiz keeps its answers', { key: 'b', submitted: true }, 'none', false, false],
    ['a submitted quiz has nothing to submit', { key: 's', submitted: true }, 'none', false, false],
    ['a submitted quiz can still be looked through', { key: 'n', submitted: true }, 'next', true, false],
  ])('%s', (_case, input, action, preventDefault, stopPropagation) => {
    const decision = decideQuizKey({ ...base, ...input });
    const name = decision.action.kind === 'select' ? `select:${String(decision.action.index)}` : decision.action.kind;
    expect([name, decision.preventDefault, decision.stopPropagation]).toEqual([action, preventDefault, stopPropagation]);
  });
});

describe('isEditableTarget', () => {
  it.each<[string, () => EventTarget | null, boolean]>([
    ['a text input', () => Object.assign(document.createElement('input'), { type: 'text' }), true],
    ['a number input', () => Object.assign(document.createElement('input'), { type: 'number' }), true],
    ['a checkbox', () => Object.assign(document.createElement('input'), { type: 'checkbox' }), false],
    ['a text area', () => document.createElement('textarea'), true],
    [
      'a child of an editable element',
      () => {
        const host = document.createElement('div');
        host.setAttribute('contenteditable', 'true');
        const child = document.createElement('span');
        host.append(child);
        return child;
      },
      true,
    ],
    ['a button', () => document.createElement('button'), false],
    ['the window', () => window, false],
  ])('%s → %s', (_case, make, editable) => {
    expect(isEditableTarget(make())).toBe(editable);
  });
});

describe('timerLook', () => {
  it.each([
    [301, lightTheme.text, lightTheme.tint, 'time'],
    [300, '#B45309', '#FEF3C7', 'alarm'],
    [61, '#B45309', '#FEF3C7', 'alarm'],
    [60, '#B91C1C', '#FEE2E2', 'alarm'],
    [0, '#B91C1C', '#FEE2E2', 'alarm'],
  ])('%i seconds', (seconds, color, background, icon) => {
    expect(timerLook(seconds, lightTheme)).toEqual({ color, background, icon });
  });
});

describe('layout texts', () => {
  it('lightens a white page and keeps a dark one', () => {
    expect(pageBackground(lightTheme)).toBe('#F8FAFC');
    expect(pageBackground(darkTheme)).toBe(darkTheme.background);
  });

  it.each([
    ['Ada', ['Use of English', 'Physics'], 'Ada · Use of English, Physics'],
    ['', ['Physics'], 'Physics'],
    [undefined, [], ''],
    ['Ada', [], 'Ada'],
  ])('header line of %j and %j', (name, subjects, line) => {
    expect(headerSubline(name, subjects)).toBe(line);
  });
});

describe('submitDialogCopy', () => {
  const subject = (name: string, answered: number, total: number) => ({ id: name, name, answered, total });
  it.each([
    [[subject('English', 60, 60), subject('Physics', 40, 40)], 'Submit your paper?', 'All 100 answered.'],
    [[subject('English', 59, 60), subject('Physics', 40, 40)], '1 question not answered', 'You have answered 99 of 100. Unanswered questions are marked wrong.'],
    [[subject('English', 10, 60), subject('Physics', 0, 40)], '90 questions not answered', 'You have answered 10 of 100. Unanswered questions are marked wrong.'],
  ])('%#', (subjects, title, text) => {
    const copy = submitDialogCopy(subjects);
    expect([copy.title, copy.text]).toEqual([title, text]);
  });

  it('marks the subjects that still have unanswered questions', () => {
    expect(submitDialogCopy([subject('English', 60, 60), subject('Physics', 39, 40)]).rows).toEqual([
      { name: 'English', count: '60 of 60', short: false },
      { name: 'Physics', count: '39 of 40', short: true },
    ]);
  });
});

describe('the question grid', () => {
  it.each([
    [{ number: 3, answered: true, flagged: false, current: false }, 'Question 3, answered'],
    [{ number: 4, answered: false, flagged: true, current: true }, 'Question 4, not answered, flagged, current'],
  ])('labels %j', (cell, label) => {
    expect(gridCellLabel(cell)).toBe(label);
  });

  it('gives a flagged and answered cell the amber flagged look, and the current cell a thick border', () => {
    expect(gridCellLook({ number: 1, answered: true, flagged: true, current: false }, lightTheme)).toEqual({ background: '#FEF3C7', borderColor: '#D97706', borderWidth: 1, color: '#92400E' });
    expect(gridCellLook({ number: 1, answered: true, flagged: false, current: true }, lightTheme)).toEqual({ background: lightTheme.primary, borderColor: lightTheme.text, borderWidth: 2.5, color: '#FFFFFF' });
  });
});

describe('the cut-off of a getCutoff answer', () => {
  const verified = (data: Record<string, unknown>) => ({ status: 'verified', data: { jambCutoff: 200, courseName: 'Medicine and Surgery', year: 2025, ...data } });
  it.each<[string, unknown, unknown]>([
    ['a verified mark', verified({}), { mark: 200, course: 'Medicine and Surgery', year: 2025 }],
    ["the goal's course when the answer names none", verified({ courseName: '' }), { mark: 200, course: 'Law', year: 2025 }],
    ['a verified mark of 0', verified({ jambCutoff: 0 }), null],
    ['a mark that is not a number', verified({ jambCutoff: '200' }), null],
    ['a mark that is not finite', verified({ jambCutoff: Number.NaN }), null],
    ['an unverified answer', { status: 'unverified', data: { jambCutoff: 200 } }, null],
    ['an offline answer', { status: 'offline', data: null }, null],
  ])('%s', (_case, answer, cutoff) => {
    expect(cutoffFromAnswer(answer, 'Law')).toEqual(cutoff);
  });
});

describe('resultHeadline', () => {
  const cutoff = { mark: 200, course: 'Law', year: 2025 };
  const plain = { cutoff: null, correct: 120, totalQuestions: 180, minutes: 95 };
  it.each([
    ['215 against a cut-off of 200', { finalScore: 215, finalTotal: 400, cutoff }, '15 above the cutoff', "Law's 2025 JAMB cutoff was 200."],
    ['exactly the cut-off', { finalScore: 200, finalTotal: 400, cutoff }, '0 above the cutoff', "Law's 2025 JAMB cutoff was 200."],
    ['199 against 200', { finalScore: 199, finalTotal: 400, cutoff }, '1 mark short of the cutoff', "Law's 2025 JAMB cutoff was 200."],
    ['150 against 200', { finalScore: 150, finalTotal: 400, cutoff }, '50 marks short of the cutoff', "Law's 2025 JAMB cutoff was 200."],
    ['a strong paper', { ...plain, finalScore: 280, finalTotal: 400 }, 'Strong paper', '120 of 180 questions right in 95 minutes.'],
    ['half marks', { ...plain, finalScore: 150, finalTotal: 300 }, 'Good, with room to grow', '120 of 180 questions right in 95 minutes.'],
    ['a weak paper', { ...plain, finalScore: 149, finalTotal: 300 }, 'Plenty to work on, and you know where now', '120 of 180 questions right in 95 minutes.'],
    ['nothing to mark', { ...plain, finalScore: 0, finalTotal: 0 }, 'Plenty to work on, and you know where now', '120 of 180 questions right in 95 minutes.'],
    ['a practice paper without minutes', { ...plain, finalScore: 40, finalTotal: 100, correct: 8, totalQuestions: 20, minutes: 0 }, 'Plenty to work on, and you know where now', '8 of 20 questions right.'],
    ['one question in a minute', { ...plain, finalScore: 100, finalTotal: 100, correct: 1, totalQuestions: 1, minutes: 1 }, 'Strong paper', '1 of 1 question right in 1 minute.'],
  ])('%s', (_case, input, headline, line) => {
    expect(resultHeadline({ ...plain, ...input })).toEqual({ headline, line });
  });
});
