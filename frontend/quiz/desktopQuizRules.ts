// The rules the desktop quiz layout and its result apply: keys, timer look, the submit dialog's
// words, the question grid and the result's headline.
import { isRecord, nonEmptyText } from '../shell/json';
import type { ThemePalette } from '../shell/theme/theme';
import type { QuizSubjectSummary } from './types';
import { plural } from '../shell/words';

/** Options a–e have a letter badge and a key; a sixth has neither. */
export const OPTION_LETTERS = ['a', 'b', 'c', 'd', 'e'] as const;

export type QuizKeyAction =
  | { kind: 'none' }
  | { kind: 'closeDialog' }
  | { kind: 'confirmSubmit' }
  | { kind: 'select'; index: number }
  | { kind: 'next' }
  | { kind: 'prev' }
  | { kind: 'openDialog' }
  | { kind: 'flag' };

export interface QuizKeyInput {
  key: string;
  /** The quiz is the screen shown; false while another screen (the review, say) covers it. */
  screenShown?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
  /** The key was pressed in a text field or an editable element. */
  editableTarget?: boolean;
  dialogOpen?: boolean;
  /** The report sheet takes the keyboard while it is open. */
  reportOpen?: boolean;
  /** A submitted quiz's answers no longer change and there is nothing left to submit. */
  submitted?: boolean;
  optionCount: number;
}

export interface QuizKeyDecision {
  action: QuizKeyAction;
  preventDefault: boolean;
  stopPropagation: boolean;
}

const LEAVE: QuizKeyDecision = { action: { kind: 'none' }, preventDefault: false, stopPropagation: false };
const take = (action: QuizKeyAction): QuizKeyDecision => ({ action, preventDefault: true, stopPropagation: false });

/** What one key press does in the desktop quiz, in the order the checks are made. */
export function decideQuizKey(input: QuizKeyInput): QuizKeyDecision {
  if (input.screenShown === false) return LEAVE;
  if (input.ctrlKey === true || input.metaKey === true || input.altKey === true) return LEAVE;
  if (input.editableTarget === true) return LEAVE;
  if (input.reportOpen === true) return LEAVE;
  if (input.dialogOpen === true) {
    if (input.key === 'Escape') return { action: { kind: 'closeDialog' }, preventDefault: true, stopPropagation: true };
    if (input.key === 'Enter') return { action: { kind: 'confirmSubmit' }, preventDefault: true, stopPropagation: true };
    return LEAVE;
  }
  if (input.key === 'ArrowRight') return take({ kind: 'next' });
  if (input.key === 'ArrowLeft') return take({ kind: 'prev' });
  if (input.key.length !== 1) return LEAVE;
  const key = input.key.toLowerCase();
  const letter = OPTION_LETTERS.indexOf(key as (typeof OPTION_LETTERS)[number]);
  if (letter >= 0) return letter < input.optionCount && input.submitted !== true ? take({ kind: 'select', index: letter }) : LEAVE;
  if (key === 'n') return take({ kind: 'next' });
  if (key === 'p') return take({ kind: 'prev' });
  if (key === 's') return input.submitted === true ? LEAVE : take({ kind: 'openDialog' });
  if (key === 'f') return take({ kind: 'flag' });
  return LEAVE;
}

const TEXT_INPUTS = new Set(['text', 'search', 'email', 'password', 'number', 'tel', 'url', 'date', 'datetime-local', 'month', 'time', 'week']);

/** A text input, a text area or an editable element: keys typed there are the student's text. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return TEXT_INPUTS.has(target.type.toLowerCase());
  return target.isContentEditable || target.closest('[contenteditable=""], [contenteditable="true"]') !== null;
}

export interface TimerLook {
  color: string;
  background: string;
  icon: 'time' | 'alarm';
}

export const AMBER_AT_SECONDS = 300;
export const RED_AT_SECONDS = 60;

export function timerLook(secondsLeft: number, theme: ThemePalette): TimerLook {
  if (secondsLeft <= RED_AT_SECONDS) return { color: '#B91C1C', background: '#FEE2E2', icon: 'alarm' };
  if (secondsLeft <= AMBER_AT_SECONDS) return { color: '#B45309', background: '#FEF3C7', icon: 'alarm' };
  return { color: theme.text, background: theme.tint, icon: 'time' };
}

export function pageBackground(theme: ThemePalette): string {
  return theme.background.toUpperCase() === '#FFFFFF' ? '#F8FAFC' : theme.background;
}

/** "Name · Subject, Subject", either part left out when empty. */
export function headerSubline(userName: unknown, subjectNames: readonly string[]): string {
  const subjects = subjectNames.filter((name) => name !== '').join(', ');
  return [nonEmptyText(userName) ?? '', subjects].filter((part) => part !== '').join(' · ');
}

export interface SubmitDialogCopy {
  title: string;
  text: string;
  rows: { name: string; count: string; short: boolean }[];
}

export function submitDialogCopy(subjects: readonly QuizSubjectSummary[]): SubmitDialogCopy {
  const total = subjects.reduce((sum, subject) => sum + subject.total, 0);
  const answered = subjects.reduce((sum, subject) => sum + subject.answered, 0);
  const left = Math.max(0, total - answered);
  const title = left === 0 ? 'Submit your paper?' : `${String(left)} ${left === 1 ? 'question' : 'questions'} not answered`;
  const text = left > 0 ? `You have answered ${String(answered)} of ${String(total)}. Unanswered questions are marked wrong.` : `All ${String(total)} answered.`;
  const rows = subjects.map((subject) => ({ name: subject.name, count: `${String(subject.answered)} of ${String(subject.total)}`, short: subject.answered < subject.total }));
  return { title, text, rows };
}

export interface GridCellState {
  number: number;
  answered: boolean;
  flagged: boolean;
  current: boolean;
}

export function gridCellLabel({ number, answered, flagged, current }: GridCellState): string {
  return `Question ${String(number)}${answered ? ', answered' : ', not answered'}${flagged ? ', flagged' : ''}${current ? ', current' : ''}`;
}

export interface GridCellLook {
  background: string;
  borderColor: string;
  borderWidth: number;
  color: string;
}

export function gridCellLook({ answered, flagged, current }: GridCellState, theme: ThemePalette): GridCellLook {
  // Flagged wins over answered: a flag is what the student wants to find again.
  const base = flagged
    ? { background: '#FEF3C7', borderColor: '#D97706', color: '#92400E' }
    : answered
      ? { background: theme.primaryFill, borderColor: theme.primaryFill, color: '#FFFFFF' }
      : { background: theme.card, borderColor: theme.border, color: theme.text };
  return current ? { ...base, borderColor: theme.text, borderWidth: 2.5 } : { ...base, borderWidth: 1 };
}

export interface CutoffMark {
  mark: number;
  course: string;
  year: number | string | null;
}

/** A verified cut-off above 0 from a `getCutoff` answer, else null. */
export function cutoffFromAnswer(answer: unknown, goalCourseName: unknown): CutoffMark | null {
  if (!isRecord(answer) || answer.status !== 'verified' || !isRecord(answer.data)) return null;
  const { jambCutoff, courseName, year } = answer.data;
  if (typeof jambCutoff !== 'number' || !Number.isFinite(jambCutoff) || jambCutoff <= 0) return null;
  const yearValue = typeof year === 'number' || (typeof year === 'string' && year !== '') ? year : null;
  return { mark: jambCutoff, course: nonEmptyText(courseName) ?? nonEmptyText(goalCourseName) ?? 'Your course', year: yearValue };
}

export interface HeadlineInput {
  finalScore: number;
  finalTotal: number;
  cutoff: CutoffMark | null;
  correct: number;
  totalQuestions: number;
  minutes: number;
}

export function resultHeadline({ finalScore, finalTotal, cutoff, correct, totalQuestions, minutes }: HeadlineInput): { headline: string; line: string } {
  if (cutoff) {
    const line = `${cutoff.course}'s ${cutoff.year === null ? '' : `${String(cutoff.year)} `}JAMB cutoff was ${String(cutoff.mark)}.`;
    const gap = cutoff.mark - finalScore;
    return { headline: gap <= 0 ? `${String(-gap)} above the cutoff` : `${plural(gap, 'mark')} short of the cutoff`, line };
  }
  const ratio = finalTotal > 0 ? finalScore / finalTotal : 0;
  const headline = ratio >= 0.7 ? 'Strong paper' : ratio >= 0.5 ? 'Good, with room to grow' : 'Plenty to work on, and you know where now';
  const time = minutes > 0 ? ` in ${plural(minutes, 'minute')}` : '';
  return { headline, line: `${String(correct)} of ${plural(totalQuestions, 'question')} right${time}.` };
}

/** The four-subject paper's total, the only one that compares with a cut-off mark. */
export const CUTOFF_PAPER_TOTAL = 400;
