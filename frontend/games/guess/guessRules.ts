// The guess games' pure rules: the choice lists of the set-up, the two round builders, and the
// points and stars. Rounds are built on the device from the built-in tables; nothing here keeps state.
import type { IconName } from '../../shell/widgets/Icon';
import { shuffled } from '../../shell/shuffle';
import { CARS, type CarRecord } from '../data/cars';
import { COUNTRIES, type CountryRecord } from '../data/countries';

export { CARS, COUNTRIES };
export type { CarRecord, CountryRecord };

export const ROUND_SIZE = 10;
export const SECONDS_PER_QUESTION = 15;

export type RandomSource = () => number;

/** A shuffled copy of the list; the list itself is left as it is. */
export function shuffle<T>(list: readonly T[], random: RandomSource = Math.random): T[] {
  return shuffled(list, random);
}

export type GuessLevel = 'easy' | 'medium' | 'hard';
export const GUESS_LEVELS: readonly GuessLevel[] = ['easy', 'medium', 'hard'];

/** The highest tier a level asks about; an unknown level counts as easy. */
export function levelTier(level: unknown): 1 | 2 | 3 {
  return level === 'hard' ? 3 : level === 'medium' ? 2 : 1;
}

export type CountryClueKey = 'flag' | 'shape' | 'capital' | 'mix';
export type GuessClue = 'flag' | 'shape' | 'capital' | 'car';

export const COUNTRY_CLUES: readonly { key: CountryClueKey; label: string; icon: IconName }[] = [
  { key: 'flag', label: 'Flags', icon: 'flag-outline' },
  { key: 'shape', label: 'Map shapes', icon: 'map-outline' },
  { key: 'capital', label: 'Capitals', icon: 'business-outline' },
  { key: 'mix', label: 'Mix it up', icon: 'shuffle-outline' },
];

export const COUNTRY_REGIONS = ['World', 'Africa', 'Europe', 'Asia', 'Americas', 'Oceania'] as const;
export type CountryRegionChoice = (typeof COUNTRY_REGIONS)[number];

export type CarGroupKey = 'all' | 'everyday' | 'suv' | 'fast';
export type CarType = CarRecord['type'];

export const CAR_GROUPS: readonly { key: CarGroupKey; label: string; icon: IconName; types: readonly CarType[] | null }[] = [
  { key: 'all', label: 'All cars', icon: 'car-sport-outline', types: null },
  { key: 'everyday', label: 'Everyday', icon: 'car-outline', types: ['sedan', 'hatch', 'van', 'classic'] },
  { key: 'suv', label: 'SUVs & pickups', icon: 'bus-outline', types: ['suv', 'pickup'] },
  { key: 'fast', label: 'Supercars', icon: 'speedometer-outline', types: ['super', 'sports'] },
];

export const PROMPTS: Record<GuessClue, string> = {
  flag: 'Which country flies this flag?',
  shape: 'Which country has this shape?',
  capital: 'Which country has this capital city?',
  car: 'Which car is this?',
};

interface QuestionBase {
  id: string;
  /** The names offered, in random order; `answer` is the asked item's position among them. */
  options: string[];
  answer: number;
  prompt: string;
}

export interface CountryQuestion extends QuestionBase {
  clue: 'flag' | 'shape' | 'capital';
  item: CountryRecord;
}

export interface CarQuestion extends QuestionBase {
  clue: 'car';
  item: CarRecord;
}

export type GuessQuestion = CountryQuestion | CarQuestion;

export interface GuessResult {
  score: number;
  correct: number;
  total: number;
  bestStreak: number;
  /** Questions answered wrongly or not in time, in round order. */
  missed: GuessQuestion[];
  /** The shortest answer time in seconds, time-outs included; null when nothing was answered. */
  fastest: number | null;
  seconds: number;
}

interface Named {
  name: string;
}

/**
 * The item's name and up to three wrong names, shuffled: two that resemble the item and one that
 * does not, topped up from whichever is left when either side runs short.
 */
export function withDistractors<T extends Named>(
  item: T,
  pool: readonly T[],
  similar: (item: T, other: T) => boolean,
  random: RandomSource = Math.random,
): { options: string[]; answer: number } {
  const candidates = pool.filter((entry) => entry.name !== item.name);
  const near = shuffle(
    candidates.filter((entry) => similar(item, entry)),
    random,
  );
  const far = shuffle(
    candidates.filter((entry) => !similar(item, entry)),
    random,
  );
  const picked = [...near.slice(0, 2), ...far.slice(0, 1)];
  const spare = [...near.slice(2), ...far.slice(1)];
  while (picked.length < 3 && spare.length > 0) picked.push(spare.shift() as T);
  const options = shuffle([item.name, ...picked.map((entry) => entry.name)], random);
  return { options, answer: options.indexOf(item.name) };
}

const similarCountry = (a: CountryRecord, b: CountryRecord) => a.subregion === b.subregion || a.region === b.region;
const similarCar = (a: CarRecord, b: CarRecord) => a.type === b.type || a.make === b.make;

const SINGLE_CLUES = ['flag', 'shape', 'capital'] as const;
const hasShape = (country: CountryRecord) => Boolean(country.shape);

export interface CountryRoundChoice {
  clue?: unknown;
  region?: unknown;
  level?: unknown;
}

/** Ten country questions for the chosen clue, region and level. */
export function buildCountryRound(
  { clue = 'flag', region = 'World', level = 'easy' }: CountryRoundChoice = {},
  random: RandomSource = Math.random,
  countries: readonly CountryRecord[] = COUNTRIES,
): { questions: CountryQuestion[] } {
  const inRegion = countries.filter((country) => region === 'World' || country.region === region);
  const eligible = (tier: number) => inRegion.filter((country) => country.tier <= tier && (clue !== 'shape' || hasShape(country)));
  let tier = levelTier(level);
  let candidates = eligible(tier);
  while (candidates.length < ROUND_SIZE && tier < 3) {
    tier += 1;
    candidates = eligible(tier);
  }
  const pool = countries.filter((country) => country.tier <= tier);

  // A region with fewer countries than a round repeats them, each pass in a new order.
  const order: CountryRecord[] = [];
  while (candidates.length > 0 && order.length < ROUND_SIZE) order.push(...shuffle(candidates, random));

  const asked = new Map<string, number>();
  const questions = order.slice(0, ROUND_SIZE).map((country, position): CountryQuestion => {
    let shown: CountryQuestion['clue'] = clue === 'mix' ? (SINGLE_CLUES[position % 3] ?? 'flag') : clue === 'shape' || clue === 'capital' ? clue : 'flag';
    const repeat = asked.get(country.code) ?? 0;
    asked.set(country.code, repeat + 1);
    if (repeat > 0) {
      // A country asked again is asked another way, when it has one.
      const others = SINGLE_CLUES.filter((other) => other !== shown && (other !== 'shape' || hasShape(country)));
      shown = others[(repeat - 1) % 2] ?? shown;
    }
    if (shown === 'shape' && !hasShape(country)) shown = 'flag';
    return {
      id: `${shown}-${country.code}-${String(position)}`,
      clue: shown,
      item: country,
      prompt: PROMPTS[shown],
      ...withDistractors(country, pool, similarCountry, random),
    };
  });
  return { questions: clue === 'mix' ? shuffle(questions, random) : questions };
}

export interface CarRoundChoice {
  group?: unknown;
  level?: unknown;
}

/** The car types of a group; every type for "all" or a group that is not offered. */
export function groupTypes(group: unknown): readonly CarType[] | null {
  return CAR_GROUPS.find((entry) => entry.key === group)?.types ?? null;
}

/** Up to ten car questions for the chosen group and level; cars never repeat. */
export function buildCarRound(
  { group = 'all', level = 'easy' }: CarRoundChoice = {},
  random: RandomSource = Math.random,
  cars: readonly CarRecord[] = CARS,
): { questions: CarQuestion[] } {
  const types = groupTypes(group);
  const inGroup = (car: CarRecord) => types === null || types.includes(car.type);
  const eligible = (tier: number) => cars.filter((car) => inGroup(car) && car.tier <= tier);
  let tier = levelTier(level);
  let candidates = eligible(tier);
  while (candidates.length < ROUND_SIZE && tier < 3) {
    tier += 1;
    candidates = eligible(tier);
  }
  const poolTier = Math.max(tier, 2);
  const pool = cars.filter((car) => car.tier <= poolTier || inGroup(car));
  const questions = shuffle(candidates, random)
    .slice(0, ROUND_SIZE)
    .map(
      (car): CarQuestion => ({
        id: `car-${car.id}`,
        clue: 'car',
        item: car,
        prompt: PROMPTS.car,
        ...withDistractors(car, pool, similarCar, random),
      }),
    );
  return { questions };
}

const roundHalfUp = (value: number) => Math.floor(value + 0.5);

/** Points for a right answer: 100, up to 50 more for speed, times the streak's multiplier, to the nearest 5. */
export function pointsFor({ secondsLeft, streak }: { secondsLeft: number; streak: number }): { points: number; multiplier: number } {
  // A clock set back during the question can leave more than its time; speed earns 50 at most.
  const left = Math.min(SECONDS_PER_QUESTION, Math.max(0, secondsLeft));
  const bonus = roundHalfUp((50 * left) / SECONDS_PER_QUESTION);
  const multiplier = streakMultiplier(streak);
  return { points: 5 * roundHalfUp(((100 + bonus) * multiplier) / 5), multiplier };
}

/** 2 from five right in a row, 1.5 from three, else 1. */
export function streakMultiplier(streak: number): number {
  return streak >= 5 ? 2 : streak >= 3 ? 1.5 : 1;
}

/** Stars for a round's right answers: 9 or more 3, 7 or more 2, 5 or more 1. */
export function starsFor(correct: number): 0 | 1 | 2 | 3 {
  return correct >= 9 ? 3 : correct >= 7 ? 2 : correct >= 5 ? 1 : 0;
}
