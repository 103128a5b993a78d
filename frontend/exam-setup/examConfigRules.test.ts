// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  addEnglishTarget,
  availabilityFromBank,
  availabilityFromReply,
  availabilityRequestIds,
  availableCount,
  badgeColor,
  canStart,
  countsAsEnglish,
  type DesiredCounts,
  EMPTY_AVAILABILITY,
  effectivePaper,
  effectiveYear,
  initialSelection,
  ladderOf,
  mockDefault,
  noQuestionsNotice,
  paceLine,
  paceMinutes,
  papersOf,
  planSelection,
  planSubject,
  practiceEstimate,
  quizRouteParams,
  sameCountState,
  sameYearOn,
  type SetupChoices,
  sharedYears,
  storedChoices,
  type SubjectAvailability,
  subjectMeta,
  summaryLine,
  timeFromHours,
  timeFromMinutes,
  timeInWords,
  updatedPerSubject,
  usedCount,
  validSuggestedCount,
  withSameCount,
} from './examConfigRules';

/** Two years; 2023 has papers 1 and 2, 2022 has none. */
const BANK: SubjectAvailability = {
  years: [2023, 2022],
  papers: { '2023': [2, 1] },
  total: 70,
  counts: { '2023': { count: 45, models: { '1': 25, '2': 20 } }, '2022': { count: 25, models: {} } },
};
const TOTAL_ONLY: SubjectAvailability = { years: [2023, 2022], papers: {}, total: 70, counts: null };
const NO_TOTAL: SubjectAvailability = { years: [2023], papers: {}, total: null, counts: null };

const maths = { id: 3, name: 'Mathematics' };
const physics = { id: '4', name: 'Physics' };
const english = { id: 1, name: 'English' };
const literature = { id: 9, name: 'Literature in English' };

const noDesired = (): DesiredCounts => ({ practice: {}, exam: {} });
const choices = (over: Partial<SetupChoices> = {}): SetupChoices => ({ mode: 'practice', years: {}, papers: {}, desired: noDesired(), suggested: null, ...over });

describe('English for the exam rules', () => {
  it.each([
    ['English', true, 60, 100],
    ['english language', true, 60, 100],
    ['Literature in English', false, 40, 60],
    ['LITERATURE IN ENGLISH', false, 40, 60],
    ['Mathematics', false, 40, 60],
  ])('%s: English %s, mock default %i, ladder up to %i', (name, isEnglishSubject, mock, top) => {
    expect(countsAsEnglish(name)).toBe(isEnglishSubject);
    expect(mockDefault(name)).toBe(mock);
    expect(Math.max(...ladderOf(name, null).map((step) => step.value))).toBe(top);
  });

  it('leaves 50 out of the English ladder', () => {
    expect(ladderOf('English', null).map((step) => step.value)).toEqual([10, 20, 30, 40, 60, 80, 100]);
  });
});

describe('suggested practice count', () => {
  it.each([
    [30, 30],
    ['30', 30],
    [1, 1],
    [100, 100],
    [0, null],
    [101, null],
    [7.5, null],
    ['', null],
    ['abc', null],
    [null, null],
    [undefined, null],
  ])('%s gives %s', (value, expected) => {
    expect(validSuggestedCount(value)).toBe(expected);
  });
});

describe('effective year and paper', () => {
  it.each([
    ['no choice', undefined, BANK, 'mixed'],
    ['a year the bank has', 2022, BANK, 2022],
    ['a year the bank lacks', 2019, BANK, 'mixed'],
    ['any year', 'mixed' as const, BANK, 'mixed'],
    ['availability still missing', 2019, undefined, 2019],
  ])('%s', (_case, chosen, availability, expected) => {
    expect(effectiveYear(chosen, availability)).toBe(expected);
  });

  it.each([
    ['papers ascending', 2023, BANK, [1, 2]],
    ['a year without papers', 2022, BANK, []],
    ['any year has none', 'mixed' as const, BANK, []],
    ['no availability', 2023, undefined, []],
  ])('%s', (_case, year, availability, expected) => {
    expect(papersOf(year, availability)).toEqual(expected);
  });

  it.each([
    [2, [1, 2], 2],
    [3, [1, 2], 1],
    [null, [1, 2], 1],
    [2, [], null],
  ])('chosen paper %s of %j is %s', (chosen, papers, expected) => {
    expect(effectivePaper(chosen, papers)).toBe(expected);
  });
});

describe('available count', () => {
  it.each([
    ['availability missing', undefined, 2023, 1, null],
    ['no total from the backend', NO_TOTAL, 2023, null, null],
    ['any year is the total', BANK, 'mixed' as const, null, 70],
    ['a paper with its own count', BANK, 2023, 2, 20],
    ['a year without papers uses its count', BANK, 2022, null, 25],
    ['a paper without a count uses the year count', BANK, 2023, 5, 45],
    ['a year missing from the counts has none', BANK, 2019, null, 0],
    ['a total without per-year counts is unknown for a year', TOTAL_ONLY, 2022, null, null],
    ['a total without per-year counts still limits any year', TOTAL_ONLY, 'mixed' as const, null, 70],
  ])('%s', (_case, availability, year, paper, expected) => {
    expect(availableCount(availability, year, paper)).toBe(expected);
  });
});

describe('count ladder and used count', () => {
  it.each([
    ['no limit', 'Physics', null, ['10', '20', '30', '40', '50', '60']],
    ['25 available', 'Physics', 25, ['10', '20']],
    ['5 available is all of them', 'Physics', 5, ['All']],
    ['0 available', 'Physics', 0, []],
    ['English with 75', 'English', 75, ['10', '20', '30', '40', '60']],
    ['English with 50 has no 50 chip', 'English', 50, ['10', '20', '30', '40']],
  ])('%s', (_case, name, available, labels) => {
    expect(ladderOf(name, available).map((step) => step.label)).toEqual(labels);
  });

  it.each([
    ['the largest step not above the wish', 25, 40, 20],
    ['a wish between steps', null, 35, 30],
    ['a wish below every step takes the smallest', null, 7, 10],
    ['the single "All" step', 5, 40, 5],
    ['an empty ladder', 0, 40, 0],
  ])('%s', (_case, available, desired, expected) => {
    expect(usedCount(ladderOf('Physics', available), desired)).toBe(expected);
  });
});

describe('defaults of the desired count', () => {
  it.each([
    ['practice default', 'practice' as const, maths, null, noDesired(), 20],
    ['practice suggested', 'practice' as const, maths, 30, noDesired(), 30],
    ['mock exam', 'exam' as const, maths, 30, noDesired(), 40],
    ['mock exam English', 'exam' as const, english, null, noDesired(), 60],
    ['mock exam Literature in English', 'exam' as const, literature, null, noDesired(), 40],
    ['a choice in this mode wins', 'exam' as const, maths, null, { practice: { '3': 10 }, exam: { '3': 50 } }, 50],
    ['a choice in the other mode does not count', 'practice' as const, maths, null, { practice: {}, exam: { '3': 50 } }, 20],
  ])('%s', (_case, mode, subject, suggested, desired, expected) => {
    expect(planSubject(subject, BANK, choices({ mode, suggested, desired })).desired).toBe(expected);
  });

  it('reads the chosen year of an id given as a number under its text', () => {
    expect(planSubject(maths, BANK, choices({ years: { '3': 2022 } })).year).toBe(2022);
  });
});

describe('pace and estimate', () => {
  it.each([
    [180, 120, 135],
    [40, 30, 30],
    [10, 10, 8],
    [0, 10, 1],
    [1, 10, 1],
    [2, 10, 2],
    [400, 180, 300],
  ])('%i questions: pace %i min, practice about %i min', (total, pace, estimate) => {
    expect(paceMinutes(total)).toBe(pace);
    expect(practiceEstimate(total)).toBe(estimate);
  });
});

describe('time wheels', () => {
  it.each([
    ['hours to 3 drops the minutes', () => timeFromHours(3, 30), 180],
    ['hours to 1 keeps the minutes', () => timeFromHours(1, 25), 85],
    ['hours to 0 with 5 minutes is held at 10', () => timeFromHours(0, 5), 10],
    ['minutes to 5 with 0 hours is held at 10', () => timeFromMinutes(0, 5), 10],
    ['minutes to 55 with 2 hours', () => timeFromMinutes(2, 55), 175],
    ['minutes to 30 with 3 hours is held at 180', () => timeFromMinutes(3, 30), 180],
  ])('%s', (_case, turn, expected) => {
    expect(turn()).toBe(expected);
  });

  it.each([
    [10, '10 min'],
    [60, '1 hr'],
    [85, '1 hr 25 min'],
    [180, '3 hr'],
  ])('%i minutes read "%s"', (minutes, words) => {
    expect(timeInWords(minutes)).toBe(words);
  });

  it.each([
    [40, null, 'The UTME pace for 40 questions.', false],
    [0, null, 'The UTME pace for these questions.', false],
    [40, 30, 'The UTME pace for 40 questions.', false],
    [40, 85, 'The UTME pace would be 30 min.', true],
  ])('pace line for %i questions with custom %s', (total, custom, text, offer) => {
    expect(paceLine(total, custom)).toEqual({ text, offerPace: offer });
  });
});

describe('"Same for all"', () => {
  const other: SubjectAvailability = { ...BANK, years: [2022, 2021] };
  const apart: SubjectAvailability = { ...BANK, years: [2020] };

  it.each([
    ['shared years, newest first', [BANK, other], [2022]],
    ['no shared year', [BANK, apart], []],
    ['a subject still without availability', [BANK, undefined], []],
  ])('%s', (_case, banks, expected) => {
    const plans = [maths, physics].map((subject, at) => planSubject(subject, banks[at], choices()));
    expect(sharedYears(plans)).toEqual(expected);
  });

  it('has a year on only when every subject has it as its effective year', () => {
    const both = planSelection([maths, physics], { '3': BANK, '4': BANK }, choices({ years: { '3': 2022, '4': 2022 } }));
    expect(sameYearOn(both, 2022)).toBe(true);
    const one = planSelection([maths, physics], { '3': BANK, '4': other }, choices({ years: { '3': 2023, '4': 2023 } }));
    expect(sameYearOn(one, 2023)).toBe(false);
    expect(sameYearOn(one, 'mixed')).toBe(false);
  });

  it.each([
    ['mock defaults in an exam', 'exam' as const, noDesired(), 'utme'],
    ['English 60 and Maths 40 chosen in practice', 'practice' as const, { practice: { '1': 60, '3': 40 }, exam: {} }, 'utme'],
    ['both 30', 'practice' as const, { practice: { '1': 30, '3': 30 }, exam: {} }, 30],
    ['both 40 with English is not the UTME', 'practice' as const, { practice: { '1': 40, '3': 40 }, exam: {} }, 40],
    ['different counts', 'practice' as const, { practice: { '1': 30, '3': 20 }, exam: {} }, null],
  ])('count state: %s', (_case, mode, desired, expected) => {
    const plans = planSelection([english, maths], {}, choices({ mode, desired }));
    expect(sameCountState(plans)).toBe(expected);
  });

  it('sets counts in the current mode only; "UTME 40 / 60" gives each its mock default', () => {
    const start: DesiredCounts = { practice: { '3': 10 }, exam: { '3': 50 } };
    expect(withSameCount(start, 'practice', [english, maths], 'utme')).toEqual({ practice: { '1': 60, '3': 40 }, exam: { '3': 50 } });
    expect(withSameCount(start, 'exam', [english, maths], 30)).toEqual({ practice: { '3': 10 }, exam: { '1': 30, '3': 30 } });
  });
});

describe('can start', () => {
  const bankOf = (available: SubjectAvailability | undefined): Record<string, SubjectAvailability> => (available ? { '3': available, '4': BANK } : { '4': BANK });
  it.each([
    ['nothing selected', [], {}, {}, false],
    ['availability still missing', [maths, physics], bankOf(undefined), {}, true],
    ['a subject with no questions at all', [maths, physics], bankOf(EMPTY_AVAILABILITY), {}, false],
    ['a year with no questions', [maths, physics], bankOf(BANK), { '3': 2021 }, true],
    ['a year missing from the counts', [maths], { '3': { ...BANK, years: [2023, 2022, 2021] } }, { '3': 2021 }, false],
    ['a total without per-year counts', [maths], { '3': TOTAL_ONLY }, { '3': 2022 }, true],
  ])('%s', (_case, selection, availability, years, expected) => {
    expect(canStart(planSelection(selection, availability, choices({ years })))).toBe(expected);
  });
});

describe('texts of a subject card and the footer', () => {
  it.each([
    ['availability missing', undefined, {}, 'Finding its years…'],
    ['no years', EMPTY_AVAILABILITY, {}, 'No questions yet'],
    ['any of two years', BANK, {}, '20 questions from 2 years, mixed'],
    ['any of one year', { ...BANK, years: [2023] }, {}, '20 questions from any year'],
    ['a year', BANK, { '3': 2022 }, '20 questions from 2022'],
    ['one question', { ...BANK, total: 1 }, {}, '1 question from 2 years, mixed'],
  ])('meta: %s', (_case, availability, years, text) => {
    expect(subjectMeta(planSubject(maths, availability, choices({ years })))).toBe(text);
  });

  it('tells how to mend a subject without questions', () => {
    expect(noQuestionsNotice(planSubject(maths, EMPTY_AVAILABILITY, choices()))).toBe('There are no Mathematics questions yet. Remove it to start.');
    const year = planSubject(maths, { ...BANK, years: [2023, 2022, 2021] }, choices({ years: { '3': 2021 } }));
    expect(noQuestionsNotice(year)).toBe('No Mathematics questions for 2021. Choose another year.');
  });

  it.each([
    ['nothing', [], 'practice' as const, null, 'Choose at least one subject'],
    ['one subject in practice', [maths], 'practice' as const, null, '1 subject · 20 questions · about 15 min'],
    ['a mock exam at the pace', [english, maths], 'exam' as const, null, '2 subjects · 100 questions · 1 hr 10 min timed'],
    ['a mock exam with its own time', [english, maths], 'exam' as const, 45, '2 subjects · 100 questions · 45 min timed'],
  ])('summary: %s', (_case, selection, mode, custom, text) => {
    expect(summaryLine(planSelection(selection, {}, choices({ mode })), mode, custom)).toBe(text);
  });

  it('colours the badge from the sum of the name\'s character codes', () => {
    // "Ab": 65 + 98 = 163, 163 % 8 = 3.
    expect(badgeColor('Ab')).toBe('#DB2777');
    // One character outside the basic plane counts its first UTF-16 unit once: 0xD835 % 8 = 5.
    expect(badgeColor('𝔸')).toBe('#0891B2');
  });
});

describe('"Add English"', () => {
  const list = [maths, literature, english, physics];
  it.each([
    ['a mock exam without English', 'exam' as const, [maths], english],
    ['Literature in English is not English', 'exam' as const, [literature], english],
    ['English already chosen', 'exam' as const, [english], null],
    ['practice', 'practice' as const, [maths], null],
    ['four chosen', 'exam' as const, [maths, physics, literature, { id: 5, name: 'Biology' }], null],
  ])('%s', (_case, mode, selection, expected) => {
    expect(addEnglishTarget(list, selection, mode)).toEqual(expected);
  });

  it('finds nothing to add when the list has no English', () => {
    expect(addEnglishTarget([maths, literature], [maths], 'exam')).toBeNull();
  });
});

describe('availability replies', () => {
  it('reads each item and gives requested ids without one the empty availability', () => {
    const reply = [
      {
        subjectId: 3,
        years: ['2022', 2023, 'x'],
        papers: [{ year: 2023, models: [1, 2] }, { year: '2022' }],
        counts: [{ year: 2023, count: 30, models: [{ model: 1, count: 18 }, { model: 2, count: 12 }] }],
        total: 50,
      },
      { subjectId: '4', years: [2021], total: '12' },
    ];
    expect(availabilityFromReply(reply, ['3', '4', '7'])).toEqual({
      '3': { years: [2023, 2022], papers: { '2023': [1, 2], '2022': [] }, total: 50, counts: { '2023': { count: 30, models: { '1': 18, '2': 12 } } } },
      '4': { years: [2021], papers: {}, total: null, counts: null },
      '7': EMPTY_AVAILABILITY,
    });
  });

  it('treats a reply that is not a list as empty', () => {
    expect(availabilityFromReply({ subjects: [] }, ['3'])).toEqual({ '3': EMPTY_AVAILABILITY });
  });

  it('reads a pack bank, and anything unreadable as the empty availability', () => {
    const bank = { years: [2022, 2023], papers: { '2023': [1] }, counts: { '2023': { count: 4, models: { '1': 4 } } }, total: 4 };
    expect(availabilityFromBank(bank)).toEqual({ years: [2023, 2022], papers: { '2023': [1] }, counts: { '2023': { count: 4, models: { '1': 4 } } }, total: 4 });
    expect(availabilityFromBank(null)).toEqual(EMPTY_AVAILABILITY);
  });

  it('asks only for selected ids without availability, in text order', () => {
    expect(availabilityRequestIds([{ id: 12, name: 'a' }, { id: '3', name: 'b' }, { id: 4, name: 'c' }], { '4': BANK })).toEqual(['12', '3']);
  });
});

describe('remembered choices', () => {
  const stored = JSON.stringify({
    '3': { year: 2022, model: 2, practice: 30, exam: 50 },
    '4': { year: 'mixed', model: null, practice: null },
    '5': 'not an entry',
  });

  it('takes years, papers and counts; a suggested count leaves the practice counts out', () => {
    expect(storedChoices(stored, false)).toEqual({ years: { '3': 2022, '4': 'mixed' }, papers: { '3': 2 }, desired: { practice: { '3': 30 }, exam: { '3': 50 } } });
    expect(storedChoices(stored, true).desired).toEqual({ practice: {}, exam: { '3': 50 } });
  });

  it.each([null, 'not json', '[1,2]', '"text"'])('reads %s as nothing', (text) => {
    expect(storedChoices(text, false)).toEqual({ years: {}, papers: {}, desired: { practice: {}, exam: {} } });
  });

  it('writes the started subjects\' choices and keeps every other entry and key', () => {
    const before = JSON.stringify({ '3': { year: 2021, model: 1, practice: 30, note: 'kept' }, '9': { year: 2020, model: null } });
    const plans = planSelection([maths, physics], { '3': BANK, '4': BANK }, choices({ mode: 'exam', years: { '3': 2023 }, papers: { '3': 2 } }));
    const desired: DesiredCounts = { practice: {}, exam: { '4': 20 } };
    expect(JSON.parse(updatedPerSubject(before, plans, 'exam', desired))).toEqual({
      '3': { year: 2023, model: 2, practice: 30, note: 'kept' },
      '4': { year: 'mixed', model: null, exam: 20 },
      '9': { year: 2020, model: null },
    });
    expect(JSON.parse(updatedPerSubject('broken', plans, 'exam', desired))).toEqual({
      '3': { year: 2023, model: 2 },
      '4': { year: 'mixed', model: null, exam: 20 },
    });
  });
});

describe('the opening selection', () => {
  const list = [english, maths, physics, { id: 5, name: 'Biology' }, { id: 6, name: 'Chemistry' }];
  it.each([
    ['ids as text or number, names from the list', [{ id: '3', name: 'maths' }, { id: 4, name: 'x' }], null, [maths, physics]],
    ['unknown ids and repeats are dropped', [{ id: 77, name: 'Gone' }, { id: 3, name: 'M' }, { id: '3', name: 'M' }], null, [maths]],
    ['at most four', [...list].reverse(), null, [{ id: 6, name: 'Chemistry' }, { id: 5, name: 'Biology' }, physics, maths]],
    ['offline, downloaded ones only', [english, maths], (id: string) => id === '3', [maths]],
  ])('%s', (_case, wanted, downloaded, expected) => {
    expect(initialSelection(wanted, list, downloaded)).toEqual(expected);
  });
});

describe('the quiz route params', () => {
  it('hands over subjects in selection order with year and paper only when set', () => {
    const plans = planSelection([physics, maths, english], { '4': BANK, '3': BANK }, choices({ mode: 'exam', years: { '4': 2023, '3': 2022 }, papers: { '4': 2 } }));
    expect(quizRouteParams(plans, 'exam', null)).toEqual({
      subjects: [
        { subjectId: '4', year: 2023, paperModel: 2, numberOfQuestions: 20 },
        { subjectId: '3', year: 2022, numberOfQuestions: 20 },
        { subjectId: '1', numberOfQuestions: 60 },
      ],
      originalSubjects: [physics, maths, english],
      mode: 'exam',
      duration: 70,
    });
  });

  it('sends the lowest paper when none was chosen, the custom time in an exam and 30 in practice', () => {
    const plans = planSelection([maths], { '3': BANK }, choices({ years: { '3': 2023 } }));
    expect(quizRouteParams(plans, 'practice', 90)).toEqual({
      subjects: [{ subjectId: '3', year: 2023, paperModel: 1, numberOfQuestions: 20 }],
      originalSubjects: [maths],
      mode: 'practice',
      duration: 30,
    });
    expect(quizRouteParams(plans, 'exam', 90).duration).toBe(90);
  });
});
