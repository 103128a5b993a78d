// The progress screen's rules: the two replies read once into clean shapes, and every text,
// colour and bar size the screen and its activity panel draw.
import type { Id } from '../../shell/ids';
import { isRecord, nonEmptyText, numberOrZero } from '../../shell/json';
import { type StatusColours, statusColours, type ThemePalette } from '../../shell/theme/theme';
import { plural } from '../../shell/words';

export type Trend = 'up' | 'down' | 'flat';

export interface SubjectStat {
  id: Id;
  name: string;
  /** Right answers out of every question set, in percent. */
  accuracy: number;
  questionsAnswered: number;
  /** The questions set, answered or left blank; null when the reply does not say. */
  questionsSet: number | null;
  attempts: number;
  marksLost: number;
  trend: Trend | null;
  trendDelta: number;
  /** The recent attempts' accuracies, oldest first. */
  history: number[];
  bestAccuracy: number;
}

export interface OverallStat {
  accuracy: number;
  correctAnswers: number;
  questionsAnswered: number;
  questionsSet: number | null;
  testsTaken: number;
  subjectsTracked: number;
  strongest: string | null;
  weakest: string | null;
}

export interface SubjectPerformance {
  /** Weakest first, as the backend ranks them. */
  subjects: SubjectStat[];
  overall: OverallStat;
}

export type ActivityKind = 'pdf' | 'video' | 'flashcards' | 'game';

export interface WeekDay {
  date: string;
  minutes: number;
  isFuture: boolean;
  isToday: boolean;
}

export interface RecentItem {
  kind: string;
  itemId: string;
  day: string;
  title: string | null;
  progress: number | null;
}

export interface StudyProgress {
  streak: { current: number; best: number; studiedToday: boolean };
  week: { days: WeekDay[]; daysStudied: number };
  cbt: { quizzes: number; questions: number; averageScore: number };
  pdf: { items: number; minutes: number };
  video: { items: number; completed: number; minutes: number };
  flashcards: { count: number; sessions: number; minutes: number };
  games: { sessions: number };
  recent: RecentItem[];
}

const record = (value: unknown): Record<string, unknown> => (isRecord(value) ? value : {});
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const idOf = (value: unknown): Id | null => (typeof value === 'number' && Number.isFinite(value) ? value : (nonEmptyText(value) ?? null));
const TRENDS: readonly unknown[] = ['up', 'down', 'flat'] satisfies Trend[];
const countOrNull = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : null);

/** A subject the student can practise; one without an id cannot be opened, so it is left out. */
function subjectFrom(value: unknown): SubjectStat | null {
  if (!isRecord(value)) return null;
  const id = idOf(value.id);
  if (id === null) return null;
  return {
    id,
    name: nonEmptyText(value.name) ?? '',
    accuracy: numberOrZero(value.accuracy),
    questionsAnswered: numberOrZero(value.questionsAnswered),
    questionsSet: countOrNull(value.questionsSet),
    attempts: numberOrZero(value.attempts),
    marksLost: numberOrZero(value.marksLost),
    trend: TRENDS.includes(value.trend) ? (value.trend as Trend) : null,
    trendDelta: numberOrZero(value.trendDelta),
    history: list(value.history).filter(isRecord).map((attempt) => numberOrZero(attempt.accuracy)),
    bestAccuracy: numberOrZero(value.bestAccuracy),
  };
}

/** GET /stats/subject-performance in one clean shape: absent numbers read 0, absent lists empty. */
export function performanceFrom(reply: unknown): SubjectPerformance {
  const data = record(reply);
  const overall = record(data.overall);
  return {
    subjects: list(data.subjects)
      .map(subjectFrom)
      .filter((subject): subject is SubjectStat => subject !== null),
    overall: {
      accuracy: numberOrZero(overall.accuracy),
      correctAnswers: numberOrZero(overall.correctAnswers),
      questionsAnswered: numberOrZero(overall.questionsAnswered),
      questionsSet: countOrNull(overall.questionsSet),
      testsTaken: numberOrZero(overall.testsTaken),
      subjectsTracked: numberOrZero(overall.subjectsTracked),
      strongest: nonEmptyText(overall.strongest) ?? null,
      weakest: nonEmptyText(overall.weakest) ?? null,
    },
  };
}

function dayFrom(value: unknown): WeekDay {
  const day = record(value);
  return { date: nonEmptyText(day.date) ?? '', minutes: numberOrZero(day.minutes), isFuture: day.isFuture === true, isToday: day.isToday === true };
}

function recentFrom(value: unknown): RecentItem {
  const item = record(value);
  const progress = item.progress;
  return {
    kind: typeof item.kind === 'string' ? item.kind : '',
    itemId: typeof item.itemId === 'number' ? String(item.itemId) : typeof item.itemId === 'string' ? item.itemId : '',
    day: nonEmptyText(item.day) ?? '',
    title: nonEmptyText(item.title) ?? null,
    progress: typeof progress === 'number' && Number.isFinite(progress) ? progress : null,
  };
}

/** The activity summary in one clean shape; null when its week's days are not a list (nothing to draw). */
export function progressFrom(reply: unknown): StudyProgress | null {
  const data = record(reply);
  const week = record(data.week);
  if (!Array.isArray(week.days)) return null;
  const streak = record(data.streak);
  const cbt = record(data.cbt);
  const pdf = record(data.pdf);
  const video = record(data.video);
  const flashcards = record(data.flashcards);
  return {
    streak: { current: numberOrZero(streak.current), best: numberOrZero(streak.best), studiedToday: streak.studiedToday === true },
    week: { days: week.days.slice(0, WEEK_LETTERS.length).map(dayFrom), daysStudied: numberOrZero(week.daysStudied) },
    cbt: { quizzes: numberOrZero(cbt.quizzes), questions: numberOrZero(cbt.questions), averageScore: numberOrZero(cbt.averageScore) },
    pdf: { items: numberOrZero(pdf.items), minutes: numberOrZero(pdf.minutes) },
    video: { items: numberOrZero(video.items), completed: numberOrZero(video.completed), minutes: numberOrZero(video.minutes) },
    flashcards: { count: numberOrZero(flashcards.count), sessions: numberOrZero(flashcards.sessions), minutes: numberOrZero(flashcards.minutes) },
    games: { sessions: numberOrZero(record(data.games).sessions) },
    recent: list(data.recent).map(recentFrom),
  };
}

// ---- Numbers as text

/** A percentage or point figure as shown: whole numbers as they are, others to one decimal. */
export const figure = (value: number): string => String(Math.round(value * 10) / 10);

/** "45 min" below an hour, else "1h 15m". */
export function studyTime(minutes: number): string {
  const whole = Math.max(0, Math.round(minutes));
  if (whole < 60) return `${String(whole)} min`;
  return `${String(Math.floor(whole / 60))}h ${String(whole % 60)}m`;
}

// ---- Subjects

export interface Band {
  label: string;
  color: string;
}

export function accuracyBand(accuracy: number, theme: Pick<ThemePalette, 'mode' | 'primary'>): Band {
  const status = statusColours(theme);
  if (accuracy >= 75) return { label: 'Solid', color: status.success };
  if (accuracy >= 50) return { label: 'Getting there', color: theme.primary };
  return { label: 'Needs work', color: status.warning };
}

/** The accuracy bar's fill in percent: a sliver even at 0, never past full. */
export const accuracyFill = (accuracy: number): number => Math.min(100, Math.max(2, accuracy));

export interface TrendLine {
  trend: Trend | null;
  text: string;
  /** Null: the screen's muted text colour. */
  color: string | null;
}

const TREND_LOOK: Record<Trend, { label: string; status: keyof StatusColours | null }> = {
  up: { label: 'improving', status: 'success' },
  down: { label: 'slipping', status: 'danger' },
  flat: { label: 'holding steady', status: null },
};

export function trendLine(trend: Trend | null, delta: number, theme: Pick<ThemePalette, 'mode'>): TrendLine {
  if (trend === null) return { trend, text: 'One attempt so far — no trend yet', color: null };
  const { label, status } = TREND_LOOK[trend];
  const color = status === null ? null : statusColours(theme)[status];
  const shown = Math.round(delta * 10) / 10;
  const change = trend === 'flat' || shown === 0 ? '' : shown > 0 ? ` +${figure(shown)} pts` : ` ${figure(shown)} pts`;
  return { trend, text: label + change, color };
}

/** A subject with nothing answered has no accuracy to rank: it is shown apart, not as the weakest. */
export const isStarted = (subject: SubjectStat): boolean => subject.questionsAnswered > 0;

/** "12 answered", or "12 of 40 answered" when some of the questions set were left blank. */
function answeredText(answered: number, set: number | null): string {
  return set !== null && set > answered ? `${figure(answered)} of ${figure(set)} answered` : `${figure(answered)} answered`;
}

export interface SubjectCardText {
  answered: string;
  accuracy: string;
  marksLost: string;
  label: string;
  /** The chart's note, or null when there is no chart (one attempt or none). */
  history: string | null;
}

export function subjectCardText(subject: SubjectStat): SubjectCardText {
  const accuracy = figure(subject.accuracy);
  const marks = figure(subject.marksLost);
  return {
    answered: `${answeredText(subject.questionsAnswered, subject.questionsSet)} · ${plural(subject.attempts, 'attempt')}`,
    accuracy: `${accuracy}%`,
    marksLost: `${marks} marks lost`,
    label: `${subject.name}, ${accuracy} percent, ${marks} marks lost. Practise it.`,
    history: subject.history.length > 1 ? `last ${String(subject.history.length)} · best ${figure(subject.bestAccuracy)}%` : null,
  };
}

export interface NotStartedText {
  detail: string;
  label: string;
}

/** A subject sat but not answered: no accuracy, marks lost or trend, only the way to practise it. */
export function notStartedText(subject: SubjectStat): NotStartedText {
  const set = subject.questionsSet !== null && subject.questionsSet > 0 ? `${plural(subject.questionsSet, 'question')} left blank · ` : '';
  return { detail: `${set}${plural(subject.attempts, 'attempt')}`, label: `${subject.name}, not started. Practise it.` };
}

export interface Tile {
  title: string;
  value: string;
  detail: string;
}

export interface ProgressView {
  /** The subjects with answers, weakest first as the backend ranks them. */
  ranked: SubjectStat[];
  /** Those with nothing answered, in the reply's order. */
  notStarted: SubjectStat[];
  tiles: Tile[];
  strength: string | null;
  /** Says what the percentages count when some questions were left blank; null otherwise. */
  baseNote: string | null;
}

/**
 * What the subject section shows. Every figure keeps one base: the overall percentage and its
 * count are both right answers out of the questions set (when the reply gives that number;
 * otherwise the two counts are named apart), and marks lost is the weakest subject that has answers.
 */
export function progressView({ subjects, overall }: SubjectPerformance): ProgressView {
  const ranked = subjects.filter(isStarted);
  const notStarted = subjects.filter((subject) => !isStarted(subject));
  const weakest = ranked.at(0);
  const right = figure(overall.correctAnswers);
  const count =
    overall.questionsSet !== null && overall.questionsSet > 0
      ? `${right} of ${figure(overall.questionsSet)} right`
      : `${right} right · ${figure(overall.questionsAnswered)} answered`;
  const tiles: Tile[] = [
    { title: 'Overall', value: `${figure(overall.accuracy)}%`, detail: count },
    { title: overall.testsTaken === 1 ? 'Test' : 'Tests', value: figure(overall.testsTaken), detail: plural(overall.subjectsTracked, 'subject') },
    weakest ? { title: 'Marks lost', value: figure(weakest.marksLost), detail: weakest.name } : { title: 'Marks lost', value: '–', detail: 'Nothing answered yet' },
  ];
  // A name the backend ranked from a subject with nothing answered gives way to the ranked list's own.
  const unranked = new Set(notStarted.map((subject) => subject.name));
  const strongestRanked = ranked.reduce<SubjectStat | undefined>((best, subject) => (best === undefined || subject.accuracy > best.accuracy ? subject : best), undefined);
  const strength = strengthLine({
    ...overall,
    weakest: overall.weakest !== null && unranked.has(overall.weakest) ? (weakest?.name ?? null) : overall.weakest,
    strongest: overall.strongest !== null && unranked.has(overall.strongest) ? (strongestRanked?.name ?? null) : overall.strongest,
  });
  const blanks = overall.questionsSet !== null && overall.questionsSet > overall.questionsAnswered;
  const baseNote = blanks ? 'Percentages count every question set, so one left blank counts as wrong.' : null;
  return { ranked, notStarted, tiles, strength, baseNote };
}

export function strengthLine({ strongest, weakest }: Pick<OverallStat, 'strongest' | 'weakest'>): string | null {
  return strongest !== null && weakest !== null && strongest !== weakest ? `Strongest in ${strongest}, weakest in ${weakest}.` : null;
}

// ---- The mini bar chart

export interface ChartBar {
  height: number;
  opacity: number;
}

export function chartBars(values: readonly number[], height: number, highlightLast: boolean): ChartBar[] {
  return values.map((value, at) => ({
    height: Math.max(3, (Math.min(100, Math.max(0, value)) / 100) * height),
    opacity: highlightLast && at < values.length - 1 ? 0.42 : 1,
  }));
}

export const chartLabel = (values: readonly number[]): string => `Recent results: ${values.map((value) => `${figure(value)}%`).join(', ')}`;

// ---- The activity panel

export const WEEK_LETTERS = ['M', 'T', 'W', 'T', 'F', 'S', 'S'] as const;

export interface StreakText {
  lit: boolean;
  title: string;
  detail: string;
}

export function streakText({ current, best, studiedToday }: StudyProgress['streak']): StreakText {
  const lit = current > 0;
  const title = lit ? `${String(current)}-day study streak` : 'No streak yet';
  let detail: string;
  if (studiedToday) detail = `Today counted.${best > current ? ` Best: ${plural(best, 'day')}.` : ' Your best yet.'}`;
  else detail = lit ? 'Study anything today to keep it going.' : 'A quiz, a PDF, a video or flashcards: any of them starts one.';
  return { lit, title, detail };
}

export function weekTotal({ days, daysStudied }: StudyProgress['week']): string {
  const minutes = days.reduce((sum, day) => sum + day.minutes, 0);
  return minutes > 0 ? `${studyTime(minutes)} · ${plural(daysStudied, 'day')}` : 'Nothing yet';
}

export interface WeekBar {
  letter: string;
  /** Percent of the bar's height. */
  fill: number;
  /** Future days have no track to fill. */
  track: boolean;
  today: boolean;
}

export function weekBars(days: readonly WeekDay[]): WeekBar[] {
  const scale = Math.max(30, ...days.map((day) => day.minutes));
  return days.map((day, at) => ({
    letter: WEEK_LETTERS[at] ?? '',
    fill: day.minutes > 0 ? Math.min(100, Math.max(8, Math.round((day.minutes / scale) * 100))) : 0,
    track: !day.isFuture,
    today: day.isToday,
  }));
}

export function weekLabel(days: readonly WeekDay[]): string {
  return days.map((day, at) => `${WEEK_LETTERS[at] ?? ''}: ${plural(Math.round(day.minutes), 'minute')}`).join(', ');
}

export interface ActivityTile extends Tile {
  /** False for "None yet". */
  some: boolean;
}

export function activityTiles({ cbt, pdf, video, flashcards }: StudyProgress): ActivityTile[] {
  const none = (title: string, detail: string): ActivityTile => ({ title, value: 'None yet', detail, some: false });
  return [
    cbt.quizzes > 0
      ? { title: 'CBT', value: plural(cbt.quizzes, 'quiz', 'quizzes'), detail: `${figure(cbt.questions)} questions · ${figure(cbt.averageScore)}% average`, some: true }
      : none('CBT', 'Finished quizzes show here'),
    pdf.items > 0 ? { title: 'PDFs', value: `${figure(pdf.items)} opened`, detail: `${studyTime(pdf.minutes)} reading`, some: true } : none('PDFs', 'Notes and PDFs'),
    video.items > 0
      ? {
          title: 'Videos',
          value: `${figure(video.items)} watched`,
          detail: `${video.completed > 0 ? `${figure(video.completed)} to the end · ` : ''}${studyTime(video.minutes)} watching`,
          some: true,
        }
      : none('Videos', 'Video lessons'),
    flashcards.count > 0 || flashcards.sessions > 0
      ? { title: 'Flashcards', value: plural(flashcards.count, 'card'), detail: `${plural(flashcards.sessions, 'session')} · ${studyTime(flashcards.minutes)}`, some: true }
      : none('Flashcards', 'Cards reviewed'),
  ];
}

export function gameRoundsLine(sessions: number): string | null {
  return sessions > 0 ? `Plus ${plural(sessions, 'game round')} played.` : null;
}

const KIND_TITLES: Record<ActivityKind, string> = { pdf: 'A PDF', video: 'A video', flashcards: 'Flashcards', game: 'A game' };

export interface RecentRow {
  key: string;
  kind: string;
  title: string;
  progress: string | null;
}

export const RECENT_SHOWN = 5;

export function recentRows(recent: readonly RecentItem[]): RecentRow[] {
  return recent.slice(0, RECENT_SHOWN).map((item, at) => ({
    key: `${item.kind}:${item.itemId}:${String(at)}`,
    kind: item.kind,
    title: item.title ?? (Object.hasOwn(KIND_TITLES, item.kind) ? KIND_TITLES[item.kind as ActivityKind] : item.kind),
    progress: item.progress === null ? null : `${String(Math.round(100 * item.progress))}%`,
  }));
}
