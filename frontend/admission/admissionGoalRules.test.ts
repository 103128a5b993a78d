// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { type AdmissionGoalRecord, type CourseList, EMPTY_GOAL, type UniversityList } from './admissionService';
import { FALLBACK_UNIVERSITIES, NIGERIAN_STATES, type UniversityRow } from './admissionTables';
import {
  catalogueCourse,
  catalogueUniversity,
  cutoffQueryFor,
  type GoalChoice,
  isNotCatalogued,
  lacksBackendIds,
  outcomeOf,
  practiceAverageFrom,
  searchAllLink,
  summaryKind,
  universityQueryFor,
  universitySublabel,
} from './admissionGoalRules';

const goal = (fields: Partial<AdmissionGoalRecord>): AdmissionGoalRecord => ({ ...EMPTY_GOAL, ...fields });
const school = (fields: Partial<UniversityRow>): UniversityRow => ({ id: 12, name: 'University of Lagos', shortName: 'UNILAG', state: 'Lagos', city: 'Akoka', ownership: 'federal', ...fields });

describe('the summary', () => {
  it.each<[string, Partial<AdmissionGoalRecord>, 'target' | 'empty', boolean]>([
    ['nothing chosen', {}, 'empty', false],
    ['only a state and a year', { state: 'Lagos', targetYear: 2027 }, 'empty', false],
    ['a catalogued university', { universityId: 12, universityName: 'University of Lagos' }, 'target', false],
    ['a university without an id', { universityId: null, universityName: 'Lagos State University' }, 'target', true],
    ['a built-in university stored with its negative id', { universityId: -62, universityName: 'Lagos State University' }, 'target', true],
    ['a course alone', { courseId: 52, courseName: 'Law' }, 'target', false],
  ])('%s', (_name, fields, kind, notice) => {
    expect(summaryKind(goal(fields))).toBe(kind);
    expect(isNotCatalogued(goal(fields))).toBe(notice);
  });
});

describe('lacksBackendIds', () => {
  it.each<[string, Partial<AdmissionGoalRecord>, boolean]>([
    ['both from the backend', { universityId: 12, universityName: 'University of Lagos', courseId: 52, courseName: 'Law' }, false],
    ['a catalogued school, no course yet', { universityId: 12, universityName: 'University of Lagos' }, false],
    ['a built-in school', { universityId: null, universityName: 'Lagos State University' }, true],
    ['a built-in course at a catalogued school', { universityId: 12, universityName: 'University of Lagos', courseId: null, courseName: 'Law' }, true],
    ['a built-in course stored with its negative id', { universityId: 12, universityName: 'University of Lagos', courseId: -3, courseName: 'Law' }, true],
    ['nothing chosen', {}, false],
  ])('%s', (_name, fields, lacks) => {
    expect(lacksBackendIds(goal(fields))).toBe(lacks);
  });
});

describe('cutoffQueryFor', () => {
  it.each<[string, Partial<AdmissionGoalRecord>, object | null]>([
    ['both backend ids', { universityId: 12, courseId: 52 }, { universityId: 12, courseId: 52 }],
    ['no course', { universityId: 12 }, null],
    ['a built-in university', { universityId: -61, courseId: 52 }, null],
    ['a built-in course', { universityId: 12, courseId: -52 }, null],
    ['an id of 0', { universityId: 0, courseId: 52 }, null],
  ])('%s', (_name, fields, expected) => {
    expect(cutoffQueryFor(goal(fields))).toEqual(expected);
  });
});

describe('practiceAverageFrom', () => {
  it.each<[string, unknown, number | null]>([
    ['at the top', { avgScore: 62.5 }, 62.5],
    ['inside data', { data: { avgScore: 48 } }, 48],
    ['the top one first', { avgScore: 70, data: { avgScore: 40 } }, 70],
    ['inside data when the top one is 0', { avgScore: 0, data: { avgScore: 40 } }, 40],
    ['0', { avgScore: 0 }, null],
    ['negative', { avgScore: -5 }, null],
    ['text', { avgScore: '55' }, null],
    ['not a number', { avgScore: NaN }, null],
    ['no reply', null, null],
    ['a list', [{ avgScore: 50 }], null],
  ])('%s', (_name, reply, expected) => {
    expect(practiceAverageFrom(reply)).toBe(expected);
  });
});

describe('outcomeOf', () => {
  const lagos = NIGERIAN_STATES.find((row) => row.name === 'Lagos');
  const builtIn = FALLBACK_UNIVERSITIES.find((row) => row.state === 'Lagos' && row.ownership === 'state');
  if (!lagos || !builtIn) throw new Error('tables changed');
  it.each<[string, GoalChoice, object]>([
    [
      'a state clears the university and the course and opens the university list',
      { kind: 'state', row: lagos },
      { changes: { state: 'Lagos', universityId: null, universityName: null, courseId: null, courseName: null }, lookup: false, next: 'university' },
    ],
    [
      'a backend university keeps its id and clears the course',
      { kind: 'university', row: school({ id: 12 }) },
      { changes: { universityId: 12, universityName: 'University of Lagos', courseId: null, courseName: null }, lookup: false, next: 'course' },
    ],
    [
      'a built-in university is kept by name only',
      { kind: 'university', row: builtIn },
      { changes: { universityId: null, universityName: builtIn.name, courseId: null, courseName: null }, lookup: false, next: 'course' },
    ],
    ['a course looks the mark up and shows the summary', { kind: 'course', row: { id: 52, name: 'Law', slug: 'law', category: 'Law' } }, { changes: { courseId: 52, courseName: 'Law' }, lookup: true, next: null }],
    ['a built-in course', { kind: 'course', row: { id: -52, name: 'Law', slug: 'law', category: 'Law' } }, { changes: { courseId: null, courseName: 'Law' }, lookup: true, next: null }],
    ['a year', { kind: 'year', year: 2028 }, { changes: { targetYear: 2028 }, lookup: false, next: null }],
  ])('%s', (_name, choice, expected) => {
    expect(outcomeOf(choice)).toEqual(expected);
  });
});

describe('the university list', () => {
  it.each<[string, string | null, boolean, string, object]>([
    ['the state without a text', 'Lagos', false, '', { state: 'Lagos', q: null }],
    ['the state with a trimmed text', 'Lagos', false, '  uni ', { state: 'Lagos', q: 'uni' }],
    ['every state while searching all', 'Lagos', true, 'abu', { state: null, q: 'abu' }],
    ['blanks count as no text', null, false, '   ', { state: null, q: null }],
  ])('asks for %s', (_name, state, all, text, expected) => {
    expect(universityQueryFor(state, all, text)).toEqual(expected);
  });

  it.each<[string, Partial<UniversityRow>, boolean, string]>([
    ['the city alone in a state', {}, false, 'Akoka'],
    ['the city and the state while searching all', {}, true, 'Akoka · Lagos'],
    ['the capital territory by its display name', { state: 'Federal Capital Territory', city: 'Abuja' }, true, 'Abuja · FCT (Abuja)'],
    ['the state alone without a city', { city: '' }, true, 'Lagos'],
  ])('second line: %s', (_name, fields, all, expected) => {
    expect(universitySublabel(school(fields), all)).toBe(expected);
  });

  it.each<[string, boolean, string | null, object]>([
    ['within a state', false, 'Lagos', { label: 'Search every university', icon: 'globe-outline' }],
    ['searching all from a state', true, 'Federal Capital Territory', { label: 'Back to FCT (Abuja)', icon: 'location' }],
    ['searching all without a state', true, null, { label: 'Search every university', icon: 'globe-outline' }],
  ])('link %s', (_name, all, state, expected) => {
    expect(searchAllLink(all, state)).toEqual(expected);
  });
});

describe('finding a school kept by name in the backend list', () => {
  const lasu = school({ id: 61, name: 'Lagos State University', shortName: 'LASU', city: 'Ojo', ownership: 'state' });
  const kept = goal({ state: 'Lagos', universityId: null, universityName: 'Lagos State University', courseId: null, courseName: 'Law' });
  const api = (data: UniversityRow[]): UniversityList => ({ data, source: 'api' });

  it.each<[string, AdmissionGoalRecord, UniversityList, number | null]>([
    ['the same name, spaced and cased differently', goal({ ...kept, universityName: '  lagos state  University' }), api([school({}), lasu]), 61],
    ['only a longer name', kept, api([school({ id: 70, name: 'Lagos State University of Science and Technology' })]), null],
    ['the built-in list answering in place of the backend', kept, { data: [lasu], source: 'fallback' }, null],
    ['a backend row without an id', kept, api([{ ...lasu, id: -61 }]), null],
    ['a goal that has its id already', goal({ ...kept, universityId: 61 }), api([lasu]), null],
  ])('%s', (_name, target, list, id) => {
    expect(catalogueUniversity(target, list)?.id ?? null).toBe(id);
  });

  it.each<[string, AdmissionGoalRecord, CourseList, number | null]>([
    ['the course by name', kept, { data: [{ id: 9, name: 'Medicine', slug: '', category: '' }, { id: 52, name: 'law', slug: '', category: '' }], source: 'api', listedFor: 'university' }, 52],
    ['the built-in catalogue', kept, { data: [{ id: -52, name: 'Law', slug: '', category: '' }], source: 'fallback', listedFor: 'catalogue' }, null],
    ['no course chosen', goal({ ...kept, courseName: null }), { data: [{ id: 52, name: 'Law', slug: '', category: '' }], source: 'api', listedFor: 'university' }, null],
  ])('%s', (_name, target, list, id) => {
    expect(catalogueCourse(target, list)?.id ?? null).toBe(id);
  });
});
