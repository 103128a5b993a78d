// Brain Ladder's rules that need no screen: the help, the tiles and what the result card says.
import { shuffled } from '../../shell/shuffle';
import { plural } from '../../shell/words';
import type { AnswerTileState } from '../../shell/widgets/AnswerTile';

export const LADDER_QUESTIONS = 10;
export const PAUSE_RIGHT_MS = 650;
export const PAUSE_WRONG_MS = 1500;

/** How many wrong options "Remove 2" takes away: all but one, so the right option and one wrong one stay. */
export const removableCount = (optionCount: number) => Math.max(0, optionCount - 2);

/** Whether the help does anything on a question: with two options there is nothing to take away. */
export const helpOffered = (optionCount: number) => removableCount(optionCount) > 0;

/** The positions "Remove 2" takes away: wrong options picked at random, all but one of them. */
export function removedPositions(options: readonly string[], answer: string, random: () => number = Math.random): number[] {
  const wrong = options.flatMap((text, at) => (text === answer ? [] : [at]));
  return shuffled(wrong, random).slice(0, removableCount(options.length));
}

/** The tiles: before a choice the taken-away ones faded; after it the answer right, a wrong choice wrong, the rest faded. */
export function ladderTileStates(options: readonly string[], answer: string, chosen: number | null, removed: readonly number[]): AnswerTileState[] {
  return options.map((text, at) => {
    if (chosen === null) return removed.includes(at) ? 'faded' : 'idle';
    if (text === answer) return 'right';
    return at === chosen ? 'wrong' : 'faded';
  });
}

export interface LadderResult {
  rungs: number;
  won: boolean;
  /** The number of questions in the set. */
  total: number;
  /** The student's wins with this round's counted, for the card. */
  wins: number;
}

export const isGoodClimb = ({ rungs, won, total }: LadderResult) => won || rungs >= 0.6 * total;

export function ladderTexts(result: LadderResult) {
  const { rungs, won, total, wins } = result;
  let detail = `You climbed ${plural(rungs, 'rung')} before one got away.`;
  if (won) detail = `All ${String(total)} right. That is ${plural(wins, 'win')} now.`;
  else if (rungs === 0) detail = 'The first one got you. Have another go.';
  return {
    eyebrow: 'BRAIN LADDER',
    headline: won ? 'You won it all' : `${String(rungs)} of ${String(total)}`,
    detail,
    newBest: false,
    good: isGoodClimb(result),
  };
}

export function recordedClimb(result: LadderResult) {
  return { gameType: 'millionaire', score: result.rungs, totalQuestions: result.total, won: result.won };
}
