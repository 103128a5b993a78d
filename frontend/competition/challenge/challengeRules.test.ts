// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { QuizSnapshot } from '../../shell/storage/resumeStore';
import type { QuizSession } from '../../quiz/types';
import { challengeQuizParams, eyebrowText, LATE_NOTE, momentText, panelOf, standingsRows, timeLeftText, timeTakenText } from './challengeRules';
import { type Challenge, type ChallengeAttempt, normaliseCurrent, normaliseStandings, type StandingsRow } from './challengeService';

const END = Date.UTC(2026, 11, 20, 19, 0);
const MIN = 60_000;

const CHALLENGE: Challenge = {
  id: 'week-2026-12-14',
  status: 'live',
  title: 'Week of 14 December',
  description: '',
  subjects: [
    { id: 1, name: 'Mathematics' },
    { id: 4, name: 'Physics' },
  ],
  questionCount: 20,
  durationMinutes: 25,
  participants: 41,
  prize: null,
  startsAt: new Date(Date.UTC(2026, 11, 14, 7, 0)).toISOString(),
  endsAt: new Date(END).toISOString(),
};

describe('time texts', () => {
  it.each([
    ['at the end', 0, 'closed'],
    ['after the end', -5 * MIN, 'closed'],
    ['three and a half days', 84 * 60 * MIN, '3 days left'],
    ['exactly 48 hours', 48 * 60 * MIN, '2 days left'],
    ['47 hours', 47 * 60 * MIN, '47 hours left'],
    ['90 minutes', 90 * MIN, '1 hour left'],
    ['59.4 minutes', 59.4 * MIN, '59 minutes left'],
    ['20 seconds', 20_000, '1 minute left'],
  ])('%s reads %s', (_, left, expected) => {
    expect(timeLeftText(END, END - left)).toBe(expected);
  });

  it.each([
    [42, '42s'],
    [60, '1m 00s'],
    [245, '4m 05s'],
  ])('%i seconds taken reads %s', (seconds, expected) => {
    expect(timeTakenText(seconds)).toBe(expected);
  });

  it('writes a moment with short weekday and month in the device zone', () => {
    expect(momentText(new Date(2026, 11, 14, 8, 5).getTime())).toBe('Mon 14 Dec, 08:05');
  });

  it.each([
    ['upcoming', `OPENS ${momentText(Date.UTC(2026, 11, 14, 7, 0)).toUpperCase()}`],
    ['live', 'LIVE · 2 DAYS LEFT'],
    ['finished', 'CLOSED'],
  ])('the eyebrow of a %s challenge', (status, expected) => {
    expect(eyebrowText({ ...CHALLENGE, status }, END - 50 * 60 * MIN)).toBe(expected);
  });
});

describe('the panel under the facts', () => {
  const done = (over: Partial<ChallengeAttempt>): ChallengeAttempt => ({ status: 'done', score: 14, total: 20, rank: 40, outOf: 41, late: false, timeSeconds: 245, ...over });

  it.each([
    ['a late finisher', done({ late: true }), { score: '14 of 20 · 40th of 41', note: LATE_NOTE }],
    ['an on-time finisher', done({ rank: 1 }), { score: '14 of 20 · 1st of 41', note: 'in 4m 05s' }],
    ['an unranked sitting', done({ rank: null, timeSeconds: 30 }), { score: '14 of 20', note: 'in 30s' }],
  ])('%s', (_, mine, expected) => {
    expect(panelOf({ ...CHALLENGE, status: 'closed' }, mine)).toEqual({ kind: 'result', ...expected });
  });

  it.each([
    ['live, not started', 'live', null, 'Start the challenge', /^One sitting\./],
    ['live, started', 'live', done({ status: 'in-progress' }), 'Carry on', /carry on now\.$/],
    ['live, a second of the 25 minutes left', 'live', done({ status: 'in-progress', timeSeconds: 25 * 60 - 1 }), 'Carry on', /carry on now\.$/],
    ['live, the 25 minutes used', 'live', done({ status: 'in-progress', timeSeconds: 25 * 60 }), 'See my result', /^Your time is up/],
    ['live, long past the time', 'live', done({ status: 'in-progress', timeSeconds: 7200 }), 'See my result', /^Your time is up/],
  ])('%s offers %s', (_, status, mine, action, rule) => {
    expect(panelOf({ ...CHALLENGE, status }, mine)).toMatchObject({ kind: 'live', action, rule: expect.stringMatching(rule) as unknown });
  });

  it('an upcoming challenge offers no start, and a closed one says so', () => {
    expect(panelOf({ ...CHALLENGE, status: 'upcoming' }, null)).toEqual({ kind: 'message', text: `Opens ${momentText(Date.UTC(2026, 11, 14, 7, 0))}. Come back then.` });
    expect(panelOf({ ...CHALLENGE, status: 'off' }, null)).toEqual({ kind: 'message', text: 'This one has closed. The next opens soon.' });
  });
});

describe('challengeQuizParams', () => {
  const QUIZ = {
    id: 'q-7',
    mode: 'exam',
    durationInMinutes: 25,
    totalQuestions: 3,
    startedAt: '2026-12-15T10:00:00.000Z',
    groupedQuestions: [
      { subjectId: 1, name: 'Mathematics', year: null, numberOfQuestions: 2, questions: [{ id: 11 }, { id: 12 }] },
      { subjectId: 4, name: 'Physics', year: null, numberOfQuestions: 1, questions: [{ id: 41 }] },
    ],
    secondsLeft: 700,
  } as QuizSession;
  const snapshot = (quizId: string) => ({ quizId, timeLeft: 900 }) as QuizSnapshot;

  it('opens the quiz in exam mode with the started quiz and the challenge id', () => {
    expect(challengeQuizParams(CHALLENGE, QUIZ, null)).toEqual({
      subjects: [
        { subjectId: '1', numberOfQuestions: 2 },
        { subjectId: '4', numberOfQuestions: 1 },
      ],
      originalSubjects: [
        { id: 1, name: 'Mathematics' },
        { id: 4, name: 'Physics' },
      ],
      mode: 'exam',
      duration: 25,
      startedQuiz: QUIZ,
      challengeId: 'week-2026-12-14',
    });
  });

  it.each([
    ['the same quiz', 'q-7', true],
    ['another quiz', 'q-6', false],
  ])('a stored snapshot of %s is passed: %s', (_, quizId, passed) => {
    const params = challengeQuizParams(CHALLENGE, QUIZ, snapshot(quizId));
    expect(params.resumeSnapshot).toEqual(passed ? snapshot(quizId) : undefined);
  });
});

describe('standingsRows', () => {
  const row = (rank: number, own = false): StandingsRow => ({ rank, userId: rank, name: `S${String(rank)}`, score: 20 - rank / 5, total: 20, timeSeconds: 300, isCurrentUser: own });
  const twenty = Array.from({ length: 20 }, (_, i) => row(i + 1));

  it('adds the student at rank 31 after the twenty listed, highlighted', () => {
    const rows = standingsRows({ entries: twenty, currentUser: { ...row(31), userId: null }, finished: 41 });
    expect(rows).toHaveLength(21);
    expect(rows.filter((r) => r.own).map((r) => r.rank)).toEqual([31]);
    expect(rows.filter((r) => r.top).map((r) => r.rank)).toEqual([1, 2, 3]);
  });

  it.each([
    ['marked in the list', twenty.map((r) => (r.rank === 5 ? { ...r, isCurrentUser: true } : r)), { ...row(5), userId: null }],
    ['recognised by its id', twenty, row(5)],
  ])('does not repeat the student %s', (_, entries, currentUser) => {
    const rows = standingsRows({ entries, currentUser, finished: 20 });
    expect(rows).toHaveLength(20);
    expect(rows.filter((r) => r.own).map((r) => r.rank)).toEqual([5]);
  });
});

describe('the replies', () => {
  it('keeps what it can read and drops the rest', () => {
    const current = normaliseCurrent({ challenge: { ...CHALLENGE, prize: '', subjects: [{ id: 1, name: 'Maths' }, 'x'] }, mine: { status: 'done', rank: 0 }, serverNow: 5_000 }, 3_000);
    expect(current.challenge).toMatchObject({ prize: null, subjects: [{ id: 1, name: 'Maths' }] });
    expect(current.mine).toMatchObject({ rank: null, late: false, score: 0 });
    expect(current.clockOffsetMs).toBe(2_000);
    expect(normaliseCurrent({ challenge: null, mine: null }, 0)).toEqual({ challenge: null, mine: null, clockOffsetMs: 0 });
    expect(normaliseStandings({ entries: [{ rank: 1, name: 'Ada', isCurrentUser: true }, 7] })).toMatchObject({ entries: [{ rank: 1, name: 'Ada', isCurrentUser: true }], currentUser: null, finished: 0 });
  });
});
