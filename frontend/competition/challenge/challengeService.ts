import { type Id, pathId } from '../../shell/ids';
import { isRecord, type JsonRecord, nonEmptyText, numberOrZero } from '../../shell/json';
import { clockOffset } from '../../shell/serverClock';
import { apiClient } from '../../shell/session/apiClient';
import type { QuizSession } from '../../quiz/types';

export interface ChallengeSubject {
  id: Id;
  name: string;
}

export interface Challenge {
  id: Id;
  /** "upcoming", "live"; any other value is shown as closed. */
  status: string;
  title: string;
  description: string;
  subjects: ChallengeSubject[];
  questionCount: number;
  durationMinutes: number;
  participants: number;
  prize: string | null;
  /** ISO times. */
  startsAt: string;
  endsAt: string;
}

export interface ChallengeAttempt {
  status: 'done' | 'in-progress' | (string & {});
  score: number;
  total: number;
  /** Null when the sitting is not ranked. */
  rank: number | null;
  outOf: number;
  late: boolean;
  timeSeconds: number;
}

export interface CurrentChallenge {
  challenge: Challenge | null;
  mine: ChallengeAttempt | null;
  /** The backend's clock minus the device's at the reply. */
  clockOffsetMs: number;
}

export interface StandingsRow {
  rank: number | null;
  userId: Id | null;
  name: string;
  score: number;
  total: number;
  timeSeconds: number;
  isCurrentUser: boolean;
}

export interface ChallengeStandings {
  entries: StandingsRow[];
  currentUser: StandingsRow | null;
  finished: number;
}

const STANDINGS_LIMIT = 20;

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const idOf = (value: unknown): Id | null => (typeof value === 'string' || typeof value === 'number' ? value : null);
const rankOf = (value: unknown): number | null => (typeof value === 'number' && value > 0 ? Math.trunc(value) : null);

function challengeOf(raw: unknown): Challenge | null {
  if (!isRecord(raw)) return null;
  const id = idOf(raw.id);
  if (id === null) return null;
  const subjects = Array.isArray(raw.subjects)
    ? raw.subjects.filter(isRecord).flatMap((s) => {
        const sid = idOf(s.id);
        return sid === null ? [] : [{ id: sid, name: text(s.name) }];
      })
    : [];
  return {
    id,
    status: text(raw.status),
    title: text(raw.title),
    description: text(raw.description),
    subjects,
    questionCount: numberOrZero(raw.questionCount),
    durationMinutes: numberOrZero(raw.durationMinutes),
    participants: numberOrZero(raw.participants),
    prize: nonEmptyText(raw.prize) ?? null,
    startsAt: text(raw.startsAt),
    endsAt: text(raw.endsAt),
  };
}

function attemptOf(raw: unknown): ChallengeAttempt | null {
  if (!isRecord(raw)) return null;
  return {
    status: text(raw.status),
    score: numberOrZero(raw.score),
    total: numberOrZero(raw.total),
    rank: rankOf(raw.rank),
    outOf: numberOrZero(raw.outOf),
    late: raw.late === true,
    timeSeconds: numberOrZero(raw.timeSeconds),
  };
}

function rowOf(raw: JsonRecord, own: boolean): StandingsRow {
  return {
    rank: rankOf(raw.rank),
    userId: idOf(raw.userId),
    name: text(raw.name),
    score: numberOrZero(raw.score),
    total: numberOrZero(raw.total),
    timeSeconds: numberOrZero(raw.timeSeconds),
    isCurrentUser: own,
  };
}

/** The current-challenge reply in one clean shape. */
export function normaliseCurrent(data: unknown, localNow: number): CurrentChallenge {
  const body = isRecord(data) ? data : {};
  return { challenge: challengeOf(body.challenge), mine: attemptOf(body.mine), clockOffsetMs: clockOffset(body.serverNow, localNow) };
}

/** The standings reply in one clean shape. */
export function normaliseStandings(data: unknown): ChallengeStandings {
  const body = isRecord(data) ? data : {};
  const entries = Array.isArray(body.entries) ? body.entries.filter(isRecord).map((row) => rowOf(row, row.isCurrentUser === true)) : [];
  return {
    entries,
    currentUser: isRecord(body.currentUser) ? rowOf(body.currentUser, true) : null,
    finished: numberOrZero(body.finished),
  };
}

/** The weekly challenge's requests; the only place that knows their paths and shapes. */
export const challengeService = {
  async getCurrent(now: () => number = Date.now): Promise<CurrentChallenge> {
    const reply = await apiClient.get('/challenges/current');
    return normaliseCurrent(reply.data, now());
  },
  async getStandings(id: Id): Promise<ChallengeStandings> {
    const reply = await apiClient.get(`/challenges/${pathId(id)}/standings`, { limit: STANDINGS_LIMIT });
    return normaliseStandings(reply.data);
  },
  /** Starts the student's sitting, or continues the one begun: the started quiz. */
  async start(id: Id): Promise<QuizSession> {
    const reply = await apiClient.post(`/challenges/${pathId(id)}/start`);
    const quiz = isRecord(reply.data) ? reply.data.quiz : undefined;
    if (!isRecord(quiz) || typeof quiz.id !== 'string' || !Array.isArray(quiz.groupedQuestions)) {
      throw new Error('The challenge did not send its quiz.');
    }
    return quiz as unknown as QuizSession;
  },
};
