// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  courseSlug,
  displayStateName,
  FALLBACK_COURSES,
  FALLBACK_UNIVERSITIES,
  fallbackUniversitiesInState,
  isLocalRow,
  NIGERIAN_STATES,
  searchFallbackCourses,
  searchFallbackUniversities,
  searchStates,
} from './admissionTables';

// Universities per state as [federal, state, private]; the state table's own order.
const MIX: Record<string, [number, number, number]> = {
  Abia: [1, 1, 0],
  Adamawa: [1, 1, 1],
  'Akwa Ibom': [1, 1, 0],
  Anambra: [1, 1, 0],
  Bauchi: [1, 1, 0],
  Bayelsa: [1, 1, 0],
  Benue: [1, 1, 0],
  Borno: [1, 1, 0],
  'Cross River': [1, 1, 0],
  Delta: [1, 1, 0],
  Ebonyi: [1, 1, 0],
  Edo: [1, 1, 1],
  Ekiti: [1, 1, 1],
  Enugu: [1, 1, 1],
  'Federal Capital Territory': [1, 0, 4],
  Gombe: [1, 1, 0],
  Imo: [1, 1, 0],
  Jigawa: [1, 1, 0],
  Kaduna: [2, 1, 0],
  Kano: [1, 2, 0],
  Katsina: [1, 1, 1],
  Kebbi: [1, 1, 0],
  Kogi: [1, 1, 0],
  Kwara: [1, 1, 2],
  Lagos: [1, 1, 2],
  Nasarawa: [1, 1, 0],
  Niger: [1, 1, 0],
  Ogun: [1, 2, 3],
  Ondo: [1, 2, 0],
  Osun: [1, 1, 2],
  Oyo: [1, 2, 2],
  Plateau: [1, 1, 0],
  Rivers: [1, 2, 0],
  Sokoto: [1, 1, 0],
  Taraba: [1, 1, 0],
  Yobe: [1, 1, 0],
  Zamfara: [1, 1, 0],
};

describe('the state table', () => {
  it('holds the 36 states and the capital territory once each, in alphabetical order, in the six zones', () => {
    const names = NIGERIAN_STATES.map((state) => state.name);
    expect(names).toEqual(Object.keys(MIX));
    expect(new Set(names).size).toBe(37);
    expect([...names].sort((a, b) => a.localeCompare(b))).toEqual(names);
    expect(new Set(NIGERIAN_STATES.map((state) => state.zone))).toEqual(
      new Set(['North Central', 'North East', 'North West', 'South East', 'South South', 'South West']),
    );
    expect(NIGERIAN_STATES.find((state) => state.name === 'Lagos')).toEqual({ name: 'Lagos', capital: 'Ikeja', zone: 'South West' });
  });

  it.each([
    ['Federal Capital Territory', 'FCT (Abuja)'],
    ['Lagos', 'Lagos'],
    ['Cross River', 'Cross River'],
  ])('shows %s as %s', (name, shown) => {
    expect(displayStateName(name)).toBe(shown);
  });

  it.each<[string, string[]]>([
    ['  ', NIGERIAN_STATES.map((state) => state.name)],
    ['KANO', ['Kano']],
    // by capital
    ['ikeja', ['Lagos']],
    ['umuahia', ['Abia']],
    // the capital territory by its short name, and by part of "fct abuja"
    ['fct', ['Federal Capital Territory']],
    ['t ab', ['Federal Capital Territory']],
    ['xyz', []],
  ])('searching "%s"', (text, expected) => {
    expect(searchStates(text).map((state) => state.name)).toEqual(expected);
  });
});

describe('the built-in universities', () => {
  it('number 99, with ids -1 to -99 in table order, grouped by state in the state order', () => {
    expect(FALLBACK_UNIVERSITIES).toHaveLength(99);
    expect(FALLBACK_UNIVERSITIES.map((row) => row.id)).toEqual(Array.from({ length: 99 }, (_, index) => -(index + 1)));
    const stateOrder = NIGERIAN_STATES.map((state) => state.name);
    const positions = FALLBACK_UNIVERSITIES.map((row) => stateOrder.indexOf(row.state));
    expect(positions.every((position) => position >= 0)).toBe(true);
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
  });

  it('have each state’s mix of ownership, federal first, then state, then private', () => {
    const rank = { federal: 0, state: 1, private: 2 };
    for (const [state, [federal, owned, privately]] of Object.entries(MIX)) {
      const rows = fallbackUniversitiesInState(state);
      const kinds = rows.map((row) => row.ownership);
      expect(kinds, state).toEqual([...Array<string>(federal).fill('federal'), ...Array<string>(owned).fill('state'), ...Array<string>(privately).fill('private')]);
      expect(rows.map((row) => rank[row.ownership])).toEqual([...rows.map((row) => rank[row.ownership])].sort());
    }
    const count = (kind: string) => FALLBACK_UNIVERSITIES.filter((row) => row.ownership === kind).length;
    expect([count('federal'), count('state'), count('private')]).toEqual([38, 41, 20]);
  });

  it('have distinct names and short names of 2 to 9 capitals with at most one hyphen, and a city', () => {
    expect(new Set(FALLBACK_UNIVERSITIES.map((row) => row.name)).size).toBe(99);
    expect(new Set(FALLBACK_UNIVERSITIES.map((row) => row.shortName)).size).toBe(99);
    for (const row of FALLBACK_UNIVERSITIES) {
      expect(row.shortName, row.name).toMatch(/^(?=.{2,9}$)[A-Z]+(-[A-Z]+)?$/);
      expect(row.city.trim(), row.name).not.toBe('');
    }
    expect(fallbackUniversitiesInState('Lagos')[0]?.shortName).toBe('UNILAG');
    expect(fallbackUniversitiesInState('Kaduna')[0]?.shortName).toBe('ABU');
  });

  it.each<[string, string[]]>([
    ['unilag', ['UNILAG']],
    ['  Lagos ', ['UNILAG', 'LASU']],
    ['Technology, A', ['FUTA']],
  ])('searching "%s" by name or short name', (text, expected) => {
    expect(searchFallbackUniversities(text).map((row) => row.shortName)).toEqual(expected);
  });

  it('searching nothing gives every row', () => {
    expect(searchFallbackUniversities('')).toEqual(FALLBACK_UNIVERSITIES);
  });
});

describe('the built-in courses', () => {
  it('number 85 with ids -1 to -85, in their categories in catalogue order', () => {
    expect(FALLBACK_COURSES).toHaveLength(85);
    expect(FALLBACK_COURSES.map((row) => row.id)).toEqual(Array.from({ length: 85 }, (_, index) => -(index + 1)));
    const firstOf = (category: string) => FALLBACK_COURSES.find((row) => row.category === category)?.id;
    const lastOf = (category: string) => FALLBACK_COURSES.filter((row) => row.category === category).at(-1)?.id;
    expect(
      ['Medicine & Health', 'Engineering & Technology', 'Sciences', 'Environmental Sciences', 'Agriculture', 'Law', 'Social Sciences', 'Management Sciences', 'Arts', 'Education'].map(
        (category) => [firstOf(category), lastOf(category)],
      ),
    ).toEqual([
      [-1, -12],
      [-13, -22],
      [-23, -38],
      [-39, -44],
      [-45, -51],
      [-52, -52],
      [-53, -61],
      [-62, -69],
      [-70, -79],
      [-80, -85],
    ]);
    expect(FALLBACK_COURSES.find((row) => row.id === -52)).toEqual({ id: -52, name: 'Law', slug: 'law', category: 'Law' });
  });

  it.each([
    ['Medicine and Surgery', 'medicine-and-surgery'],
    ['Electrical and Electronics Engineering', 'electrical-and-electronics-engineering'],
    ['Food Science  &  Technology!', 'food-science-technology'],
  ])('slug of "%s"', (name, slug) => {
    expect(courseSlug(name)).toBe(slug);
  });

  it('searches by name only', () => {
    expect(searchFallbackCourses(' ENGINEERING').map((row) => row.id)).toEqual([-13, -14, -15, -16, -17, -18, -19, -20, -21, -22, -24]);
    expect(searchFallbackCourses('health').map((row) => row.name)).toEqual(['Public Health', 'Human Kinetics and Health Education']);
    expect(searchFallbackCourses('')).toHaveLength(85);
  });
});

describe('isLocalRow', () => {
  it.each<[unknown, boolean]>([
    [{ id: -3 }, true],
    [{ id: '-3' }, true],
    [{ id: 3 }, false],
    [{ id: 0 }, false],
    [{ id: 'abc' }, false],
    [null, false],
    [undefined, false],
  ])('%j is local: %s', (row, expected) => {
    expect(isLocalRow(row as { id: unknown } | null | undefined)).toBe(expected);
  });
});
