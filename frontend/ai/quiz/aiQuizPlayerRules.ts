// The AI quiz player's rules: the reaction bands of a score, tile states, progress, the report's
// text and the round's steps, kept pure so the screen only draws them.
import { shuffled } from '../../offline/offlineQuizRules';
import type { AnswerTileState } from '../../shell/widgets/AnswerTile';
import { plural } from '../../shell/words';
import { type AiQuizQuestion, type AiQuizRecord, OPTION_LETTERS } from './aiQuizRecord';

export interface ReactionBand {
  min: number;
  mood: 'celebrating' | 'happy' | 'encouraging';
  gesture: 'cheer' | 'encourage' | null;
  title: string;
  /** Follows "{right} of {total}". */
  rest: string;
}

export const REACTION_BANDS: readonly ReactionBand[] = [
  { min: 85, mood: 'celebrating', gesture: 'cheer', title: 'That was excellent.', rest: '. You have this one.' },
  { min: 70, mood: 'happy', gesture: 'cheer', title: 'Strong round.', rest: '. A few to tighten and this is solid.' },
  { min: 50, mood: 'happy', gesture: 'encourage', title: 'Halfway there.', rest: '. The rest is practice, not ability.' },
  { min: 30, mood: 'encouraging', gesture: 'encourage', title: 'Now we know where to work.', rest: '. Every one you missed is a mark you can still take back.' },
  {
    min: 0,
    mood: 'encouraging',
    gesture: null,
    title: 'This one was hard.',
    rest: ". That is worth knowing now rather than in April — let's go through what went wrong.",
  },
];

/** The first band whose minimum the percent reaches; below every one, the last. */
export function bandForScore(percent: number): ReactionBand {
  return REACTION_BANDS.find((band) => band.min <= percent) ?? (REACTION_BANDS.at(-1) as ReactionBand);
}

/** Right × 100 ÷ total, to the nearest whole number with halves up; 0 without questions. */
export function scorePercent(correct: number, total: number): number {
  return total > 0 ? Math.floor((correct * 100) / total + 0.5) : 0;
}

export const PLAYER_TEXTS = {
  loadingTitle: 'Your quiz',
  openFailed: 'This quiz could not be opened. Go back and try again.',
  nothingToPlay: 'This quiz has no questions to play. Go back and make another.',
  right: 'Right!',
  next: 'Next question',
  seeScore: 'See my score',
  aiNote: 'Vale wrote these questions from your page. If one looks wrong, check your notes.',
  retry: 'Try again, new order',
  makeAnother: 'Make another from a page',
  done: 'Done',
  guestPitch: 'Create a free account to save your scores, practise full papers and sit timed mock exams.',
  signUp: 'Create a free account',
  guestRetry: 'Try these again',
  otherSubject: 'Try another subject',
} as const;

export const optionLetter = (index: number): string => OPTION_LETTERS[index] ?? String(index + 1);

/** A tile's look: all idle before the pick; then the right one right, a wrong pick wrong, the rest faded. */
export function tileState(index: number, answer: number, picked: number | null): AnswerTileState {
  if (picked === null) return 'idle';
  if (index === answer) return 'right';
  return index === picked ? 'wrong' : 'faded';
}

/** How full the progress bar is: the questions behind, and the current one once answered. */
export function progressShare(position: number, answered: boolean, total: number): number {
  return total > 0 ? Math.min(1, (position + (answered ? 1 : 0)) / total) : 0;
}

export const verdictText = (question: AiQuizQuestion, picked: number): string =>
  picked === question.answer ? PLAYER_TEXTS.right : `It's ${optionLetter(question.answer)}.`;

/**
 * Why a quiz has fewer questions than the student asked for, in their words; null when it has
 * as many (or none to play, or nobody said how many were asked for).
 */
export function shortfallNote(quiz: AiQuizRecord): string | null {
  const made = quiz.questions.length;
  const asked = quiz.requestedCount;
  if (asked === undefined || made === 0 || made >= asked) return null;
  return `Your notes gave enough for ${plural(made, 'question')}, not ${String(asked)}. Add more of your notes to get more questions.`;
}

export function guestNote(question: AiQuizQuestion): string {
  return `Past question${question.year ? ` · ${question.year}` : ''}. You're practising as a guest: your score is not saved.`;
}

/** What a report of a question carries: the question, then one line per option. */
export function reportContent(question: AiQuizQuestion): string {
  return [question.question, ...question.options.map((option, index) => `${optionLetter(index)}. ${option}`)].join('\n');
}

export interface Round {
  order: number[];
  position: number;
  picked: number | null;
  score: number;
  finished: boolean;
}

export function firstRound(quiz: AiQuizRecord): Round {
  return { order: quiz.questions.map((_question, index) => index), position: 0, picked: null, score: 0, finished: false };
}

export function currentQuestion(quiz: AiQuizRecord, round: Round): AiQuizQuestion | null {
  const index = round.order[round.position];
  return index === undefined ? null : (quiz.questions[index] ?? null);
}

/** The first pick of a question counts; any later tap changes nothing. */
export function pick(quiz: AiQuizRecord, round: Round, option: number): Round {
  const question = currentQuestion(quiz, round);
  if (!question || round.picked !== null || round.finished) return round;
  return { ...round, picked: option, score: round.score + (option === question.answer ? 1 : 0) };
}

export function nextQuestion(round: Round): Round {
  if (round.picked === null || round.position >= round.order.length - 1) return round;
  return { ...round, position: round.position + 1, picked: null };
}

/** The same questions in a new order (Fisher–Yates), from the first, with nothing scored. */
export function retryRound(round: Round, random: () => number): Round {
  return { order: shuffled(round.order, random), position: 0, picked: null, score: 0, finished: false };
}
