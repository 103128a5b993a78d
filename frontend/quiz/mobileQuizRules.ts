// The rules the narrow-window quiz, its question navigator and its result apply: labels, looks,
// the submit confirmation's words, the strip's scroll offset and the result's figures.
import type { MascotMood } from '../shell/mascot/mascotLook';
import type { ThemePalette } from '../shell/theme/theme';
import type { QuizMode, QuizSubjectSummary } from './types';

const count = (n: number, one: string, many: string) => `${String(n)} ${n === 1 ? one : many}`;

/** The narrow Next button says "Check" where the engine asks for a check. */
export function mobileNextLabel(mode: QuizMode, engineLabel: string): 'Check' | 'Next' {
  return mode === 'practice' && engineLabel === 'Check answer' ? 'Check' : 'Next';
}

export const TIMER_AMBER_AT = 300;
export const TIMER_RED_AT = 60;

export interface TimerChipLook {
  color: string;
  background: string;
  icon: 'time' | 'alarm';
}

export function timerChipLook(secondsLeft: number, theme: ThemePalette): TimerChipLook {
  if (secondsLeft <= TIMER_RED_AT) return { color: '#DC2626', background: 'rgba(220, 38, 38, 0.1)', icon: 'alarm' };
  if (secondsLeft <= TIMER_AMBER_AT) return { color: '#D97706', background: 'rgba(217, 119, 6, 0.1)', icon: 'alarm' };
  return { color: theme.primaryOnTint, background: theme.tint, icon: 'time' };
}

export interface SubmitConfirmCopy {
  title: string;
  message: string;
  cancel: string;
  confirm: string;
}

/** The submit confirmation over the whole quiz: `total` questions, `answered` of them answered. */
export function submitConfirmCopy(total: number, answered: number): SubmitConfirmCopy {
  const left = Math.max(0, total - answered);
  if (left === 0) return { title: 'Submit your quiz?', message: `All ${String(total)} answered. Ready to submit?`, cancel: 'Cancel', confirm: 'Submit' };
  return {
    title: `${count(left, 'question', 'questions')} unanswered`,
    message: `You have answered ${String(answered)} of ${String(total)}. Unanswered questions are marked wrong.`,
    cancel: 'Keep going',
    confirm: 'Submit',
  };
}

/** Strip blocks are 40 wide with 8 between them: the current one rests third from the left. */
export const STRIP_STEP = 48;

export function stripOffset(currentIndex: number): number {
  return Math.max(0, STRIP_STEP * currentIndex - 2 * STRIP_STEP);
}

/** "A", "B" … "Z", then "AA", "AB" …, so any number of options has a letter. */
export function optionBadge(index: number): string {
  let letters = '';
  for (let rest = Math.max(0, Math.floor(index)) + 1; rest > 0; rest = Math.floor((rest - 1) / 26)) {
    letters = String.fromCharCode(65 + ((rest - 1) % 26)) + letters;
  }
  return letters;
}

export interface BlockState {
  number: number;
  answered: boolean;
  current: boolean;
  flagged: boolean;
}

export interface BlockLook {
  background: string;
  color: string;
  borderColor: string;
  borderWidth: number;
  /** The small amber dot at the top right. */
  dot: boolean;
}

export const FLAG_DOT = '#F59E0B';

export function blockLook({ answered, current, flagged }: BlockState, theme: ThemePalette): BlockLook {
  const fill = answered
    ? { background: theme.primaryFill, color: '#FFFFFF' }
    : current
      ? { background: theme.tint, color: theme.primaryOnTint }
      : { background: theme.card, color: theme.text };
  const borderColor = answered || current ? theme.primary : theme.border;
  return { ...fill, borderColor, borderWidth: current ? 2 : 1, dot: flagged };
}

export function blockLabel({ number, answered, flagged }: BlockState): string {
  return `Question ${String(number)}${answered ? ', answered' : ', not answered'}${flagged ? ', flagged for review' : ''}`;
}

export interface GridSheetInput {
  answeredHere: number;
  questionCount: number;
  flaggedHere: number;
  subjectSummary: readonly QuizSubjectSummary[];
}

export interface GridSheetLines {
  progress: string;
  /** The amber line under "Submit quiz"; null once nothing is left unanswered. */
  warning: string | null;
  /** More than one subject: the sheet lists them, and the warning speaks of all of them. */
  perSubject: boolean;
}

export function gridSheetLines({ answeredHere, questionCount, flaggedHere, subjectSummary }: GridSheetInput): GridSheetLines {
  const progress = `${String(answeredHere)} of ${String(questionCount)} answered here${flaggedHere > 0 ? ` · ${String(flaggedHere)} flagged` : ''}`;
  // Without a summary the subject's own counts stand for the quiz.
  const total = subjectSummary.length > 0 ? subjectSummary.reduce((sum, entry) => sum + entry.total, 0) : questionCount;
  const answered = subjectSummary.length > 0 ? subjectSummary.reduce((sum, entry) => sum + entry.answered, 0) : answeredHere;
  const left = Math.max(0, total - answered);
  const perSubject = subjectSummary.length > 1;
  const warning = left > 0 ? `${count(left, 'question', 'questions')} still unanswered${perSubject ? ' across your subjects' : ''}.` : null;
  return { progress, warning, perSubject };
}

/** round(part ÷ whole × 100), 0 for an empty whole. */
export function percentOf(part: number, whole: number): number {
  return whole > 0 ? Math.round((part / whole) * 100) : 0;
}

export interface ResultMood {
  percent: number;
  headline: string;
  mood: MascotMood;
}

export function resultMood(finalScore: number, finalTotal: number): ResultMood {
  const percent = percentOf(finalScore, finalTotal);
  if (percent >= 70) return { percent, headline: 'Excellent work!', mood: 'celebrating' };
  if (percent >= 50) return { percent, headline: 'Good effort!', mood: 'happy' };
  return { percent, headline: "Keep going, you'll get there", mood: 'encouraging' };
}

/** Subjects, mode and minutes joined with " · ", empty parts left out; "" when none is left. */
export function resultSubtitle(subjectNames: readonly string[], modeLabel: string, minutes: number): string {
  const names = subjectNames.filter((name) => name !== '');
  const subjects = names.length > 2 ? `${String(names.length)} subjects` : names.join(' & ');
  return [subjects, modeLabel, minutes > 0 ? `${String(minutes)} min` : ''].filter((part) => part !== '').join(' · ');
}

/** How much of the score ring is filled, from 0 to 1. */
export function ringFraction(finalScore: number, finalTotal: number): number {
  if (!(finalTotal > 0) || !Number.isFinite(finalScore)) return 0;
  return Math.min(1, Math.max(0, finalScore / finalTotal));
}

export function rightLine(correct: number, total: number): string {
  return `${String(correct)} of ${count(total, 'question', 'questions')} right`;
}

export interface StatTiles {
  right: number;
  wrong: number;
  skipped: number;
}

export function statTiles(correct: number, answered: number, total: number): StatTiles {
  return {
    right: correct,
    wrong: Math.max(0, Math.min(answered, total) - correct),
    skipped: Math.max(0, total - Math.max(answered, correct)),
  };
}

export const RESULT_GREEN = '#16A34A';
export const RESULT_AMBER = '#D97706';
export const RESULT_RED = '#DC2626';

export interface SubjectRowLook {
  percent: number;
  color: string;
  /** The bar's width in percent: never under 2, so an empty bar still shows. */
  barWidth: number;
}

export function subjectRowLook({ correct, outOf, score }: { correct: number; outOf: number; score: number }): SubjectRowLook {
  const percent = outOf > 0 ? Math.round((correct / outOf) * 100) : score;
  const color = percent >= 70 ? RESULT_GREEN : percent >= 50 ? RESULT_AMBER : RESULT_RED;
  return { percent, color, barWidth: Math.min(100, Math.max(2, percent)) };
}
