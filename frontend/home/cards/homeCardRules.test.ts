// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { MediaResumePoint, QuizSnapshot } from '../../shell/storage/resumeStore';
import {
  answeredLine,
  challengeCard,
  chooseSession,
  type ContinueSuggestion,
  continueLabel,
  continueMeta,
  continueReason,
  type CurrentChallenge,
  dailyGoal,
  type LastSession,
  mediaMeta,
  mediaTitle,
  practiceMinutes,
  progressPercent,
  resumeEyebrow,
  weekView,
  whenText,
} from './homeCardRules';
import { quizSnapshot } from '../../shell/testing/quizSnapshot';

// Local times throughout, so the calendar-day rules read the same in every time zone.
// Wednesday 10 December 2025, half an hour after local midnight.
const NOW = new Date(2025, 11, 10, 0, 30).getTime();
const local = (month: number, day: number, hour = 12, minute = 0) => new Date(2025, month, day, hour, minute).toISOString();

const suggestion = (extra: Partial<ContinueSuggestion> = {}): ContinueSuggestion => ({
  kind: 'continue',
  subjects: [
    { id: 3, name: 'Physics' },
    { id: '7', name: 'Chemistry' },
  ],
  mode: 'practice',
  questionCount: 20,
  lastCorrect: 0,
  lastTotal: 0,
  endedAt: null,
  ...extra,
});

describe('chooseSession', () => {
  it.each<[string, LastSession | null | undefined, ContinueSuggestion | null]>([
    ['no last practice', null, null],
    ['a last practice without subjects', { mode: 'exam' }, null],
    ['subjects that all lack an id', { subjects: [{ name: 'Physics' }, { id: '', name: 'Biology' }, { id: null, name: 'Art' }] }, null],
    [
      'only the subjects with an id, in exam mode',
      { subjects: [{ name: 'Art' }, { id: 3, name: 'Physics' }, 'junk', { id: '7', name: 'Chemistry' }], mode: 'exam', correctAnswers: 12, totalQuestions: 20, endedAt: '2025-12-09T10:00:00Z' },
      suggestion({ mode: 'exam', lastCorrect: 12, lastTotal: 20, endedAt: '2025-12-09T10:00:00Z' }),
    ],
    [
      'a practice with 0 questions and counts as texts or missing',
      { subjects: [{ id: 3, name: 'Physics' }, { id: '7', name: 'Chemistry' }], mode: 'timed', correctAnswers: 'x', endedAt: '' },
      suggestion(),
    ],
  ])('%s', (_name, lastSession, expected) => {
    expect(chooseSession({ lastSession })).toEqual(expected);
  });

  it('reads counts sent as numeric text', () => {
    expect(chooseSession({ lastSession: { subjects: [{ id: 1, name: 'Maths' }], correctAnswers: '8', totalQuestions: '10' } })).toMatchObject({ lastCorrect: 8, lastTotal: 10 });
  });
});

describe('when the last practice ended', () => {
  it.each<[string, string | null, string]>([
    ['no end', null, ''],
    ['an end that is not a date', 'last week', ''],
    ['minutes ago, today', local(11, 10, 0, 5), 'today'],
    ['a clock ahead of the device', local(11, 11, 9), 'today'],
    ['forty minutes ago, across local midnight', local(11, 9, 23, 50), 'yesterday'],
    ['six calendar days back, though only five days and a half hour ago', local(11, 4, 23, 59), 'on Thursday'],
    ['seven calendar days back', local(11, 3, 23, 59), 'on 3 Dec'],
  ])('%s', (_name, endedAt, expected) => {
    expect(whenText(endedAt, NOW)).toBe(expected);
  });

  it.each<[string, Partial<ContinueSuggestion>, string]>([
    ['0 questions, ended today', { endedAt: local(11, 10, 0, 10) }, 'You stopped here today.'],
    ['a score, ended yesterday', { lastCorrect: 14, lastTotal: 20, endedAt: local(11, 9) }, 'Last time: 14 of 20, yesterday.'],
    ['a score without a known end', { lastCorrect: 14, lastTotal: 20 }, 'Last time: 14 of 20.'],
    ['neither', {}, 'You stopped here.'],
  ])('reason: %s', (_name, extra, expected) => {
    expect(continueReason(suggestion(extra), NOW)).toBe(expected);
  });
});

describe('the continue card lines', () => {
  it.each([
    [1, 1],
    [2, 2],
    [20, 15],
    [0, 1],
  ])('%i questions take about %i minutes', (count, minutes) => {
    expect(practiceMinutes(count)).toBe(minutes);
  });

  it('describes each mode and names it in the button label', () => {
    const session = suggestion();
    expect([continueMeta(session, 'practice'), continueMeta(session, 'exam')]).toEqual(['20 questions · about 15 minutes', 'Timed · no corrections until the end']);
    expect([continueLabel(session, 'practice'), continueLabel(session, 'exam')]).toEqual(['Continue: Physics · Chemistry, practice', 'Continue: Physics · Chemistry, exam mode']);
  });
});

const day = (questions: number, flags: { isToday?: boolean; isFuture?: boolean } = {}) => ({ date: '2025-12-08', questions, ...flags });
// Monday and Tuesday studied, Wednesday today, the rest to come.
const week = (today = 0, daysStudied?: number) => ({
  days: [day(12), day(0), day(today, { isToday: true }), day(0, { isFuture: true }), day(0, { isFuture: true }), day(0, { isFuture: true }), day(0, { isFuture: true })],
  ...(daysStudied === undefined ? {} : { daysStudied }),
});

describe('the week strip', () => {
  it.each<[string, unknown]>([
    ['no week', undefined],
    ['six days', { days: week().days.slice(1) }],
    ['eight days', { days: [...week().days, day(0)] }],
    ['days that are not a list', { days: 'Mon-Sun' }],
  ])('draws nothing for %s', (_name, given) => {
    expect(weekView(given, 0, 0, 30)).toBeNull();
  });

  it.each<[string, ReturnType<typeof week>, number, unknown, string, string]>([
    ['nothing studied, counting the days itself', { days: week().days.map((d) => ({ ...d, questions: 0 })) }, 0, 30, 'Not started yet', '30 questions today.'],
    ['one day counted from the days', week(), 0, 30, '1 day studied', '30 questions today.'],
    ['the reported count wins', week(5, 4), 5, 30, '4 days studied', 'Today: 5 of 30 questions.'],
    ['a reported 0 falls back to the days', week(5, 0), 5, 30, '2 days studied', 'Today: 5 of 30 questions.'],
    ['goal met', week(30), 30, 30, '2 days studied', "Today's goal done — 30 questions."],
    ['an unreadable goal is 30', week(29), 29, 'lots', '2 days studied', 'Today: 29 of 30 questions.'],
    ['a goal below 1 is 1', week(1), 1, -4, '2 days studied', "Today's goal done — 1 question."],
  ])('%s', (_name, given, today, goal, headline, foot) => {
    expect(weekView(given, today, 0, goal)).toMatchObject({ headline, foot });
  });

  it('fills today once the goal is met and labels every day', () => {
    const dots = (today: number) => weekView(week(today), today, 3, 30)?.dots.map((dot) => [dot.letter, dot.state, dot.label]);
    expect(dots(30)).toEqual([
      ['M', 'done', 'Monday, 12 questions'],
      ['T', 'empty', 'Tuesday, nothing yet'],
      ['W', 'done', 'Wednesday, 30 questions'],
      ['T', 'future', 'Thursday, still to come'],
      ['F', 'future', 'Friday, still to come'],
      ['S', 'future', 'Saturday, still to come'],
      ['S', 'future', 'Sunday, still to come'],
    ]);
    expect(dots(0)?.[2]).toEqual(['W', 'today', 'Wednesday, nothing yet']);
    expect(dots(7)?.[2]).toEqual(['W', 'today', 'Wednesday, 7 questions']);
  });

  it.each<[unknown, number]>([
    [undefined, 30],
    [null, 30],
    ['', 30],
    ['40', 40],
    [0, 1],
    [Number.NaN, 30],
  ])('reads the goal %s as %i', (goal, expected) => {
    expect(dailyGoal(goal)).toBe(expected);
  });
});

const snapshot = (extra: Partial<QuizSnapshot> = {}): QuizSnapshot =>
  quizSnapshot({
    quizId: 'q1',
    timeLeft: null,
    mode: 'practice',
    title: 'Physics · Chemistry',
    answered: 3,
    total: 10,
    params: {},
    ...extra,
  });

describe('the resume card lines', () => {
  it.each<[string, Partial<QuizSnapshot>, string, string]>([
    ['practice', {}, 'PRACTICE IN PROGRESS', '3 of 10 answered'],
    ['an exam, minutes rounded up', { mode: 'exam', timeLeft: 61 }, 'MOCK EXAM IN PROGRESS', '3 of 10 answered · 2 min left'],
    ['an exam with whole minutes left', { mode: 'exam', timeLeft: 1200 }, 'MOCK EXAM IN PROGRESS', '3 of 10 answered · 20 min left'],
    ['an exam whose time ran out', { mode: 'exam', timeLeft: 0 }, 'MOCK EXAM IN PROGRESS', '3 of 10 answered'],
    ['a weekly challenge', { mode: 'exam', timeLeft: 900, params: { challengeId: 'w1' } }, 'WEEKLY CHALLENGE IN PROGRESS', '3 of 10 answered · the challenge clock keeps running'],
  ])('%s', (_name, extra, eyebrow, line) => {
    expect([resumeEyebrow(snapshot(extra)), answeredLine(snapshot(extra))]).toEqual([eyebrow, line]);
  });

  const item = (extra: Partial<MediaResumePoint>): MediaResumePoint => ({ kind: 'pdf', itemId: '1', title: '', position: 3, total: 12, progress: 0, url: null, params: null, updatedAt: 0, ...extra });
  it.each<[string, Partial<MediaResumePoint>, string, string]>([
    ['a document', { title: 'Organic notes' }, 'Organic notes', 'Page 3 of 12'],
    ['a document without a total', { total: null }, 'A PDF', 'Page 3'],
    ['a video', { kind: 'video', position: 725, total: 2400 }, 'A video', '12:05 of 40:00'],
    ['a long video, not split into hours', { kind: 'video', title: 'Waves', position: 4000.7, total: null }, 'Waves', '66:40'],
  ])('%s', (_name, extra, title, meta) => {
    expect([mediaTitle(item(extra)), mediaMeta(item(extra))]).toEqual([title, meta]);
  });

  it.each<[unknown, number | null]>([
    [0, null],
    [undefined, null],
    [0.456, 46],
    [1.4, 100],
  ])('progress %s fills %s percent', (progress, percent) => {
    expect(progressPercent(progress)).toBe(percent);
  });
});

const HOUR = 60 * 60 * 1000;
const challenge = (status: string, extra: Record<string, unknown> = {}, mine: Record<string, unknown> | null = null): CurrentChallenge =>
  ({
    challenge: { id: 'w1', status, title: 'December sprint', questionCount: 40, durationMinutes: 30, participants: 212, startsAt: local(11, 15, 18), endsAt: new Date(NOW + 3 * 24 * HOUR).toISOString(), ...extra },
    mine,
  }) as CurrentChallenge;
const endingIn = (ms: number) => ({ endsAt: new Date(NOW + ms).toISOString() });

describe('the weekly challenge card', () => {
  it.each<[string, CurrentChallenge | null]>([
    ['no reply', null],
    ['no challenge', { challenge: null, mine: null }],
    ['a challenge switched off', challenge('off')],
  ])('draws nothing for %s', (_name, data) => {
    expect(challengeCard(data, NOW)).toBeNull();
  });

  it.each<[string, CurrentChallenge, string, string]>([
    ['upcoming', challenge('upcoming'), 'WEEKLY CHALLENGE · OPENS MON 15 DEC', 'See the details'],
    ['live, 47 hours 59 minutes left', challenge('live', endingIn(48 * HOUR - 60_000)), 'WEEKLY CHALLENGE · 47H LEFT', 'Take it'],
    ['live, 48 hours left', challenge('live', endingIn(48 * HOUR)), 'WEEKLY CHALLENGE · 2 DAYS LEFT', 'Take it'],
    ['live, one hour left', challenge('live', endingIn(HOUR)), 'WEEKLY CHALLENGE · 1H LEFT', 'Take it'],
    ['live, under an hour left', challenge('live', endingIn(HOUR - 1)), 'WEEKLY CHALLENGE · CLOSING SOON', 'Take it'],
    ['live but past its end', challenge('live', endingIn(0)), 'WEEKLY CHALLENGE · CLOSED', 'See the details'],
    ['any other status', challenge('finished'), 'WEEKLY CHALLENGE · CLOSED', 'See the details'],
    ['done and ranked', challenge('live', {}, { status: 'done', score: 31, total: 40, rank: 12, outOf: 40 }), 'WEEKLY CHALLENGE · 3 DAYS LEFT', 'You scored 31/40 · 12th of 40'],
    ['done, not ranked yet', challenge('finished', {}, { status: 'done', score: 31, total: 40, rank: null, outOf: 0 }), 'WEEKLY CHALLENGE · CLOSED', 'You scored 31/40'],
    ['started', challenge('live', {}, { status: 'in-progress', score: 0, total: 40, outOf: 0 }), 'WEEKLY CHALLENGE · 3 DAYS LEFT', 'Started · carry on'],
  ])('%s', (_name, data, eyebrow, action) => {
    expect(challengeCard(data, NOW)).toEqual({ eyebrow, title: 'December sprint', facts: '40 questions · 30 min · 212 taking part', action, label: `December sprint. ${action}` });
  });

  it.each([
    [22, '22nd'],
    [113, '113th'],
  ])('ranks %i as %s', (rank, text) => {
    expect(challengeCard(challenge('live', {}, { status: 'done', score: 1, total: 2, rank, outOf: 200 }), NOW)?.action).toBe(`You scored 1/2 · ${text} of 200`);
  });
});
