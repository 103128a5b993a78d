// The rules of the subject list that leads to the test set-up: the subjects it shows, the
// weak-subject preselection, ticking, and the years offered per subject.
import { type Id, idText } from '../shell/ids';
import type { LocalSubject } from '../shell/storage/localLists';
import { weakSubjectBankName } from '../shell/mascot/mascotCopy';
import { displaySubjectName, normaliseSubjects, type Subject } from '../shell/subjects';
import { SUBJECT_LIMIT } from './examConfigRules';

export const DEFAULT_YEAR = '2023';

/** "2026" down to "1994", newest first. */
export const YEAR_CHOICES: readonly string[] = Array.from({ length: 33 }, (_, index) => String(2026 - index));

export interface PickedSubject {
  id: string;
  name: string;
  [field: string]: unknown;
}

export interface Picks {
  selection: PickedSubject[];
  /** Subject id (as text) to its year. */
  years: Record<string, string>;
}

export const NO_PICKS: Picks = { selection: [], years: {} };

/** The backend's subjects, a list or a reply holding `subjects`, under their display names. */
export function pickerSubjects(reply: unknown): Subject[] {
  return normaliseSubjects(reply);
}

/** The device's seeded subjects, read like the backend's. */
export function localPickerSubjects(subjects: readonly LocalSubject[]): Subject[] {
  return normaliseSubjects(subjects.map((subject) => ({ id: subject.key, name: subject.title })));
}

/**
 * The subjects the weak subjects name, first four, each with the default year. A weak subject
 * finds its bank subject under the onboarding choice's bank name ("CRK" is "Christian Religious
 * Studies") or under its own name; letter case is ignored.
 */
export function weakPreselection(subjects: readonly Subject[], weakSubjects: readonly string[]): Picks {
  const shown = (name: string) => displaySubjectName(name).toLowerCase();
  const weak = new Set(weakSubjects.flatMap((name) => [shown(name), shown(weakSubjectBankName(name))]));
  const selection = subjects
    .filter((subject) => weak.has(shown(subject.name)))
    .slice(0, SUBJECT_LIMIT)
    .map((subject): PickedSubject => ({ ...subject, id: idText(subject.id), name: subject.name }));
  return { selection, years: Object.fromEntries(selection.map((subject) => [subject.id, DEFAULT_YEAR])) };
}

export function isPicked(picks: Picks, id: Id): boolean {
  return picks.selection.some((subject) => subject.id === idText(id));
}

/**
 * Ticks or unticks a subject. English is ticked like any other subject, so one that the
 * preselection added can be taken off again. With four ticked, a fifth is refused.
 */
export function togglePick(picks: Picks, subject: Subject): { picks: Picks; limitReached: boolean } {
  const id = idText(subject.id);
  if (isPicked(picks, id)) {
    const years = Object.fromEntries(Object.entries(picks.years).filter(([key]) => key !== id));
    return { picks: { selection: picks.selection.filter((entry) => entry.id !== id), years }, limitReached: false };
  }
  if (picks.selection.length >= SUBJECT_LIMIT) return { picks, limitReached: true };
  return { picks: { selection: [...picks.selection, { id, name: subject.name }], years: { ...picks.years, [id]: DEFAULT_YEAR } }, limitReached: false };
}

export function yearOf(picks: Picks, id: Id): string {
  return picks.years[idText(id)] ?? DEFAULT_YEAR;
}

export function withYear(picks: Picks, id: Id, year: string): Picks {
  return { ...picks, years: { ...picks.years, [idText(id)]: year } };
}

/** What the test set-up is opened with. */
export function configParams(picks: Picks): { selectedSubjects: { id: string; name: string }[]; subjectYears: Record<string, string> } {
  return {
    selectedSubjects: picks.selection.map((subject) => ({ id: subject.id, name: subject.name })),
    subjectYears: Object.fromEntries(picks.selection.map((subject) => [subject.id, yearOf(picks, subject.id)])),
  };
}
