// The rules of the test set-up screen: what each subject's bank allows, the defaults, the time, and
// what the quiz is started with. Pure functions, so every rule is checked without a screen.
import type { QuizMode, QuizRouteParams, QuizSubject } from '../quiz/types';
import { type Id, idText } from '../shell/ids';
import { isRecord, parseJson } from '../shell/json';
import { isEnglish } from '../shell/subjects';

export type YearChoice = number | 'mixed';

/** A subject as the screen keeps it. */
export interface SetupSubject {
  id: Id;
  name: string;
}

export interface YearCounts {
  count: number;
  /** Paper model (as text) to its number of questions. */
  models: Record<string, number>;
}

/** What the bank holds of one subject; a downloaded pack's bank has the same shape. */
export interface SubjectAvailability {
  /** Newest first. */
  years: number[];
  /** Year (as text) to its paper models. */
  papers: Record<string, number[]>;
  /** Questions in the bank; null when the backend does not say. */
  total: number | null;
  /** Year (as text) to its counts; null when the backend does not say. */
  counts: Record<string, YearCounts> | null;
}

/** One subject's remembered choices. */
export interface SubjectSetup {
  year: YearChoice;
  model: number | null;
  practice?: number;
  exam?: number;
}

export const SUBJECT_LIMIT = 4;
export const ENGLISH_LADDER: readonly number[] = [10, 20, 30, 40, 60, 80, 100];
export const SUBJECT_LADDER: readonly number[] = [10, 20, 30, 40, 50, 60];
export const SAME_FOR_ALL_COUNTS: readonly number[] = [10, 20, 30, 40, 50, 60];
export const PRACTICE_DEFAULT = 20;
export const UTME_SECONDS_PER_QUESTION = 40;
export const PRACTICE_SECONDS_PER_QUESTION = 45;
export const MIN_MINUTES = 10;
export const MAX_MINUTES = 180;
export const HOURS_WHEEL: readonly number[] = [0, 1, 2, 3];
export const MINUTES_WHEEL: readonly number[] = Array.from({ length: 12 }, (_, index) => index * 5);
export const PRACTICE_ROUTE_DURATION = 30;
export const REQUEST_TIMEOUT_MS = 12_000;
export const BADGE_COLORS = ['#2563EB', '#7C3AED', '#059669', '#DB2777', '#D97706', '#0891B2', '#DC2626', '#4F46E5'] as const;
export const WARNING_COLOR = '#C2410C';

export const SELECTION_KEY = 'setup.subjects';
export const PER_SUBJECT_KEY = 'setup.perSubject';

export const EMPTY_AVAILABILITY: SubjectAvailability = Object.freeze({ years: [], papers: {}, total: 0, counts: {} });

/**
 * English for the exam's rules (its ladder, its mock-exam default, the "Add English" line).
 * "Literature in English" is a subject of its own and follows the ordinary rules.
 */
export function countsAsEnglish(name: string): boolean {
  return isEnglish(name) && !name.toLowerCase().includes('literature');
}

export function baseLadder(name: string): readonly number[] {
  return countsAsEnglish(name) ? ENGLISH_LADDER : SUBJECT_LADDER;
}

export function mockDefault(name: string): number {
  return countsAsEnglish(name) ? 60 : 40;
}

/** The caller's suggested practice count when, taken as a number, it is a whole number from 1 to 100. */
export function validSuggestedCount(value: unknown): number | null {
  if (typeof value !== 'number' && typeof value !== 'string') return null;
  if (typeof value === 'string' && value.trim() === '') return null;
  const number = Number(value);
  return Number.isInteger(number) && number >= 1 && number <= 100 ? number : null;
}

// ---- availability ------------------------------------------------------------------------------

function finiteNumber(value: unknown): number | null {
  if (typeof value !== 'number' && typeof value !== 'string') return null;
  if (typeof value === 'string' && value.trim() === '') return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

function numberList(value: unknown): number[] {
  if (!Array.isArray(value)) return [];
  return (value as unknown[]).map(finiteNumber).filter((item): item is number => item !== null);
}

function newestFirst(years: number[]): number[] {
  return [...new Set(years)].sort((a, b) => b - a);
}

/** One item of the availability reply. */
export function availabilityFromItem(item: Record<string, unknown>): SubjectAvailability {
  const papers: Record<string, number[]> = {};
  if (Array.isArray(item.papers)) {
    for (const entry of item.papers as unknown[]) {
      if (!isRecord(entry)) continue;
      const year = finiteNumber(entry.year);
      if (year !== null) papers[String(year)] = numberList(entry.models);
    }
  }
  let counts: Record<string, YearCounts> | null = null;
  if (Array.isArray(item.counts)) {
    counts = {};
    for (const entry of item.counts as unknown[]) {
      if (!isRecord(entry)) continue;
      const year = finiteNumber(entry.year);
      if (year === null) continue;
      const models: Record<string, number> = {};
      if (Array.isArray(entry.models)) {
        for (const row of entry.models as unknown[]) {
          if (!isRecord(row)) continue;
          const model = finiteNumber(row.model);
          const count = finiteNumber(row.count);
          if (model !== null && count !== null) models[String(model)] = count;
        }
      }
      counts[String(year)] = { count: finiteNumber(entry.count) ?? 0, models };
    }
  }
  return {
    years: newestFirst(numberList(item.years)),
    papers,
    total: typeof item.total === 'number' && Number.isFinite(item.total) ? item.total : null,
    counts,
  };
}

/** The availability reply for the requested ids: a requested id without an item gets the empty availability. */
export function availabilityFromReply(reply: unknown, requested: readonly Id[]): Record<string, SubjectAvailability> {
  const items = Array.isArray(reply) ? (reply as unknown[]) : [];
  const found = new Map<string, SubjectAvailability>();
  for (const item of items) {
    if (!isRecord(item)) continue;
    const id = item.subjectId;
    if ((typeof id !== 'string' && typeof id !== 'number') || found.has(idText(id))) continue;
    found.set(idText(id), availabilityFromItem(item));
  }
  const result: Record<string, SubjectAvailability> = {};
  for (const id of requested) result[idText(id)] = found.get(idText(id)) ?? EMPTY_AVAILABILITY;
  return result;
}

/** A downloaded pack's bank summary, read as availability; anything unreadable is the empty availability. */
export function availabilityFromBank(bank: unknown): SubjectAvailability {
  if (!isRecord(bank)) return EMPTY_AVAILABILITY;
  const papers: Record<string, number[]> = {};
  if (isRecord(bank.papers)) {
    for (const [year, models] of Object.entries(bank.papers)) papers[year] = numberList(models);
  }
  const counts: Record<string, YearCounts> = {};
  if (isRecord(bank.counts)) {
    for (const [year, entry] of Object.entries(bank.counts)) {
      if (!isRecord(entry)) continue;
      const models: Record<string, number> = {};
      if (isRecord(entry.models)) {
        for (const [model, count] of Object.entries(entry.models)) {
          const number = finiteNumber(count);
          if (number !== null) models[model] = number;
        }
      }
      counts[year] = { count: finiteNumber(entry.count) ?? 0, models };
    }
  }
  return {
    years: newestFirst(numberList(bank.years)),
    papers,
    total: typeof bank.total === 'number' && Number.isFinite(bank.total) ? bank.total : null,
    counts,
  };
}

// ---- one subject's year, paper and count -------------------------------------------------------

export function effectiveYear(chosen: YearChoice | undefined, availability: SubjectAvailability | undefined): YearChoice {
  const year = chosen ?? 'mixed';
  if (year === 'mixed') return 'mixed';
  return availability && !availability.years.includes(year) ? 'mixed' : year;
}

/** The year's paper models, ascending; none for any year. */
export function papersOf(year: YearChoice, availability: SubjectAvailability | undefined): number[] {
  if (year === 'mixed' || !availability) return [];
  return [...new Set(availability.papers[String(year)] ?? [])].sort((a, b) => a - b);
}

export function effectivePaper(chosen: number | null | undefined, papers: readonly number[]): number | null {
  if (papers.length === 0) return null;
  if (chosen !== null && chosen !== undefined && papers.includes(chosen)) return chosen;
  return papers[0] ?? null;
}

/**
 * How many questions the bank holds for the choice; null when that is not known (the availability
 * is missing, or the backend gives no total, or no per-year counts for a chosen year), which sets
 * no limit and never blocks the start.
 */
export function availableCount(availability: SubjectAvailability | undefined, year: YearChoice, paper: number | null): number | null {
  if (!availability || availability.total === null) return null;
  if (year === 'mixed') return availability.total;
  if (availability.counts === null) return null;
  const entry = availability.counts[String(year)];
  if (!entry) return 0;
  if (paper !== null) {
    const byModel = entry.models[String(paper)];
    if (byModel !== undefined) return byModel;
  }
  return entry.count;
}

export interface LadderStep {
  value: number;
  /** The number, or "All" for the whole of a bank smaller than every step. */
  label: string;
}

export function ladderOf(name: string, available: number | null): LadderStep[] {
  const base = baseLadder(name);
  const values = available === null ? [...base] : base.filter((value) => value <= available);
  if (values.length === 0 && available !== null && available > 0) values.push(available);
  return values.map((value) => ({ value, label: base.includes(value) ? String(value) : 'All' }));
}

export interface DesiredCounts {
  practice: Record<string, number>;
  exam: Record<string, number>;
}

export function desiredCount(mode: QuizMode, subject: SetupSubject, desired: DesiredCounts, suggested: number | null): number {
  const chosen = desired[mode][idText(subject.id)];
  if (chosen !== undefined) return chosen;
  if (mode === 'exam') return mockDefault(subject.name);
  return suggested ?? PRACTICE_DEFAULT;
}

export function usedCount(ladder: readonly LadderStep[], desired: number): number {
  if (ladder.length === 0) return 0;
  let used: number | null = null;
  for (const step of ladder) if (step.value <= desired && (used === null || step.value > used)) used = step.value;
  return used ?? Math.min(...ladder.map((step) => step.value));
}

// ---- the whole selection -----------------------------------------------------------------------

export interface SetupChoices {
  mode: QuizMode;
  years: Record<string, YearChoice>;
  papers: Record<string, number>;
  desired: DesiredCounts;
  suggested: number | null;
}

/** Everything the screen shows and starts with for one selected subject. */
export interface SubjectPlan {
  subject: SetupSubject;
  availability: SubjectAvailability | undefined;
  year: YearChoice;
  papers: number[];
  paper: number | null;
  available: number | null;
  ladder: LadderStep[];
  desired: number;
  used: number;
}

export function planSubject(subject: SetupSubject, availability: SubjectAvailability | undefined, choices: SetupChoices): SubjectPlan {
  const key = idText(subject.id);
  const year = effectiveYear(choices.years[key], availability);
  const papers = papersOf(year, availability);
  const paper = effectivePaper(choices.papers[key], papers);
  const available = availableCount(availability, year, paper);
  const ladder = ladderOf(subject.name, available);
  const desired = desiredCount(choices.mode, subject, choices.desired, choices.suggested);
  return { subject, availability, year, papers, paper, available, ladder, desired, used: usedCount(ladder, desired) };
}

export function planSelection(selection: readonly SetupSubject[], availability: Readonly<Record<string, SubjectAvailability>>, choices: SetupChoices): SubjectPlan[] {
  return selection.map((subject) => planSubject(subject, availability[idText(subject.id)], choices));
}

export function totalQuestions(plans: readonly SubjectPlan[]): number {
  return plans.reduce((sum, plan) => sum + plan.used, 0);
}

/** At least one subject, and none whose bank is known to hold nothing for the choice. */
export function canStart(plans: readonly SubjectPlan[]): boolean {
  return plans.length > 0 && plans.every((plan) => plan.available !== 0);
}

/** Years every selected subject has, newest first. */
export function sharedYears(plans: readonly SubjectPlan[]): number[] {
  if (plans.length === 0) return [];
  const [first, ...rest] = plans;
  return (first?.availability?.years ?? []).filter((year) => rest.every((plan) => plan.availability?.years.includes(year) === true));
}

export function sameYearOn(plans: readonly SubjectPlan[], year: YearChoice): boolean {
  return plans.length > 0 && plans.every((plan) => plan.year === year);
}

/** Which "Same for all" count chip is on: the UTME defaults, one number, or none. */
export function sameCountState(plans: readonly SubjectPlan[]): 'utme' | number | null {
  if (plans.length === 0) return null;
  if (plans.every((plan) => plan.desired === mockDefault(plan.subject.name))) return 'utme';
  const first = plans[0]?.desired;
  return first !== undefined && plans.every((plan) => plan.desired === first) ? first : null;
}

/** The desired counts after a "Same for all" count chip: n each, or each subject's mock-exam default. */
export function withSameCount(desired: DesiredCounts, mode: QuizMode, selection: readonly SetupSubject[], count: number | 'utme'): DesiredCounts {
  const next = { ...desired[mode] };
  for (const subject of selection) next[idText(subject.id)] = count === 'utme' ? mockDefault(subject.name) : count;
  return { ...desired, [mode]: next };
}

/**
 * The choices after a "Same for all" year chip: every selected subject takes the year, the years of
 * subjects not selected are forgotten, and every chosen paper is cleared.
 */
export function withSameYear(selection: readonly SetupSubject[], year: YearChoice): { years: Record<string, YearChoice>; papers: Record<string, number> } {
  return { years: Object.fromEntries(selection.map((subject) => [idText(subject.id), year])), papers: {} };
}

// ---- time --------------------------------------------------------------------------------------

export function clampMinutes(minutes: number): number {
  return Math.min(MAX_MINUTES, Math.max(MIN_MINUTES, minutes));
}

/** The UTME pace for the number of questions, in whole five minutes, within the limits. */
export function paceMinutes(total: number): number {
  return clampMinutes(Math.ceil((UTME_SECONDS_PER_QUESTION * Math.max(total, 1)) / 60 / 5) * 5);
}

export function practiceEstimate(total: number): number {
  return Math.max(1, Math.floor((PRACTICE_SECONDS_PER_QUESTION * total) / 60 + 0.5));
}

export function examMinutes(custom: number | null, total: number): number {
  return custom ?? paceMinutes(total);
}

export function wheelHours(minutes: number): number {
  return Math.floor(minutes / 60);
}

export function wheelMinutes(minutes: number): number {
  return minutes % 60;
}

/** The time after turning the hours wheel; three hours is the most, so it takes no minutes. */
export function timeFromHours(hours: number, shownMinutes: number): number {
  return clampMinutes(60 * hours + (hours === 3 ? 0 : shownMinutes));
}

export function timeFromMinutes(shownHours: number, minutes: number): number {
  return clampMinutes(60 * shownHours + minutes);
}

export function timeInWords(minutes: number): string {
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  if (hours === 0) return `${String(rest)} min`;
  return rest === 0 ? `${String(hours)} hr` : `${String(hours)} hr ${String(rest)} min`;
}

export function twoDigits(value: number): string {
  return String(value).padStart(2, '0');
}

// ---- texts -------------------------------------------------------------------------------------

export function questionsText(count: number): string {
  return `${String(count)} ${count === 1 ? 'question' : 'questions'}`;
}

/** The card's meta line. */
export function subjectMeta(plan: SubjectPlan): string {
  const { availability } = plan;
  if (!availability) return 'Finding its years…';
  if (availability.years.length === 0) return 'No questions yet';
  let when: string;
  if (plan.year !== 'mixed') when = String(plan.year);
  else if (availability.years.length > 1) when = `${String(availability.years.length)} years, mixed`;
  else when = 'any year';
  return `${questionsText(plan.used)} from ${when}`;
}

export function noQuestionsNotice(plan: SubjectPlan): string {
  return plan.year === 'mixed'
    ? `There are no ${plan.subject.name} questions yet. Remove it to start.`
    : `No ${plan.subject.name} questions for ${String(plan.year)}. Choose another year.`;
}

export function summaryLine(plans: readonly SubjectPlan[], mode: QuizMode, custom: number | null): string {
  if (plans.length === 0) return 'Choose at least one subject';
  const total = totalQuestions(plans);
  const subjects = `${String(plans.length)} ${plans.length === 1 ? 'subject' : 'subjects'}`;
  const time = mode === 'exam' ? `${timeInWords(examMinutes(custom, total))} timed` : `about ${String(practiceEstimate(total))} min`;
  return `${subjects} · ${String(total)} questions · ${time}`;
}

/** The line under the wheels, and whether it offers to go back to the pace. */
export function paceLine(total: number, custom: number | null): { text: string; offerPace: boolean } {
  const pace = paceMinutes(total);
  if (custom === null || custom === pace) return { text: `The UTME pace for ${total === 0 ? 'these' : String(total)} questions.`, offerPace: false };
  return { text: `The UTME pace would be ${timeInWords(pace)}.`, offerPace: true };
}

export function badgeText(name: string): string {
  return name.slice(0, 2).toUpperCase();
}

export function badgeColor(name: string): string {
  let sum = 0;
  for (const character of name) sum += character.charCodeAt(0);
  return BADGE_COLORS[sum % BADGE_COLORS.length] as string;
}

/** The first English subject of the list, when the mock exam lacks English and has room for it. */
export function addEnglishTarget(subjects: readonly SetupSubject[], selection: readonly SetupSubject[], mode: QuizMode): SetupSubject | null {
  if (mode !== 'exam' || selection.length >= SUBJECT_LIMIT) return null;
  if (selection.some((subject) => countsAsEnglish(subject.name))) return null;
  return subjects.find((subject) => countsAsEnglish(subject.name)) ?? null;
}

// ---- stored choices and the selection ----------------------------------------------------------

function yearChoice(value: unknown): YearChoice | undefined {
  if (value === 'mixed') return 'mixed';
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

function countChoice(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isInteger(value) && value > 0 ? value : undefined;
}

export interface StoredChoices {
  years: Record<string, YearChoice>;
  papers: Record<string, number>;
  desired: DesiredCounts;
}

/** The remembered choices of "setup.perSubject"; the practice counts are left out when the caller suggested one. */
export function storedChoices(text: string | null, suggestedGiven: boolean): StoredChoices {
  const result: StoredChoices = { years: {}, papers: {}, desired: { practice: {}, exam: {} } };
  const stored = parseJson(text);
  if (!isRecord(stored)) return result;
  for (const [id, entry] of Object.entries(stored)) {
    if (!isRecord(entry)) continue;
    const year = yearChoice(entry.year);
    if (year !== undefined) result.years[id] = year;
    if (typeof entry.model === 'number' && Number.isFinite(entry.model)) result.papers[id] = entry.model;
    const exam = countChoice(entry.exam);
    if (exam !== undefined) result.desired.exam[id] = exam;
    const practice = countChoice(entry.practice);
    if (practice !== undefined && !suggestedGiven) result.desired.practice[id] = practice;
  }
  return result;
}

/** Stored choices under the ones made on the screen: the student's own win. */
export function mergeStored(stored: StoredChoices, current: Pick<SetupChoices, 'years' | 'papers' | 'desired'>): Pick<SetupChoices, 'years' | 'papers' | 'desired'> {
  return {
    years: { ...stored.years, ...current.years },
    papers: { ...stored.papers, ...current.papers },
    desired: { practice: { ...stored.desired.practice, ...current.desired.practice }, exam: { ...stored.desired.exam, ...current.desired.exam } },
  };
}

/** "setup.perSubject" after a start: the started subjects' choices, every other entry and key kept. */
export function updatedPerSubject(text: string | null, plans: readonly SubjectPlan[], mode: QuizMode, desired: DesiredCounts): string {
  const parsed = parseJson(text);
  const stored: Record<string, unknown> = isRecord(parsed) ? { ...parsed } : {};
  for (const plan of plans) {
    const key = idText(plan.subject.id);
    const previous = stored[key];
    const entry: Record<string, unknown> = isRecord(previous) ? { ...previous } : {};
    entry.year = plan.year;
    entry.model = plan.paper;
    const chosen = desired[mode][key];
    if (chosen !== undefined) entry[mode] = chosen;
    stored[key] = entry;
  }
  return JSON.stringify(stored);
}

/** Subject records from the route or from storage, as {id, name}; anything else is dropped. */
export function subjectRecords(value: unknown): SetupSubject[] {
  if (!Array.isArray(value)) return [];
  const records: SetupSubject[] = [];
  for (const item of value as unknown[]) {
    if (!isRecord(item)) continue;
    const id = item.id ?? item._id;
    if ((typeof id === 'string' && id !== '') || (typeof id === 'number' && Number.isFinite(id))) {
      records.push({ id, name: typeof item.name === 'string' ? item.name : '' });
    }
  }
  return records;
}

/**
 * The opening selection: the wanted subjects that the loaded list holds, under the list's names,
 * downloaded ones only when offline, without repeats, at most four.
 */
export function initialSelection(wanted: readonly SetupSubject[], subjects: readonly SetupSubject[], downloaded: ((id: string) => boolean) | null): SetupSubject[] {
  const byId = new Map(subjects.map((subject) => [idText(subject.id), subject]));
  const selection: SetupSubject[] = [];
  const taken = new Set<string>();
  for (const want of wanted) {
    const key = idText(want.id);
    const subject = byId.get(key);
    if (!subject || taken.has(key) || (downloaded && !downloaded(key))) continue;
    taken.add(key);
    selection.push({ id: subject.id, name: subject.name });
    if (selection.length === SUBJECT_LIMIT) break;
  }
  return selection;
}

/** The ids to ask availability for, in text order. */
export function availabilityRequestIds(selection: readonly SetupSubject[], known: Readonly<Record<string, SubjectAvailability>>): string[] {
  return [...new Set(selection.map((subject) => idText(subject.id)))].filter((id) => !Object.hasOwn(known, id)).sort();
}

// ---- the quiz's route ---------------------------------------------------------------------------

/** What the quiz starts with: any year and no paper are left out rather than sent empty. */
export function quizRouteParams(plans: readonly SubjectPlan[], mode: QuizMode, custom: number | null): QuizRouteParams {
  const subjects = plans.map(
    (plan): QuizSubject => ({
      subjectId: idText(plan.subject.id),
      ...(plan.year === 'mixed' ? {} : { year: plan.year }),
      ...(plan.paper === null ? {} : { paperModel: plan.paper }),
      numberOfQuestions: plan.used,
    }),
  );
  return {
    subjects,
    originalSubjects: plans.map((plan) => ({ id: plan.subject.id, name: plan.subject.name })),
    mode,
    duration: mode === 'exam' ? examMinutes(custom, totalQuestions(plans)) : PRACTICE_ROUTE_DURATION,
  };
}
