// The rules of the Home cards, free of drawing: the continue suggestion and its texts, the week's
// dots, the resume card's lines and the weekly challenge's one line. Replies from the dashboard and
// the challenge service are read here without trusting their shape.
import { dayText, wallTime, weekdayName } from '../../shell/dates';
import { type Id, idText } from '../../shell/ids';
import { isRecord, nonEmptyText, numberOrZero } from '../../shell/json';
import { timeOf } from '../../shell/serverClock';
import type { MediaResumePoint, QuizSnapshot } from '../../shell/storage/resumeStore';
import { ordinal, plural, thousands } from '../../shell/words';
import type { LeaderboardResult } from '../../competition/leaderboard/leaderboardService';
import type { Challenge as ServiceChallenge, ChallengeAttempt as ServiceAttempt } from '../../competition/challenge/challengeService';

export type StudyMode = 'exam' | 'practice';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const modeOf = (value: unknown): StudyMode => (value === 'exam' ? 'exam' : 'practice');

// ---------------------------------------------------------------------------------------------
// Continue card

/** The dashboard's last finished practice, as the backend may send it. */
export interface LastSession {
  subjects?: unknown;
  mode?: unknown;
  correctAnswers?: unknown;
  totalQuestions?: unknown;
  endedAt?: unknown;
}

export interface SuggestedSubject {
  id: Id;
  name: string;
}

export interface ContinueSuggestion {
  kind: 'continue';
  subjects: SuggestedSubject[];
  mode: StudyMode;
  questionCount: number;
  lastCorrect: number;
  lastTotal: number;
  endedAt: string | null;
}

export const SUGGESTED_QUESTION_COUNT = 20;
export const DAILY_QUESTION_GOAL = 30;
/** Seconds a question takes, for the time a practice is said to need. */
const SECONDS_PER_QUESTION = 45;

const isId = (value: unknown): value is Id => (typeof value === 'string' && value !== '') || (typeof value === 'number' && Number.isFinite(value));

/** Carrying on with the subjects of the last practice, or null when none of them has an id. */
export function chooseSession({ lastSession }: { lastSession: unknown }): ContinueSuggestion | null {
  if (!isRecord(lastSession)) return null;
  const listed: unknown[] = Array.isArray(lastSession.subjects) ? lastSession.subjects : [];
  const subjects = listed.flatMap((subject): SuggestedSubject[] =>
    isRecord(subject) && isId(subject.id) ? [{ id: subject.id, name: typeof subject.name === 'string' ? subject.name : '' }] : [],
  );
  if (subjects.length === 0) return null;
  return {
    kind: 'continue',
    subjects,
    mode: modeOf(lastSession.mode),
    questionCount: SUGGESTED_QUESTION_COUNT,
    lastCorrect: numberOrZero(lastSession.correctAnswers),
    lastTotal: numberOrZero(lastSession.totalQuestions),
    endedAt: nonEmptyText(lastSession.endedAt) ?? null,
  };
}

const localMidnight = (ms: number): number => {
  const day = new Date(ms);
  return new Date(day.getFullYear(), day.getMonth(), day.getDate()).getTime();
};

/** Local calendar days from the day of `then` to the day of `now`; a day of 23 or 25 hours still counts as one. */
export function calendarDaysBetween(then: number, now: number): number {
  return Math.round((localMidnight(now) - localMidnight(then)) / DAY);
}

/** When the last practice ended: "today", "yesterday", "on Monday", "on 3 Dec", or "" when unknown. */
export function whenText(endedAt: string | null | undefined, now: number): string {
  const ended = timeOf(endedAt);
  if (ended === null) return '';
  const days = calendarDaysBetween(ended, now);
  if (days <= 0) return 'today';
  if (days === 1) return 'yesterday';
  const wall = wallTime(ended);
  if (wall === null) return '';
  return days <= 6 ? `on ${weekdayName(wall)}` : `on ${dayText(wall, { year: false })}`;
}

/** The line under the label; without a known end it simply stops before the time. */
export function continueReason(session: ContinueSuggestion, now: number): string {
  const when = whenText(session.endedAt, now);
  if (session.lastTotal > 0) {
    const score = `Last time: ${String(session.lastCorrect)} of ${String(session.lastTotal)}`;
    return when === '' ? `${score}.` : `${score}, ${when}.`;
  }
  return when === '' ? 'You stopped here.' : `You stopped here ${when}.`;
}

export const subjectNames = (session: ContinueSuggestion): string => session.subjects.map((subject) => subject.name).join(' · ');

export const practiceMinutes = (questionCount: number): number => Math.max(1, Math.round((SECONDS_PER_QUESTION * questionCount) / 60));

export function continueMeta(session: ContinueSuggestion, mode: StudyMode): string {
  return mode === 'exam' ? 'Timed · no corrections until the end' : `${String(session.questionCount)} questions · about ${String(practiceMinutes(session.questionCount))} minutes`;
}

export const modeHint = (mode: StudyMode): string => (mode === 'exam' ? 'Timed like the CBT. You see your answers at the end.' : 'You see the correction after every question.');

export const continueLabel = (session: ContinueSuggestion, mode: StudyMode): string => `Continue: ${subjectNames(session)}, ${mode === 'exam' ? 'exam mode' : 'practice'}`;

/** What the card's own mode choice starts again from whenever it changes. */
export function suggestionKey(session: ContinueSuggestion | null): string {
  if (!session) return '';
  const first = session.subjects[0];
  return `${session.kind}|${session.mode}|${first ? idText(first.id) : ''}`;
}

// ---------------------------------------------------------------------------------------------
// Week strip

export interface WeekDay {
  date?: unknown;
  questions?: unknown;
  isToday?: unknown;
  isFuture?: unknown;
}

/** The dashboard's `week`. */
export interface DashboardWeek {
  days?: unknown;
  daysStudied?: unknown;
}

export type DotState = 'done' | 'today' | 'future' | 'empty';

export interface WeekDot {
  letter: string;
  state: DotState;
  isToday: boolean;
  /** Shown inside today's ring. */
  count: number;
  label: string;
}

export interface WeekView {
  headline: string;
  streak: number;
  dots: WeekDot[];
  foot: string;
  goalMet: boolean;
}

const LETTERS = ['M', 'T', 'W', 'T', 'F', 'S', 'S'];
const WEEKDAYS = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'];

/** The goal as a number, at least 1; 30 when it does not read as one. */
export function dailyGoal(goal: unknown): number {
  const number = typeof goal === 'number' ? goal : typeof goal === 'string' && goal.trim() !== '' ? Number(goal) : Number.NaN;
  return Math.max(1, Number.isFinite(number) ? number : DAILY_QUESTION_GOAL);
}

/** The strip, or null unless the week has exactly seven days (Monday first). */
export function weekView(week: unknown, questionsToday: unknown, streak: unknown, goal: unknown): WeekView | null {
  if (!isRecord(week) || !Array.isArray(week.days) || week.days.length !== 7) return null;
  const days = (week.days as unknown[]).map((day): WeekDay => (isRecord(day) ? day : {}));
  const target = dailyGoal(goal);
  const today = Math.max(0, numberOrZero(questionsToday));
  const goalMet = today >= target;
  const studied = numberOrZero(week.daysStudied) || days.filter((day) => numberOrZero(day.questions) > 0).length;

  const dots = days.map((day, index): WeekDot => {
    const weekday = WEEKDAYS[index] ?? '';
    const isToday = day.isToday === true;
    const isFuture = !isToday && day.isFuture === true;
    const questions = isToday ? today : numberOrZero(day.questions);
    let state: DotState;
    if (isToday) state = goalMet ? 'done' : 'today';
    else if (!isFuture && questions > 0) state = 'done';
    else if (isFuture) state = 'future';
    else state = 'empty';
    let label: string;
    if (isFuture) label = `${weekday}, still to come`;
    else if (questions > 0) label = `${weekday}, ${plural(questions, 'question')}`;
    else label = `${weekday}, nothing yet`;
    return { letter: LETTERS[index] ?? '', state, isToday, count: today, label };
  });

  let foot: string;
  if (goalMet) foot = `Today's goal done — ${plural(today, 'question')}.`;
  else if (today === 0) foot = `${plural(target, 'question')} today.`;
  else foot = `Today: ${String(today)} of ${plural(target, 'question')}.`;

  return {
    headline: studied > 0 ? `${plural(studied, 'day')} studied` : 'Not started yet',
    streak: Math.max(0, numberOrZero(streak)),
    dots,
    foot,
    goalMet,
  };
}

// ---------------------------------------------------------------------------------------------
// Resume card

export function isChallengeSnapshot(quiz: QuizSnapshot): boolean {
  const params: unknown = quiz.params;
  if (!isRecord(params)) return false;
  const { challengeId } = params;
  return challengeId !== null && challengeId !== undefined && challengeId !== '';
}

export function resumeEyebrow(quiz: QuizSnapshot): string {
  if (isChallengeSnapshot(quiz)) return 'WEEKLY CHALLENGE IN PROGRESS';
  return quiz.mode === 'exam' ? 'MOCK EXAM IN PROGRESS' : 'PRACTICE IN PROGRESS';
}

export const resumeTitle = (quiz: QuizSnapshot): string => nonEmptyText(quiz.title) ?? 'Your quiz';

/**
 * Whole minutes left on a mock exam's clock as it was saved (the snapshot keeps seconds), rounded
 * up; null for practice, a challenge (its clock is the backend's and keeps running) or no time left.
 */
export function minutesLeft(quiz: QuizSnapshot): number | null {
  if (quiz.mode !== 'exam' || isChallengeSnapshot(quiz)) return null;
  const seconds = numberOrZero(quiz.timeLeft);
  return seconds > 0 ? Math.ceil(seconds / 60) : null;
}

export function answeredLine(quiz: QuizSnapshot): string {
  const line = `${String(numberOrZero(quiz.answered))} of ${String(numberOrZero(quiz.total))} answered`;
  if (isChallengeSnapshot(quiz)) return `${line} · the challenge clock keeps running`;
  const minutes = minutesLeft(quiz);
  return minutes === null ? line : `${line} · ${String(minutes)} min left`;
}

export const MEDIA_ROWS = 3;

export const isVideo = (item: MediaResumePoint): boolean => item.kind === 'video';

/** Seconds as minutes and two-digit seconds; minutes are not split into hours. */
export function clockTime(seconds: unknown): string {
  const whole = Math.max(0, Math.floor(numberOrZero(seconds)));
  return `${String(Math.floor(whole / 60))}:${String(whole % 60).padStart(2, '0')}`;
}

export function mediaTitle(item: MediaResumePoint): string {
  return nonEmptyText(item.title) ?? (isVideo(item) ? 'A video' : 'A PDF');
}

export function mediaMeta(item: MediaResumePoint): string {
  const total = numberOrZero(item.total);
  if (isVideo(item)) return total > 0 ? `${clockTime(item.position)} of ${clockTime(total)}` : clockTime(item.position);
  const page = String(numberOrZero(item.position));
  return total > 0 ? `Page ${page} of ${String(total)}` : `Page ${page}`;
}

/** The bar's filled percent, or null when nothing has been read or watched yet. */
export function progressPercent(progress: unknown): number | null {
  const share = numberOrZero(progress);
  return share > 0 ? Math.round(100 * Math.min(1, share)) : null;
}

// ---------------------------------------------------------------------------------------------
// Weekly challenge card

// The card reads the weekly challenge's own reply shape, of which it needs only some fields.
export type Challenge = Pick<ServiceChallenge, 'id' | 'status' | 'title' | 'questionCount' | 'durationMinutes' | 'participants' | 'startsAt' | 'endsAt'> &
  Partial<Pick<ServiceChallenge, 'description' | 'subjects' | 'prize'>>;
export type ChallengeAttempt = Pick<ServiceAttempt, 'status' | 'score' | 'total' | 'outOf'> & Partial<Pick<ServiceAttempt, 'rank' | 'late' | 'timeSeconds'>>;

/** The reply of the current-challenge request. */
export interface CurrentChallenge {
  challenge: Challenge | null;
  mine: ChallengeAttempt | null;
}

export interface ChallengeCardView {
  eyebrow: string;
  title: string;
  facts: string;
  action: string;
  label: string;
}

/** "Mon 15 Dec", in the device's time zone. */
export function shortDay(ms: number): string {
  const wall = wallTime(ms);
  return wall === null ? '' : dayText(wall, { weekday: 'short', year: false });
}

/** The challenge's state in a few words: when it opens, the time left, or "closed". */
export function challengeState(challenge: Challenge, now: number): string {
  if (challenge.status === 'upcoming') {
    const starts = timeOf(challenge.startsAt);
    return starts === null ? 'opens soon' : `opens ${shortDay(starts)}`;
  }
  if (challenge.status !== 'live') return 'closed';
  const ends = timeOf(challenge.endsAt);
  // A live challenge whose end cannot be read is still live; it is not called closed.
  if (ends === null) return 'live';
  const left = ends - now;
  if (left <= 0) return 'closed';
  if (left >= 48 * HOUR) return `${String(Math.floor(left / DAY))} days left`;
  if (left >= HOUR) return `${String(Math.floor(left / HOUR))}h left`;
  return 'closing soon';
}

export function challengeAction(challenge: Challenge, mine: Partial<ChallengeAttempt>, now: number): string {
  if (mine.status === 'done') {
    const score = `You scored ${String(numberOrZero(mine.score))}/${String(numberOrZero(mine.total))}`;
    const rank = numberOrZero(mine.rank);
    return rank > 0 ? `${score} · ${ordinal(rank)} of ${String(numberOrZero(mine.outOf))}` : score;
  }
  if (mine.status === 'in-progress') return 'Started · carry on';
  // Past its end the card says "closed", so it does not also invite the student to take it.
  return challenge.status === 'live' && challengeState(challenge, now) !== 'closed' ? 'Take it' : 'See the details';
}

/** The card's lines, or null when there is no challenge or it is switched off. */
export function challengeCard(data: CurrentChallenge | null | undefined, now: number): ChallengeCardView | null {
  if (!isRecord(data) || !isRecord(data.challenge)) return null;
  const challenge = data.challenge;
  if (challenge.status === 'off') return null;
  const mine: Partial<ChallengeAttempt> = isRecord(data.mine) ? data.mine : {};
  const title = typeof challenge.title === 'string' ? challenge.title : '';
  const action = challengeAction(challenge, mine, now);
  return {
    eyebrow: `WEEKLY CHALLENGE · ${challengeState(challenge, now).toUpperCase()}`,
    title,
    facts: `${String(numberOrZero(challenge.questionCount))} questions · ${String(numberOrZero(challenge.durationMinutes))} min · ${String(numberOrZero(challenge.participants))} taking part`,
    action,
    label: `${title}. ${action}`,
  };
}

export const LEADERBOARD_GENERAL = 'Every right answer is a point. See how you rank against other students.';

/** The leaderboard card's line: the student's place this week, who leads, or how points are won. */
export function leaderboardCardText(board: LeaderboardResult | null): string {
  if (!board?.available || board.sort !== 'points') return LEADERBOARD_GENERAL;
  const pointsText = (points: number) => `${thousands(points)} ${points === 1 ? 'point' : 'points'}`;
  const own = board.currentUser;
  if (own) {
    // A row the backend gave no rank shows none rather than a made-up place.
    return own.rank !== null
      ? `You're #${String(own.rank)} of ${thousands(board.rankedStudents)} this week · ${pointsText(own.points)}`
      : `You're on the board this week · ${pointsText(own.points)}`;
  }
  const leader = board.entries[0];
  if (leader && !leader.isCurrentUser) return `${leader.name} leads this week with ${pointsText(leader.points)}. Practise to climb.`;
  return LEADERBOARD_GENERAL;
}
