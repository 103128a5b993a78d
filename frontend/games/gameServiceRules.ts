// How the games' backend replies are read and how a Brain Ladder set is picked.
import { type JsonRecord, isRecord, nonEmptyText, parseJson } from '../shell/json';
import { shuffled } from '../shell/shuffle';
import type { GameResult } from './gameTypes';

/** A bank question for Beat the Clock and Survival, as far as the games read it. */
export interface GameBankQuestion extends JsonRecord {
  id: unknown;
  question: string;
  options: readonly unknown[];
  /** The right option's letter, "a" for the first, in either case. */
  correctOption: string;
}

export type Difficulty = 'easy' | 'medium' | 'hard';

/** A Brain Ladder question: trimmed option texts, the answer one of them; other fields as sent. */
export interface LadderQuestion extends JsonRecord {
  id: unknown;
  question: string;
  options: string[];
  answer: string;
  difficulty?: unknown;
}

/** The option a letter names ("a" the first, either case), or -1 when it names none. */
export function optionIndex(letter: string): number {
  const lower = letter.trim().toLowerCase();
  return /^[a-z]$/.test(lower) ? lower.charCodeAt(0) - 97 : -1;
}

/**
 * The usable questions of a bank reply, in the order received: a question text, two options or
 * more, and a `correctOption` that names one of them (a letter past the last option would make
 * every answer wrong, so such a question is left out).
 */
export function bankQuestions(reply: unknown): GameBankQuestion[] {
  const list = isRecord(reply) && Array.isArray(reply.questions) ? (reply.questions as unknown[]) : [];
  return list.filter((entry): entry is GameBankQuestion => {
    if (!isRecord(entry) || !nonEmptyText(entry.question) || !Array.isArray(entry.options) || entry.options.length < 2) return false;
    const letter = nonEmptyText(entry.correctOption);
    if (letter === undefined) return false;
    const at = optionIndex(letter);
    return at >= 0 && at < entry.options.length;
  });
}

/** A value as option text: texts and numbers (kept as their digits), else empty. */
function asText(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

function optionTexts(options: unknown): string[] {
  const list = typeof options === 'string' ? parseJson(options) : options;
  if (!Array.isArray(list)) return [];
  return (list as unknown[]).map((option) => asText(isRecord(option) ? option.text : option)).filter((text) => text !== '');
}

/** The usable entries of a Brain Ladder reply (a list, or a record whose `questions` is one), with `answer` trimmed. */
export function ladderQuestions(reply: unknown): LadderQuestion[] {
  const list: unknown = Array.isArray(reply) ? reply : isRecord(reply) ? reply.questions : undefined;
  if (!Array.isArray(list)) return [];
  const kept: LadderQuestion[] = [];
  for (const entry of list as unknown[]) {
    if (!isRecord(entry) || !nonEmptyText(entry.question)) continue;
    const options = optionTexts(entry.options);
    const answer = asText(entry.answer);
    if (options.length < 2 || answer === '' || !options.includes(answer)) continue;
    kept.push({ ...entry, id: entry.id, question: entry.question as string, options, answer });
  }
  return kept;
}

/** A question's difficulty; a missing or unknown one counts as medium. */
export function difficultyOf(question: Pick<LadderQuestion, 'difficulty'>): Difficulty {
  const { difficulty } = question;
  return difficulty === 'easy' || difficulty === 'hard' ? difficulty : 'medium';
}

const RANK: Readonly<Record<Difficulty, number>> = { easy: 0, medium: 1, hard: 2 };

/**
 * At most `count` questions, easiest first: about 40 % easy, 30 % medium and the rest hard, a short
 * bucket made up at random from what the others have left.
 */
export function ladderRound(questions: readonly LadderQuestion[], count: number, random: () => number = Math.random): LadderQuestion[] {
  const n = Math.max(0, Math.floor(count));
  const buckets: Record<Difficulty, LadderQuestion[]> = { easy: [], medium: [], hard: [] };
  for (const question of shuffled(questions, random)) buckets[difficultyOf(question)].push(question);
  const quotas: [Difficulty, number][] = [['easy', Math.ceil(0.4 * n)], ['medium', Math.ceil(0.3 * n)], ['hard', n]];
  const taken: LadderQuestion[] = [];
  for (const [difficulty, quota] of quotas) {
    const take = Math.max(0, Math.min(quota, n - taken.length));
    taken.push(...buckets[difficulty].splice(0, take));
  }
  const pool = shuffled([...buckets.easy, ...buckets.medium, ...buckets.hard], random);
  taken.push(...pool.slice(0, Math.max(0, n - taken.length)));
  // A stable sort keeps the dealt order within each difficulty.
  return taken.sort((a, b) => RANK[difficultyOf(a)] - RANK[difficultyOf(b)]);
}

/**
 * The body of POST /games/results: the duration only when there is one, and the result's own id,
 * the same on every send, so the backend counts a result whose reply was lost once.
 */
export function resultBody(result: GameResult, clientResultId: string): JsonRecord {
  const body: JsonRecord = { gameType: result.gameType, score: result.score, totalQuestions: result.totalQuestions, won: result.won };
  if (typeof result.durationSeconds === 'number' && Number.isFinite(result.durationSeconds) && result.durationSeconds !== 0) {
    body.durationSeconds = result.durationSeconds;
  }
  body.clientResultId = clientResultId;
  return body;
}

/** A result's id: its time, the device's count of results, and a random tail (letters, digits and "-"). */
export function resultId(nowMs: number, sequence: number, random: () => number): string {
  const tail = Math.floor(random() * 36 ** 6).toString(36).padStart(6, '0');
  return `${String(nowMs)}-${String(sequence)}-${tail}`;
}

/** A kept body as sent: one kept before results had ids takes its queue id, so its resends match too. */
export function withResultId(body: JsonRecord, keptId: string): JsonRecord {
  return typeof body.clientResultId === 'string' ? body : { ...body, clientResultId: keptId };
}
