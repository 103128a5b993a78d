// The rules of Beat the Clock and Survival that need no screen: marking, pauses, the clock's
// texts and what the result card says.
import type { AnswerTileState } from '../../shell/widgets/AnswerTile';
import type { IconName } from '../../shell/widgets/Icon';
import { GAME_TYPES } from '../gameTypes';
import { optionIndex } from '../gameServiceRules';

export type RevisionGameType = typeof GAME_TYPES.BEAT_THE_CLOCK | typeof GAME_TYPES.SURVIVAL;

export interface RevisionGame {
  title: string;
  icon: IconName;
  rule: string;
  startLabel: string;
  scoreIcon: IconName;
}

export const REVISION_GAMES: Readonly<Record<RevisionGameType, RevisionGame>> = {
  'beat-the-clock': {
    title: 'Beat the Clock',
    icon: 'timer-outline',
    rule: '60 seconds. Get as many right as you can. A wrong answer only costs you time.',
    startLabel: 'Start the clock',
    scoreIcon: 'checkmark-circle',
  },
  survival: {
    title: 'Survival',
    icon: 'flame-outline',
    rule: 'No clock. Keep answering until you get one wrong. How long can your streak last?',
    startLabel: 'Start',
    scoreIcon: 'flame',
  },
};

export const QUESTIONS_ASKED = 60;
export const ROUND_MS = 60_000;
export const CLOCK_REFRESH_MS = 200;
export const CLOCK_WARNING_MS = 10_000;
export const WARNING_COLOR = '#EA580C';
export const PAUSE_RIGHT_MS = 380;
export const PAUSE_WRONG_MS = 900;
export const PAUSE_END_MS = 1400;
export const BEAT_THE_CLOCK_SECONDS = 60;

/** The capital letter of an option by its position: "A" for the first. */
export const letterAt = (position: number) => String.fromCharCode(65 + position);

/** The position of a question's right option, from its `correctOption` letter in either case. */
export const rightPosition = (correctOption: string) => optionIndex(correctOption);

/** Whether the tapped option is the right one. */
export function isRight(correctOption: string, tapped: number): boolean {
  return String.fromCharCode(97 + tapped) === correctOption.trim().toLowerCase();
}

/** The tiles of a question: all idle before an answer; then right, the wrong choice, and the rest faded. */
export function tileStates(count: number, right: number, chosen: number | null): AnswerTileState[] {
  return Array.from({ length: count }, (_, at) => {
    if (chosen === null) return 'idle';
    if (at === right) return 'right';
    return at === chosen ? 'wrong' : 'faded';
  });
}

/** Whether an answer ends the round: the last question of the set, or a wrong one in Survival. */
export function endsRound(game: RevisionGameType, right: boolean, position: number, total: number): boolean {
  return position >= total - 1 || (game === GAME_TYPES.SURVIVAL && !right);
}

/** The pause before the next step. */
export function pauseAfter(right: boolean, ends: boolean): number {
  if (ends) return PAUSE_END_MS;
  return right ? PAUSE_RIGHT_MS : PAUSE_WRONG_MS;
}

/** "1:00" down to "0:00", the seconds rounded up. */
export function clockText(leftMs: number): string {
  const seconds = Math.max(0, Math.ceil(leftMs / 1000));
  return `${String(Math.floor(seconds / 60))}:${String(seconds % 60).padStart(2, '0')}`;
}

export const clockLabel = (leftMs: number) => `${String(Math.max(0, Math.ceil(leftMs / 1000)))} seconds left`;

/** The bar's filled share of the minute, from 0 to 1. */
export const clockShare = (leftMs: number) => Math.min(1, Math.max(0, leftMs / ROUND_MS));

export interface RoundTally {
  right: number;
  answered: number;
}

export interface RoundResult extends RoundTally {
  newBest: boolean;
  /** The best to beat when the round started. */
  bestBefore: number;
}

/** The best to beat at the start: the screen's, or the previous round's when it beat that. */
export function bestAtStart(best: number, previous: RoundResult | null): number {
  return previous?.newBest ? Math.max(best, previous.right) : best;
}

export function roundResult(tally: RoundTally, bestBefore: number): RoundResult {
  return { ...tally, newBest: tally.right > bestBefore, bestBefore };
}

/** Whether a result counts as good: answered something, and at least 60 % of it right. */
export const isGood = ({ right, answered }: RoundTally) => answered > 0 && right / answered >= 0.6;

export interface ResultTexts {
  eyebrow: string;
  headline: string;
  detail: string;
  newBest: boolean;
  previousBest: number;
  good: boolean;
  practiseLabel: string;
}

export function resultTexts(game: RevisionGameType, subjectName: string, result: RoundResult): ResultTexts {
  const { right, answered } = result;
  const survival = game === GAME_TYPES.SURVIVAL;
  let detail = `in 60 seconds, ${String(answered)} answered`;
  if (survival) {
    detail = answered > right ? `Question ${String(answered)} was the one that got away.` : `You answered all ${String(answered)}. Nothing got past you.`;
  }
  return {
    eyebrow: `${REVISION_GAMES[game].title.toUpperCase()} · ${subjectName.toUpperCase()}`,
    headline: survival ? `Streak of ${String(right)}` : `${String(right)} right`,
    detail,
    newBest: result.newBest,
    previousBest: result.bestBefore,
    good: isGood(result),
    practiseLabel: `Practise ${subjectName} properly`,
  };
}

/** What the backend is told of a round; null for a round with no answer, which is not recorded. */
export function recordedRound(game: RevisionGameType, result: RoundResult) {
  if (result.answered === 0) return null;
  return {
    gameType: game,
    score: result.right,
    totalQuestions: result.answered,
    won: result.newBest,
    ...(game === GAME_TYPES.BEAT_THE_CLOCK ? { durationSeconds: BEAT_THE_CLOCK_SECONDS } : {}),
  };
}

/** Survival's line under the bar: the streak to beat, then the question's number. */
export function survivalLine(best: number, right: number, position: number): string {
  const streak = best > 0 ? `Best streak ${String(Math.max(best, right))}` : 'Your first streak';
  return `${streak}  ·  Question ${String(position + 1)}`;
}

/** The line after a wrong answer. */
export function answerLine(game: RevisionGameType, right: number): string {
  return `The answer is ${letterAt(right)}.${game === GAME_TYPES.SURVIVAL ? ' That ends the streak.' : ''}`;
}
