import { clockText, dayText, wallTime } from '../../shell/dates';
import { idText, sameId } from '../../shell/ids';
import { timeOf } from '../../shell/serverClock';
import type { QuizSnapshot } from '../../shell/storage/resumeStore';
import { ordinal, plural } from '../../shell/words';
import type { QuizRouteParams, QuizSession } from '../../quiz/types';
import type { Challenge, ChallengeAttempt, ChallengeStandings, StandingsRow } from './challengeService';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const two = (n: number) => String(n).padStart(2, '0');

/** "Mon 15 Dec, 18:00", in the device's time zone. */
export function momentText(ms: number): string {
  const wall = wallTime(ms);
  return wall === null ? '' : `${dayText(wall, { weekday: 'short', year: false })}, ${clockText(wall, '24h')}`;
}

/** The time left until `endsAt`: days from 48 hours, hours from one, else minutes (at least one). */
export function timeLeftText(endsAt: number, now: number): string {
  const left = endsAt - now;
  if (left <= 0) return 'closed';
  if (left >= 48 * HOUR) return `${String(Math.floor(left / DAY))} days left`;
  if (left >= HOUR) return `${plural(Math.floor(left / HOUR), 'hour')} left`;
  return `${plural(Math.max(1, Math.round(left / MINUTE)), 'minute')} left`;
}

/** "4m 05s" from one minute, else "42s". */
export function timeTakenText(seconds: number): string {
  const whole = Math.max(0, Math.round(seconds));
  return whole >= 60 ? `${String(Math.floor(whole / 60))}m ${two(whole % 60)}s` : `${String(whole)}s`;
}

export function eyebrowText(challenge: Challenge, now: number): string {
  if (challenge.status === 'upcoming') {
    const starts = timeOf(challenge.startsAt);
    return starts === null ? 'OPENS SOON' : `OPENS ${momentText(starts).toUpperCase()}`;
  }
  if (challenge.status === 'live') {
    const ends = timeOf(challenge.endsAt);
    return ends === null ? 'LIVE' : `LIVE · ${timeLeftText(ends, now).toUpperCase()}`;
  }
  return 'CLOSED';
}

export function factsOf(challenge: Challenge): string[] {
  return [`${String(challenge.questionCount)} questions`, `${String(challenge.durationMinutes)} minutes`, `${String(challenge.participants)} taking part`];
}

/** What the card shows under the facts. */
export type ChallengePanel =
  | { kind: 'result'; score: string; note: string }
  | { kind: 'live'; rule: string; action: string }
  | { kind: 'message'; text: string };

export const LATE_NOTE = 'Finished after the time allowed, so ranked after the on-time sittings.';

export const TIME_UP_RULE = 'Your time is up: the clock ran out while you were away. Hand in your sitting to see your result.';
export const TIME_UP_ACTION = 'See my result';

/** Whether a sitting still open has used all the time allowed, as the backend counted it for the reply. */
const timeIsUp = (challenge: Challenge, mine: ChallengeAttempt) => challenge.durationMinutes > 0 && mine.timeSeconds >= challenge.durationMinutes * 60;

export function panelOf(challenge: Challenge, mine: ChallengeAttempt | null): ChallengePanel {
  if (mine?.status === 'done') {
    const ranked = mine.rank !== null ? ` · ${ordinal(mine.rank)} of ${String(mine.outOf)}` : '';
    return {
      kind: 'result',
      score: `${String(mine.score)} of ${String(mine.total)}${ranked}`,
      note: mine.late ? LATE_NOTE : `in ${timeTakenText(mine.timeSeconds)}`,
    };
  }
  if (challenge.status === 'live') {
    if (mine?.status === 'in-progress' && timeIsUp(challenge, mine)) return { kind: 'live', rule: TIME_UP_RULE, action: TIME_UP_ACTION };
    return mine?.status === 'in-progress'
      ? { kind: 'live', rule: 'You have started. The clock kept running while you were away, so carry on now.', action: 'Carry on' }
      : {
          kind: 'live',
          rule: 'One sitting. Once you start, the clock runs even if you leave the app. Answers and your rank come at the end.',
          action: 'Start the challenge',
        };
  }
  if (challenge.status === 'upcoming') {
    const starts = timeOf(challenge.startsAt);
    return { kind: 'message', text: starts === null ? 'Opens soon. Come back then.' : `Opens ${momentText(starts)}. Come back then.` };
  }
  return { kind: 'message', text: 'This one has closed. The next opens soon.' };
}

/** Whether the screen asks for standings: every challenge that has opened. */
export const hasStandings = (challenge: Challenge | null): challenge is Challenge => challenge !== null && challenge.status !== 'upcoming';

/** The "Quiz" params of a challenge sitting; a stored snapshot goes along only when it is of this quiz. */
export function challengeQuizParams(challenge: Challenge, quiz: QuizSession, snapshot: QuizSnapshot | null): QuizRouteParams {
  return {
    subjects: quiz.groupedQuestions.map((group) => ({ subjectId: idText(group.subjectId), numberOfQuestions: group.questions.length })),
    originalSubjects: challenge.subjects.map((subject) => ({ id: subject.id, name: subject.name })),
    mode: 'exam',
    duration: quiz.durationInMinutes ?? challenge.durationMinutes,
    startedQuiz: quiz,
    challengeId: challenge.id,
    ...(snapshot !== null && sameId(snapshot.quizId, quiz.id) ? { resumeSnapshot: snapshot } : {}),
  };
}

export interface ShownRow extends StandingsRow {
  own: boolean;
  /** Ranks 1 to 3 are drawn in amber. */
  top: boolean;
}

/** The listed rows, with the student's own row added at the end when the list does not hold it. */
export function standingsRows(standings: ChallengeStandings): ShownRow[] {
  const mine = standings.currentUser;
  const isOwn = (row: StandingsRow) => row.isCurrentUser || (mine !== null && mine.userId !== null && sameId(row.userId, mine.userId));
  const rows = standings.entries.map((row) => ({ ...row, own: isOwn(row) }));
  if (mine !== null && !rows.some((row) => row.own)) rows.push({ ...mine, own: true });
  return rows.map((row) => ({ ...row, top: row.rank !== null && row.rank >= 1 && row.rank <= 3 }));
}

export const standingsFoot = (finished: number) => `Ranked by score, then by time taken. ${String(finished)} finished so far.`;
