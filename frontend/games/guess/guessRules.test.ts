// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { buildCarRound, buildCountryRound, CARS, COUNTRIES, type CarRecord, type CountryRecord, pointsFor, starsFor, withDistractors } from './guessRules';

/** A repeatable random source, so a failing build can be rerun. */
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let mixed = Math.imul(state ^ (state >>> 15), 1 | state);
    mixed = (mixed + Math.imul(mixed ^ (mixed >>> 7), 61 | mixed)) ^ mixed;
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4294967296;
  };
}

const SEEDS = Array.from({ length: 60 }, (_, at) => at + 1);
const named = (name: string) => {
  const country = COUNTRIES.find((entry) => entry.name === name);
  if (!country) throw new Error(`no country ${name}`);
  return country;
};
const tierOf = new Map(COUNTRIES.map((country) => [country.name, country.tier]));
const carNamed = new Map(CARS.map((car) => [car.name, car]));

/** Every question offers its item once, among distinct names, at `answer`. */
function expectWellFormed(question: { options: string[]; answer: number; item: { name: string } }) {
  expect(question.options[question.answer]).toBe(question.item.name);
  expect(question.options.filter((name) => name === question.item.name)).toHaveLength(1);
  expect(new Set(question.options).size).toBe(question.options.length);
  expect(question.options).toHaveLength(4);
}

describe('buildCountryRound', () => {
  it.each(['easy', 'medium', 'hard'])('shape in Oceania (%s) raises the level, asks all six outlines and repeats four by flag', (level) => {
    const oceaniaShapes = COUNTRIES.filter((country) => country.region === 'Oceania' && country.shape).map((country) => country.code);
    expect(oceaniaShapes).toHaveLength(6);
    for (const seed of SEEDS.slice(0, 10)) {
      const { questions } = buildCountryRound({ clue: 'shape', region: 'Oceania', level }, seeded(seed));
      expect(questions).toHaveLength(10);
      expect(new Set(questions.map((question) => question.item.code))).toEqual(new Set(oceaniaShapes));
      const seen = new Set<string>();
      const repeats = questions.filter((question) => {
        const again = seen.has(question.item.code);
        seen.add(question.item.code);
        expect(question.clue).toBe(again ? 'flag' : 'shape');
        expect(question.prompt).toBe(again ? 'Which country flies this flag?' : 'Which country has this shape?');
        return again;
      });
      expect(repeats).toHaveLength(4);
      questions.forEach(expectWellFormed);
    }
  });

  it('flag, World, easy: the 77 countries of tier 1, with tier-1 names only', () => {
    const asked = new Set<string>();
    for (const seed of SEEDS) {
      const { questions } = buildCountryRound({ clue: 'flag', region: 'World', level: 'easy' }, seeded(seed));
      expect(questions).toHaveLength(10);
      expect(new Set(questions.map((question) => question.item.code)).size).toBe(10);
      for (const question of questions) {
        asked.add(question.item.code);
        expect(question.clue).toBe('flag');
        expect(question.options.map((name) => tierOf.get(name))).toEqual([1, 1, 1, 1]);
        expectWellFormed(question);
      }
    }
    expect(asked.size).toBe(77);
  });

  it('Oceania at easy takes all 14 of its countries and distractors of any tier', () => {
    const asked = new Set<string>();
    const offered = new Set<number>();
    for (const seed of SEEDS) {
      for (const question of buildCountryRound({ clue: 'capital', region: 'Oceania' }, seeded(seed)).questions) {
        asked.add(question.item.name);
        question.options.forEach((name) => offered.add(tierOf.get(name) ?? 0));
      }
    }
    expect(asked.size).toBe(14);
    expect(offered).toEqual(new Set([1, 2, 3]));
  });

  it('mix asks flag, shape and capital by position before shuffling, a flag where there is no outline', () => {
    const noOutline = ['Malta', 'Monaco', 'Singapore', 'Maldives', 'Bahrain', 'Barbados', 'Andorra', 'Palau', 'Nauru', 'Tonga'].map(named);
    expect(noOutline.every((country) => !country.shape)).toBe(true);
    const expected = ['flag', 'flag', 'capital'];
    for (const [countries, shapeClue] of [
      [noOutline, 'flag'],
      [COUNTRIES, 'shape'],
    ] as [readonly CountryRecord[], string][]) {
      const { questions } = buildCountryRound({ clue: 'mix', region: 'World', level: 'hard' }, seeded(7), countries);
      const positions = questions.map((question) => {
        const [clue, code, position] = question.id.split('-');
        expect(clue).toBe(question.clue);
        expect(code).toBe(question.item.code);
        const at = Number(position);
        const byPosition = at % 3 === 1 ? (question.item.shape ? shapeClue : 'flag') : expected[at % 3];
        expect(question.clue).toBe(byPosition);
        return at;
      });
      expect([...positions].sort((a, b) => a - b)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9]);
    }
  });

  it('a region no country belongs to gives an empty round instead of hanging', () => {
    expect(buildCountryRound({ region: 'Antarctica' }).questions).toEqual([]);
  });
});

describe('buildCarRound', () => {
  it('fast, easy: the level rises to 3, every super and sports car can be asked, with names from every car', () => {
    const fast = CARS.filter((car) => car.type === 'super' || car.type === 'sports');
    expect(fast).toHaveLength(23);
    const asked = new Set<string>();
    const offeredTiers = new Set<number>();
    const offeredOther = new Set<string>();
    for (const seed of SEEDS) {
      const { questions } = buildCarRound({ group: 'fast', level: 'easy' }, seeded(seed));
      expect(questions).toHaveLength(10);
      for (const question of questions) {
        asked.add(question.item.id);
        expect(question.id).toBe(`car-${question.item.id}`);
        expect(question.prompt).toBe('Which car is this?');
        expectWellFormed(question);
        for (const name of question.options) {
          const car = carNamed.get(name) as CarRecord;
          offeredTiers.add(car.tier);
          if (car.type !== 'super' && car.type !== 'sports') offeredOther.add(car.name);
        }
      }
    }
    expect(asked).toEqual(new Set(fast.map((car) => car.id)));
    expect(offeredTiers).toEqual(new Set([1, 2, 3]));
    expect([...offeredOther].some((name) => carNamed.get(name)?.tier === 3)).toBe(true);
  });

  it('suv, easy: the ten SUVs and pickups of tier 1, no raise; names from tiers 1 and 2 or the group', () => {
    const tierOne = CARS.filter((car) => (car.type === 'suv' || car.type === 'pickup') && car.tier === 1).map((car) => car.id);
    expect(tierOne).toHaveLength(10);
    for (const seed of SEEDS.slice(0, 20)) {
      const { questions } = buildCarRound({ group: 'suv', level: 'easy' }, seeded(seed));
      expect(new Set(questions.map((question) => question.item.id))).toEqual(new Set(tierOne));
      for (const question of questions) {
        for (const name of question.options) {
          const car = carNamed.get(name) as CarRecord;
          expect(car.tier <= 2 || car.type === 'suv' || car.type === 'pickup').toBe(true);
        }
      }
    }
  });

  it('an unknown group counts as every car, and cars never repeat in a short pool', () => {
    const three = CARS.slice(0, 3);
    const { questions } = buildCarRound({ group: 'boats', level: 'hard' }, seeded(3), three);
    expect(questions.map((question) => question.item.id).sort()).toEqual(three.map((car) => car.id).sort());
    expect(questions.every((question) => question.options.length === 3)).toBe(true);
  });
});

describe('withDistractors', () => {
  const car = (name: string, make: string, type: CarRecord['type']) => ({ name, make, type });
  const similar = (a: { make: string; type: string }, b: { make: string; type: string }) => a.make === b.make || a.type === b.type;

  it.each([
    // The only similar car, one other, and a second other as the top-up.
    ['one similar car', [car('Volvo XC90', 'Volvo', 'suv'), car('Ford Mustang', 'Ford', 'sports'), car('Fiat 500', 'Fiat', 'hatch'), car('Kia Rio', 'Kia', 'hatch')], 1],
    // Nothing similar: the three others.
    ['nothing similar', [car('Ford Mustang', 'Ford', 'sports'), car('Fiat 500', 'Fiat', 'hatch'), car('Kia Rio', 'Kia', 'hatch')], 0],
    // Only similar ones: topped up with the third similar.
    ['only similar cars', [car('Range Rover', 'Land Rover', 'suv'), car('Jeep Wrangler', 'Jeep', 'suv'), car('Honda CR-V', 'Honda', 'suv')], 3],
  ])('%s', (_, pool, nearCount) => {
    const item = car('Koenigsegg Agera', 'Koenigsegg', 'suv');
    for (const seed of SEEDS.slice(0, 10)) {
      const { options, answer } = withDistractors(item, [item, ...pool, item], similar, seeded(seed));
      expect(options[answer]).toBe(item.name);
      const wrong = options.filter((name) => name !== item.name);
      expect(wrong).toHaveLength(3);
      expect(new Set(wrong).size).toBe(3);
      expect(wrong.filter((name) => pool.find((entry) => entry.name === name)?.type === 'suv')).toHaveLength(nearCount);
    }
  });

  it('takes two similar and one other when both are plentiful', () => {
    const item = car('Toyota Camry', 'Toyota', 'sedan');
    const pool = [car('Honda Accord', 'Honda', 'sedan'), car('Audi A4', 'Audi', 'sedan'), car('BMW 3 Series', 'BMW', 'sedan'), car('Kia Rio', 'Kia', 'hatch'), car('Fiat 500', 'Fiat', 'hatch')];
    for (const seed of SEEDS.slice(0, 10)) {
      const wrong = withDistractors(item, pool, similar, seeded(seed)).options.filter((name) => name !== item.name);
      expect(wrong.filter((name) => pool.find((entry) => entry.name === name)?.type === 'sedan')).toHaveLength(2);
    }
  });

  it('offers what there is when the pool holds fewer than three', () => {
    const item = car('Toyota Camry', 'Toyota', 'sedan');
    const { options, answer } = withDistractors(item, [item, car('Kia Rio', 'Kia', 'hatch')], similar, seeded(1));
    expect([...options].sort()).toEqual(['Kia Rio', 'Toyota Camry']);
    expect(options[answer]).toBe('Toyota Camry');
  });
});

describe('pointsFor', () => {
  it.each([
    [11.8, 1, 140, 1],
    [11.8, 3, 210, 1.5],
    [11.8, 5, 280, 2],
    [7.5, 3, 190, 1.5],
    [-0.2, 1, 100, 1],
    [0, 4, 150, 1.5],
    [15, 5, 300, 2],
    // A clock set back during the question leaves more than its time: still full speed at most.
    [16.5, 5, 300, 2],
  ])('%d seconds left at streak %i → %i points (×%d)', (secondsLeft, streak, points, multiplier) => {
    expect(pointsFor({ secondsLeft, streak })).toEqual({ points, multiplier });
  });
});

describe('starsFor', () => {
  it.each([
    [4, 0],
    [5, 1],
    [6, 1],
    [7, 2],
    [8, 2],
    [9, 3],
  ])('%i right → %i stars', (correct, stars) => {
    expect(starsFor(correct)).toBe(stars);
  });
});
