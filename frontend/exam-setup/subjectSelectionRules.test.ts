// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { COMMON_WEAK_SUBJECTS } from '../shell/mascot/mascotCopy';
import { EXAM_CATEGORIES, shownCategories } from './examCategories';
import { configParams, localPickerSubjects, NO_PICKS, pickerSubjects, togglePick, weakPreselection, withYear, YEAR_CHOICES } from './subjectSelectionRules';

const REPLY = [
  { id: 1, name: 'Use of English', questionCount: 72 },
  { id: 3, name: 'Mathematics' },
  { id: 4, name: 'physics (sciences)' },
  { id: 5, name: 'Chemistry' },
  { id: 6, name: 'Biology' },
  { id: 7, name: 'Economics' },
];

describe('the subject list', () => {
  it.each([
    ['a list', REPLY],
    ['a reply object holding the list', { subjects: REPLY }],
  ])('reads %s under display names', (_case, reply) => {
    expect(pickerSubjects(reply).map((subject) => subject.name)).toEqual(['English', 'Mathematics', 'Physics', 'Chemistry', 'Biology', 'Economics']);
  });

  it('reads the seeded local subjects the same way', () => {
    expect(localPickerSubjects([{ key: 'english', title: 'english', icon: 'book', color: '#000' }])).toEqual([{ id: 'english', name: 'English' }]);
  });

  it('offers the years 2026 down to 1994', () => {
    expect(YEAR_CHOICES).toHaveLength(33);
    expect([YEAR_CHOICES[0], YEAR_CHOICES.at(-1)]).toEqual(['2026', '1994']);
  });

  it('lists the UTME category', () => {
    expect(shownCategories()).toEqual(EXAM_CATEGORIES);
    expect(shownCategories([{ id: 'WAEC', title: 'W', description: '' }])).toEqual([]);
  });
});

describe('weak-subject preselection', () => {
  it('takes the subjects named among the weak ones, letter case ignored, at most four, ids as text', () => {
    const picks = weakPreselection(pickerSubjects(REPLY), ['english', 'MATHEMATICS', 'Physics', 'Biology', 'Economics', 'Music']);
    expect(picks.selection.map((subject) => [subject.id, subject.name])).toEqual([
      ['1', 'English'],
      ['3', 'Mathematics'],
      ['4', 'Physics'],
      ['6', 'Biology'],
    ]);
    expect(picks.selection[0]?.questionCount).toBe(72);
    expect(picks.years).toEqual({ '1': '2023', '3': '2023', '4': '2023', '6': '2023' });
  });

  // The twelve subjects as the stand-in's bank names them, in another order than onboarding's.
  const BANK = [
    'Use of English', 'Mathematics', 'Physics', 'Chemistry', 'Biology', 'Economics', 'Literature in English', 'Government',
    'Christian Religious Studies', 'Geography', 'Commerce', 'Principles of Accounts',
  ].map((name, index) => ({ id: index + 1, name }));
  const ONBOARDING_TO_BANK: readonly (readonly [string, string])[] = [
    ['Mathematics', 'Mathematics'],
    ['English', 'Use of English'],
    ['Physics', 'Physics'],
    ['Chemistry', 'Chemistry'],
    ['Biology', 'Biology'],
    ['Economics', 'Economics'],
    ['Government', 'Government'],
    ['Literature in English', 'Literature in English'],
    ['Accounting', 'Principles of Accounts'],
    ['Geography', 'Geography'],
    ['Commerce', 'Commerce'],
    ['CRK', 'Christian Religious Studies'],
  ];
  const pickedNames = (weak: string[]) => weakPreselection(pickerSubjects(BANK), weak).selection.map((subject) => BANK[Number(subject.id) - 1]?.name);

  it('covers every weak subject that onboarding offers', () => {
    expect(ONBOARDING_TO_BANK.map(([key]) => key)).toEqual(COMMON_WEAK_SUBJECTS.map((choice) => choice.key));
  });

  it.each(ONBOARDING_TO_BANK)('finds the bank subject of onboarding\'s %j: %j', (key, bankName) => {
    expect(pickedNames([key])).toEqual([bankName]);
  });

  it.each([
    ['another letter case', ['crk', 'ACCOUNTING'], ['Christian Religious Studies', 'Principles of Accounts']],
    ['the bank\'s own names', ['Principles of Accounts', 'Use of English'], ['Use of English', 'Principles of Accounts']],
    ['a name no bank subject has', ['Music'], []],
  ])('matches %s', (_case, weak, names) => {
    expect(pickedNames(weak)).toEqual(names);
  });

  it('lets a preselected English be unticked, and ticked again', () => {
    const subjects = pickerSubjects(REPLY);
    const english = subjects[0];
    if (!english) throw new Error('fixture');
    const picks = weakPreselection(subjects, ['English', 'Mathematics']);
    const off = togglePick(picks, english);
    expect(off.picks.selection.map((subject) => subject.id)).toEqual(['3']);
    expect(off.picks.years).toEqual({ '3': '2023' });
    expect(togglePick(off.picks, english).picks.selection.map((subject) => subject.id)).toEqual(['3', '1']);
  });
});

describe('ticking', () => {
  const subjects = pickerSubjects(REPLY);
  const tickAll = () => subjects.slice(1, 5).reduce((picks, subject) => togglePick(picks, subject).picks, NO_PICKS);

  it('refuses a fifth subject and keeps four', () => {
    const four = tickAll();
    const fifth = togglePick(four, subjects[5] ?? { id: 0, name: '' });
    expect(fifth.limitReached).toBe(true);
    expect(fifth.picks).toBe(four);
  });

  it('unticks by id as text and drops the year with it', () => {
    const picks = withYear(tickAll(), 3, '2019');
    const after = togglePick(picks, { id: '3', name: 'Mathematics' });
    expect(after.picks.selection.map((subject) => subject.id)).toEqual(['4', '5', '6']);
    expect(Object.keys(after.picks.years)).toEqual(['4', '5', '6']);
  });

  it('opens the set-up with the subjects and their years', () => {
    const picks = withYear(togglePick(togglePick(NO_PICKS, { id: 3, name: 'Mathematics' }).picks, { id: 4, name: 'Physics' }).picks, '4', '2001');
    expect(configParams(picks)).toEqual({
      selectedSubjects: [{ id: '3', name: 'Mathematics' }, { id: '4', name: 'Physics' }],
      subjectYears: { '3': '2023', '4': '2001' },
    });
  });
});
