// The guess round's score keeping, apart from its timers: what one answer changes, and the result
// a finished round hands back.
import { type GuessQuestion, type GuessResult, pointsFor, SECONDS_PER_QUESTION } from './guessRules';

export type GuessAnswer = number | 'timeout';

export interface RoundTally {
  total: number;
  streak: number;
  bestStreak: number;
  correct: number;
  /** Right or not, per answered question, for the progress segments. */
  outcomes: boolean[];
  missed: GuessQuestion[];
  /** Seconds each answer took, with fractions; time-outs too. */
  times: number[];
}

export const EMPTY_TALLY: RoundTally = { total: 0, streak: 0, bestStreak: 0, correct: 0, outcomes: [], missed: [], times: [] };

export interface Scored {
  tally: RoundTally;
  /** Points and multiplier of a right answer; null for a wrong one or a time-out. */
  gain: { points: number; multiplier: number } | null;
  /** The banner a right answer earns at exactly 3, 5 or 10 in a row. */
  milestone: string | null;
}

const MILESTONES: Readonly<Record<number, string>> = {
  3: 'On fire! Points ×1.5',
  5: 'Unstoppable! Points ×2',
  10: 'Perfect round!',
};

/** One answer to a question, `seconds` after it was shown. */
export function scoreAnswer(tally: RoundTally, question: GuessQuestion, answer: GuessAnswer, seconds: number): Scored {
  const right = answer === question.answer;
  const times = [...tally.times, seconds];
  const outcomes = [...tally.outcomes, right];
  if (!right) {
    return { tally: { ...tally, streak: 0, times, outcomes, missed: [...tally.missed, question] }, gain: null, milestone: null };
  }
  const streak = tally.streak + 1;
  const gain = pointsFor({ secondsLeft: SECONDS_PER_QUESTION - seconds, streak });
  return {
    tally: {
      ...tally,
      total: tally.total + gain.points,
      streak,
      bestStreak: Math.max(tally.bestStreak, streak),
      correct: tally.correct + 1,
      times,
      outcomes,
    },
    gain,
    milestone: MILESTONES[streak] ?? null,
  };
}

/** The finished round: `seconds` is the time since the round screen opened. */
export function roundResult(tally: RoundTally, questionCount: number, seconds: number): GuessResult {
  return {
    score: tally.total,
    correct: tally.correct,
    total: questionCount,
    bestStreak: tally.bestStreak,
    missed: tally.missed,
    fastest: tally.times.length > 0 ? Math.min(...tally.times) : null,
    seconds: Math.round(seconds),
  };
}

/** The streak badge's text from two in a row: "🔥 5 in a row · ×2". */
export function streakText(streak: number): string | null {
  if (streak < 2) return null;
  const bonus = streak >= 5 ? ' · ×2' : streak >= 3 ? ' · ×1.5' : '';
  return `🔥 ${String(streak)} in a row${bonus}`;
}

/** The timer's colour: red from 3 seconds left, amber from 6, else the game's accent. */
export function timerColor(secondsLeft: number, accent: string): string {
  return secondsLeft <= 3 ? '#DC2626' : secondsLeft <= 6 ? '#F59E0B' : accent;
}

/** The reveal's verdict line. */
export function verdictText(answer: GuessAnswer, rightName: string, gain: Scored['gain']): string {
  if (gain) return `Correct! +${String(gain.points)}${gain.multiplier > 1 ? ` (×${String(gain.multiplier)})` : ''}`;
  return answer === 'timeout' ? `Time's up! It's ${rightName}.` : `Not quite. It's ${rightName}.`;
}
