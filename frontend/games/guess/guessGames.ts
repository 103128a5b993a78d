// The two guess games, their set-up choices and the rules the set-up and results screens apply.
import { isRecord, parseJson } from '../../shell/json';
import { GAME_TYPES } from '../gameTypes';
import {
  CAR_GROUPS,
  CARS,
  type CarGroupKey,
  COUNTRIES,
  COUNTRY_CLUES,
  COUNTRY_REGIONS,
  type CountryClueKey,
  type CountryRegionChoice,
  GUESS_LEVELS,
  type GuessLevel,
  type GuessResult,
  starsFor,
} from './guessRules';

export type GuessGameKey = 'country' | 'car';

export interface GuessAccent {
  strong: string;
  soft: string;
  /**
   * Small text on the soft colour: a deep shade of the accent that reads on it at 4.5:1 or more.
   * The soft colour is the same in both themes, so this is too.
   */
  ink: string;
  /** The gradient's two ends, first to last. */
  gradient: readonly [string, string];
}

export interface GuessGameInfo {
  key: GuessGameKey;
  type: typeof GAME_TYPES.COUNTRY | typeof GAME_TYPES.CAR;
  title: string;
  blurb: string;
  accent: GuessAccent;
  /** The count line: how many countries or cars the game asks about. */
  count: string;
}

export const GUESS_GAMES: Record<GuessGameKey, GuessGameInfo> = {
  country: {
    key: 'country',
    type: GAME_TYPES.COUNTRY,
    title: 'Guess the Country',
    blurb: 'Flags, map shapes and capital cities from every corner of the world.',
    accent: { strong: '#0284C7', soft: '#E0F2FE', ink: '#075985', gradient: ['#0EA5E9', '#2563EB'] },
    count: `${String(COUNTRIES.length)} countries`,
  },
  car: {
    key: 'car',
    type: GAME_TYPES.CAR,
    title: 'Guess the Car',
    blurb: 'From the Camry on your street to the Bugatti on your poster.',
    accent: { strong: '#EA580C', soft: '#FFEDD5', ink: '#9A3412', gradient: ['#F97316', '#DC2626'] },
    count: `${String(CARS.length)} cars`,
  },
};

/** The accent's gradient drawn from the top left to the bottom right. */
export function accentGradient(accent: GuessAccent): string {
  return `linear-gradient(135deg, ${accent.gradient[0]}, ${accent.gradient[1]})`;
}

/**
 * Whether the game can be played in this build. The car game needs a photo of every car it may
 * ask about; a build that ships without the photos offers it as not available.
 */
export function isGuessGameAvailable(key: GuessGameKey, cars: readonly { image?: unknown }[] = CARS): boolean {
  return key === 'country' || (cars.length > 0 && cars.every((car) => Boolean(car.image)));
}

export const LEVEL_CHOICES: readonly { key: GuessLevel; label: string; note: Record<GuessGameKey, string> }[] = [
  { key: 'easy', label: 'Easy', note: { country: 'Countries everyone knows', car: 'Cars on our roads' } },
  { key: 'medium', label: 'Medium', note: { country: 'Most of the world', car: 'Plus the famous ones' } },
  { key: 'hard', label: 'Hard', note: { country: 'All 197. Good luck', car: 'For car lovers' } },
];

export interface CountrySettings {
  clue: CountryClueKey;
  region: CountryRegionChoice;
  level: GuessLevel;
}

export interface CarSettings {
  group: CarGroupKey;
  level: GuessLevel;
}

export interface GuessSettingsOf {
  country: CountrySettings;
  car: CarSettings;
}

export type GuessSettings = CountrySettings | CarSettings;

export const DEFAULT_SETTINGS: GuessSettingsOf = {
  country: { clue: 'flag', region: 'World', level: 'easy' },
  car: { group: 'all', level: 'easy' },
};

export function settingsKey(game: GuessGameKey): string {
  return `guess.${game}.settings`;
}

const ALLOWED: { [Game in GuessGameKey]: { [Field in keyof GuessSettingsOf[Game]]: readonly unknown[] } } = {
  country: { clue: COUNTRY_CLUES.map((clue) => clue.key), region: COUNTRY_REGIONS, level: GUESS_LEVELS },
  car: { group: CAR_GROUPS.map((group) => group.key), level: GUESS_LEVELS },
};

/**
 * The stored fields worth keeping: each field is checked on its own against the choices the set-up
 * offers, so an old or damaged value drops out (and leaves the current choice) instead of building
 * an empty round. Unreadable text keeps nothing.
 */
export function storedSettings<Game extends GuessGameKey>(game: Game, text: string | null): Partial<GuessSettingsOf[Game]> {
  const parsed = text === null ? null : parseJson(text);
  if (!isRecord(parsed)) return {};
  const allowed: Record<string, readonly unknown[]> = ALLOWED[game];
  const kept: Record<string, unknown> = {};
  for (const [field, choices] of Object.entries(allowed)) {
    if (choices.includes(parsed[field])) kept[field] = parsed[field];
  }
  return kept as Partial<GuessSettingsOf[Game]>;
}

/** The score a new round has to beat: the game's best, the round just played, or the best so far. */
export function nextBestToBeat(best: number, lastScore: number | null, bestSoFar: number): number {
  return Math.max(best, lastScore ?? 0, bestSoFar);
}

/** Whether a finished round beats the best: a round of no points never does. */
export function isNewBest(score: number, previousBest: number): boolean {
  return score > 0 && score > previousBest;
}

/** What a finished round reports to the backend. */
export function resultRecord(game: GuessGameKey, result: GuessResult) {
  return {
    gameType: GUESS_GAMES[game].type,
    score: result.score,
    totalQuestions: result.total,
    won: starsFor(result.correct) >= 2,
    durationSeconds: result.seconds,
  };
}

export const STAR_LINES = [
  'Every expert started here. Go again!',
  'Getting warmer. One more round?',
  'Nice one! You know your stuff.',
  'Brilliant! That was close to perfect.',
] as const;

/** The fastest answer as "3.2s", or a dash when nothing was answered. */
export function fastestText(fastest: number | null): string {
  return fastest === null ? '–' : `${fastest.toFixed(1)}s`;
}

/** A photo credit line: author and licence, and what was changed when it was more than the usual crop. */
export function creditLine(credit: { author: string; license: string; changes: string }): string {
  const base = `${credit.author} · ${credit.license}`;
  return credit.changes === 'Cropped and resized' ? base : `${base} · ${credit.changes}`;
}
