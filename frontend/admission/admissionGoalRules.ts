// The rules of the "My target" screen: what the summary shows, how each choice changes the goal,
// and what the lists and the cut-off lookup ask for.
import { isRecord } from '../shell/json';
import type { IconName } from '../shell/widgets/Icon';
import type { AdmissionGoalRecord, CourseList, CutoffQuery, UniversityList, UniversityQuery } from './admissionService';
import { type CourseRow, displayStateName, type StateRow, type UniversityRow } from './admissionTables';

export type GoalStep = 'state' | 'university' | 'course';

/** Milliseconds between the last key press and the university search it asks for. */
export const UNIVERSITY_SEARCH_DELAY_MS = 300;

/** A backend id: above 0. A built-in row's negative id, 0 or nothing is no id. */
export function backendId(id: number | null | undefined): number | null {
  return typeof id === 'number' && Number.isFinite(id) && id > 0 ? id : null;
}

/** "target" when there is a university or a course to show, else "empty" (the invitation). */
export function summaryKind(goal: AdmissionGoalRecord): 'target' | 'empty' {
  return goal.universityName || goal.courseName ? 'target' : 'empty';
}

/** A university named without a backend id: there is no mark to look up for it. */
export function isNotCatalogued(goal: AdmissionGoalRecord): boolean {
  return Boolean(goal.universityName) && backendId(goal.universityId) === null;
}

/**
 * Part of the goal was picked from the built-in lists while the backend was out of reach: a
 * school without a backend id, or a course without one (at a school that has one or not). Once
 * the backend answers, its rows of those names give the ids, and the mark.
 */
export function lacksBackendIds(goal: AdmissionGoalRecord): boolean {
  return isNotCatalogued(goal) || (Boolean(goal.courseName) && backendId(goal.courseId) === null);
}

/** The two ids for the cut-off lookup; null when either is missing, so the outcome is "unavailable" without a request. */
export function cutoffQueryFor(goal: AdmissionGoalRecord): Required<Pick<CutoffQuery, 'universityId' | 'courseId'>> | null {
  const universityId = backendId(goal.universityId);
  const courseId = backendId(goal.courseId);
  return universityId === null || courseId === null ? null : { universityId, courseId };
}

/** The practice average in per cent from the dashboard reply: its `avgScore` or `data.avgScore`, above 0. */
export function practiceAverageFrom(reply: unknown): number | null {
  if (!isRecord(reply)) return null;
  const inner = isRecord(reply.data) ? reply.data.avgScore : undefined;
  for (const value of [reply.avgScore, inner]) {
    if (typeof value === 'number' && Number.isFinite(value) && value > 0) return value;
  }
  return null;
}

export type GoalChoice =
  | { kind: 'state'; row: StateRow }
  | { kind: 'university'; row: UniversityRow }
  | { kind: 'course'; row: CourseRow }
  | { kind: 'year'; year: number };

export interface ChoiceOutcome {
  changes: Partial<AdmissionGoalRecord>;
  /** Whether the cut-off is looked up again once saved. */
  lookup: boolean;
  /** The step that opens next; null for the summary. */
  next: GoalStep | null;
}

const NO_COURSE = { courseId: null, courseName: null } as const;

/** What a choice saves and where the screen goes next. */
export function outcomeOf(choice: GoalChoice): ChoiceOutcome {
  switch (choice.kind) {
    case 'state':
      return { changes: { state: choice.row.name, universityId: null, universityName: null, ...NO_COURSE }, lookup: false, next: 'university' };
    case 'university':
      // A built-in row is unknown to the backend: its name is kept, its id is not.
      return { changes: { universityId: backendId(choice.row.id), universityName: choice.row.name, ...NO_COURSE }, lookup: false, next: 'course' };
    case 'course':
      return { changes: { courseId: backendId(choice.row.id), courseName: choice.row.name }, lookup: true, next: null };
    case 'year':
      return { changes: { targetYear: choice.year }, lookup: false, next: null };
  }
}

/** The university list's query: the list's state unless searching all, and the text when there is one. */
export function universityQueryFor(listState: string | null, searchAll: boolean, text: string): UniversityQuery {
  const q = text.trim();
  return { state: searchAll ? null : listState, q: q === '' ? null : q };
}

/** A university row's second line: the city, and the state while searching every state. */
export function universitySublabel(row: UniversityRow, searchAll: boolean): string {
  if (!searchAll || row.state === '') return row.city;
  const state = displayStateName(row.state);
  return row.city === '' ? state : `${row.city} · ${state}`;
}

/** The link under the university list: back to the list's state while searching all with one, else search all. */
export function searchAllLink(searchAll: boolean, listState: string | null): { label: string; icon: IconName } {
  return searchAll && listState ? { label: `Back to ${displayStateName(listState)}`, icon: 'location' } : { label: 'Search every university', icon: 'globe-outline' };
}

export const headerTitle = (step: GoalStep | null): string => (step === null ? 'My target' : 'Change your target');

const sameName = (a: string, b: string) => a.trim().replace(/\s+/g, ' ').toLowerCase() === b.trim().replace(/\s+/g, ' ').toLowerCase();

/**
 * The backend's row for a school kept by name only (picked from the built-in list while the
 * backend was out of reach): a row of the backend's own list, with an id, of the same name.
 */
export function catalogueUniversity(goal: AdmissionGoalRecord, list: UniversityList): UniversityRow | null {
  if (!isNotCatalogued(goal) || !goal.universityName || list.source !== 'api') return null;
  const name = goal.universityName;
  return list.data.find((row) => backendId(row.id) !== null && sameName(row.name, name)) ?? null;
}

/** The same for the goal's course among the courses the backend lists for the matched school. */
export function catalogueCourse(goal: AdmissionGoalRecord, list: CourseList): CourseRow | null {
  if (!goal.courseName || backendId(goal.courseId) !== null || list.source !== 'api') return null;
  const name = goal.courseName;
  return list.data.find((row) => backendId(row.id) !== null && sameName(row.name, name)) ?? null;
}
