// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { displaySubjectName, isEnglish, normaliseSubjects, subjectLook } from './subjects';

describe('displaySubjectName', () => {
  it.each([
    ['  Use of English ', 'English'],
    ['english', 'English'],
    ['English Language', 'English Language'],
    ['PHYSICS (Paper 2)', 'Physics'],
    ['  Biology  ', 'Biology'],
    [undefined, ''],
    [null, ''],
  ])('%j → %j', (name, shown) => {
    expect(displaySubjectName(name)).toBe(shown);
  });
});

describe('isEnglish', () => {
  it.each([
    ['Literature in English', true],
    ['ENGLISH', true],
    ['Mathematics', false],
    [undefined, false],
  ])('%j → %s', (name, english) => {
    expect(isEnglish(name)).toBe(english);
  });
});

describe('normaliseSubjects', () => {
  it('keeps the first of each id, drops entries without one and shows display names, in order', () => {
    const reply = {
      subjects: [
        { id: 3, name: 'Use of English', code: 'ENG' },
        null,
        { name: 'No id' },
        { id: '', name: 'Empty id' },
        { id: '7', name: ' Physics ' },
        { id: '3', name: 'Duplicate of 3 as text' },
        { id: 9 },
        'Chemistry',
      ],
    };
    expect(normaliseSubjects(reply)).toEqual([
      { id: 3, name: 'English', code: 'ENG' },
      { id: '7', name: 'Physics' },
      { id: 9, name: '' },
    ]);
  });

  it('takes a bare list too, and copies rather than changing the reply', () => {
    const list = [{ id: 1, name: 'Use of English' }];
    expect(normaliseSubjects(list)).toEqual([{ id: 1, name: 'English' }]);
    expect(list[0]?.name).toBe('Use of English');
  });

  it.each([[{ subjects: 'none' }], [{}], [null], [undefined], ['Mathematics'], [42]])('gives an empty list for %j', (reply) => {
    expect(normaliseSubjects(reply)).toEqual([]);
  });
});

describe('subjectLook', () => {
  it.each([
    ['Mathematics', 'calculator-outline', '#2563EB'],
    ['Physical Education', 'planet-outline', '#7C3AED'],
    ['Chemistry', 'flask-outline', '#DB2777'],
    ['Biology', 'leaf-outline', '#16A34A'],
    ['Literature in English', 'chatbubbles-outline', '#EA580C'],
    ['Literature', 'library-outline', '#B45309'],
    ['Home Economics', 'trending-up-outline', '#0891B2'],
    ['Civic Education', 'business-outline', '#4F46E5'],
    ['GEOGRAPHY', 'earth-outline', '#0D9488'],
    ['Business Studies', 'cart-outline', '#C2410C'],
    ['Principles of Accounts', 'wallet-outline', '#0F766E'],
    ['Agricultural Science', 'nutrition-outline', '#65A30D'],
    ['ICT', 'laptop-outline', '#475569'],
    ['CRS', 'book-outline', '#9333EA'],
    ['Islamic Studies', 'book-outline', '#9333EA'],
    ['History', 'hourglass-outline', '#A16207'],
    ['Music', 'color-palette-outline', '#E11D48'],
  ])('%s', (name, icon, color) => {
    expect(subjectLook(name)).toEqual({ icon, color });
  });

  it.each([
    // "Yoruba": 89+111+114+117+98+97 = 626, 626 mod 6 = 2.
    ['Yoruba', '#DB2777'],
    // No name counts as empty: a sum of 0.
    [undefined, '#2563EB'],
    ['', '#2563EB'],
    // "𝔸" is one character outside the basic plane; its first unit 0xD835 (55349) counts: 55349 mod 6 = 5.
    ['𝔸', '#16A34A'],
  ])('an unknown subject %j takes its colour from its name', (name, color) => {
    expect(subjectLook(name)).toEqual({ icon: 'play-circle-outline', color });
  });
});
