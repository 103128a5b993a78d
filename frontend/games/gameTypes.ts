// The five games, their ids and titles, and the statistics the backend keeps for each.
import { isRecord, numberOrZero } from '../shell/json';

export const GAME_TYPES = {
  MILLIONAIRE: 'millionaire',
  COUNTRY: 'country-guess',
  CAR: 'car-guess',
  BEAT_THE_CLOCK: 'beat-the-clock',
  SURVIVAL: 'survival',
} as const;

export type GameType = (typeof GAME_TYPES)[keyof typeof GAME_TYPES];

const TITLES: Readonly<Record<GameType, string>> = {
  millionaire: 'Brain Ladder',
  'country-guess': 'Guess the Country',
  'car-guess': 'Guess the Car',
  'beat-the-clock': 'Beat the Clock',
  survival: 'Survival',
};

const IDS = Object.values(GAME_TYPES);

export function isGameType(id: string): id is GameType {
  return (IDS as readonly string[]).includes(id);
}

/** The title a round's activity event carries; an id outside the table stands for itself. */
export function gameTitle(id: string): string {
  return isGameType(id) ? TITLES[id] : id;
}

export interface GameRecord {
  played: number;
  wins: number;
  bestScore: number;
}

/** Statistics per game id; any further key of the backend's reply (the duel's, say) passes through. */
export type GameStats = { [Id in GameType]: GameRecord } & { readonly [key: string]: unknown };

const ZERO: GameRecord = { played: 0, wins: 0, bestScore: 0 };

export function defaultStats(): GameStats {
  return Object.fromEntries(IDS.map((id) => [id, { ...ZERO }])) as GameStats;
}

const whole = (value: unknown) => Math.max(0, Math.floor(numberOrZero(value)));

function recordFrom(value: unknown): GameRecord {
  const record = isRecord(value) ? value : {};
  return { played: whole(record.played), wins: whole(record.wins), bestScore: whole(record.bestScore) };
}

/** The reply's `games` laid over the defaults: each game's record as a whole, other keys unchanged. */
export function statsFrom(reply: unknown): GameStats {
  const games = isRecord(reply) && isRecord(reply.games) ? reply.games : {};
  const stats: Record<string, unknown> = { ...games, ...defaultStats() };
  for (const id of IDS) if (Object.hasOwn(games, id)) stats[id] = recordFrom(games[id]);
  return stats as GameStats;
}

/**
 * The larger of two readings, field by field: a result counted on this device that the backend
 * has not taken yet (sent later, or still on its way) never makes a count or a best go back.
 * Keys other than the games' come from the newer reading.
 */
export function laterStats(known: GameStats | null, fetched: GameStats): GameStats {
  if (!known) return fetched;
  const merged: Record<string, unknown> = { ...fetched };
  for (const id of IDS) {
    const [a, b] = [known[id], fetched[id]];
    merged[id] = { played: Math.max(a.played, b.played), wins: Math.max(a.wins, b.wins), bestScore: Math.max(a.bestScore, b.bestScore) };
  }
  return merged as GameStats;
}

/** A finished round as the games report it. */
export interface GameResult {
  gameType: string;
  score: number;
  totalQuestions: number;
  won: boolean;
  durationSeconds?: number;
}

/** The statistics with one more round of that game counted: played, a win when won, the best when beaten. */
export function countResult(stats: GameStats | null, result: GameResult): GameStats {
  const base = stats ?? defaultStats();
  if (!isGameType(result.gameType)) return base;
  const record = base[result.gameType];
  return {
    ...base,
    [result.gameType]: {
      played: record.played + 1,
      wins: record.wins + (result.won ? 1 : 0),
      bestScore: Math.max(record.bestScore, whole(result.score)),
    },
  };
}

/** The same statistics with one game's best raised to `score` (never lowered). */
export function withBest(stats: GameStats | null, gameType: GameType, score: number): GameStats {
  const base = stats ?? defaultStats();
  return { ...base, [gameType]: { ...base[gameType], bestScore: Math.max(base[gameType].bestScore, whole(score)) } };
}
