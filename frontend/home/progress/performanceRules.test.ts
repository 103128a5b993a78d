// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { darkTheme, lightTheme, statusColours } from '../../shell/theme/theme';
import {
  accuracyBand,
  accuracyFill,
  activityTiles,
  chartBars,
  gameRoundsLine,
  notStartedText,
  type OverallStat,
  performanceFrom,
  progressView,
  progressFrom,
  recentRows,
  type RecentItem,
  strengthLine,
  streakText,
  type StudyProgress,
  studyTime,
  subjectCardText,
  type SubjectStat,
  type Trend,
  trendLine,
  type WeekDay,
  weekBars,
  weekLabel,
  weekTotal,
} from './performanceRules';

const PRIMARY = lightTheme.primary;
const LIGHT = statusColours(lightTheme);
const DARK = statusColours(darkTheme);

const subject = (extra: Partial<SubjectStat> = {}): SubjectStat => ({
  id: 3,
  name: 'Physics',
  accuracy: 40,
  questionsAnswered: 120,
  questionsSet: null,
  attempts: 4,
  marksLost: 60,
  trend: 'up',
  trendDelta: 5,
  history: [30, 40],
  bestAccuracy: 55,
  ...extra,
});

const days = (...minutes: number[]): WeekDay[] =>
  minutes.map((value, at) => ({ date: `2026-01-0${String(at + 5)}`, minutes: value, isFuture: false, isToday: false }));

const activity = (extra: Partial<StudyProgress> = {}): StudyProgress => ({
  streak: { current: 0, best: 0, studiedToday: false },
  week: { days: days(0, 0, 0, 0, 0, 0, 0), daysStudied: 0 },
  cbt: { quizzes: 0, questions: 0, averageScore: 0 },
  pdf: { items: 0, minutes: 0 },
  video: { items: 0, completed: 0, minutes: 0 },
  flashcards: { count: 0, sessions: 0, minutes: 0 },
  games: { sessions: 0 },
  recent: [],
  ...extra,
});

describe('reading the performance reply', () => {
  it('reads missing or wrong numbers as 0, unknown trends as none, and drops subjects that cannot be opened', () => {
    const read = performanceFrom({
      subjects: [
        { id: '7', name: 'Chemistry', accuracy: '62', attempts: 'many', trend: 'sideways', history: 'none' },
        { name: 'No id' },
        'junk',
        { id: 2, name: 'Biology', accuracy: 81, questionsSet: -4, trend: 'down', trendDelta: -3, history: [{ accuracy: 70 }, 'x', { accuracy: null }], bestAccuracy: 90 },
      ],
      overall: { accuracy: 'n/a', questionsSet: 40, strongest: 'Biology', weakest: '  ' },
    });
    expect(read.subjects).toEqual([
      { id: '7', name: 'Chemistry', accuracy: 62, questionsAnswered: 0, questionsSet: null, attempts: 0, marksLost: 0, trend: null, trendDelta: 0, history: [], bestAccuracy: 0 },
      { id: 2, name: 'Biology', accuracy: 81, questionsAnswered: 0, questionsSet: null, attempts: 0, marksLost: 0, trend: 'down', trendDelta: -3, history: [70, 0], bestAccuracy: 90 },
    ]);
    expect(read.overall).toEqual({ accuracy: 0, correctAnswers: 0, questionsAnswered: 0, questionsSet: 40, testsTaken: 0, subjectsTracked: 0, strongest: 'Biology', weakest: null });
  });

  it.each([null, 'oops', [], { subjects: { a: 1 } }])('reads %j as no subjects', (reply) => {
    expect(performanceFrom(reply).subjects).toEqual([]);
  });
});

describe('reading the activity reply', () => {
  it('fills what is missing and keeps the week as seven days', () => {
    const read = progressFrom({
      streak: { current: 3, studiedToday: 'yes' },
      week: { days: [{ minutes: 12, isToday: true }, null, ...Array.from({ length: 7 }, () => ({ minutes: 1 }))], daysStudied: 2 },
      video: { items: '4' },
      recent: [{ kind: 'pdf', itemId: 9, progress: 0.5 }, { kind: 'game', title: 'Guess the Country', progress: 'half' }, 'junk'],
    });
    expect(read?.streak).toEqual({ current: 3, best: 0, studiedToday: false });
    expect(read?.week.days).toHaveLength(7);
    expect(read?.week.days.slice(0, 2)).toEqual([
      { date: '', minutes: 12, isFuture: false, isToday: true },
      { date: '', minutes: 0, isFuture: false, isToday: false },
    ]);
    expect(read?.video).toEqual({ items: 4, completed: 0, minutes: 0 });
    expect(read?.cbt).toEqual({ quizzes: 0, questions: 0, averageScore: 0 });
    expect(read?.recent).toEqual([
      { kind: 'pdf', itemId: '9', day: '', title: null, progress: 0.5 },
      { kind: 'game', itemId: '', day: '', title: 'Guess the Country', progress: null },
      { kind: '', itemId: '', day: '', title: null, progress: null },
    ]);
  });

  it.each([undefined, {}, { week: {} }, { week: { days: 'Mon' } }])('has nothing to draw for %j', (reply) => {
    expect(progressFrom(reply)).toBeNull();
  });
});

describe('subject cards', () => {
  it.each<[number, string, string, number]>([
    [100, 'Solid', LIGHT.success, 100],
    [75, 'Solid', LIGHT.success, 75],
    [74.9, 'Getting there', PRIMARY, 74.9],
    [50, 'Getting there', PRIMARY, 50],
    [49, 'Needs work', LIGHT.warning, 49],
    [0, 'Needs work', LIGHT.warning, 2],
    [130, 'Solid', LIGHT.success, 100],
  ])('%d%% is "%s" in %s, its bar filled to %d%%', (accuracy, label, color, fill) => {
    expect(accuracyBand(accuracy, lightTheme)).toEqual({ label, color });
    expect(accuracyFill(accuracy)).toBe(fill);
  });

  it('draws the bands in the dark theme in its own readable shades', () => {
    expect([90, 60, 10].map((accuracy) => accuracyBand(accuracy, darkTheme).color)).toEqual([DARK.success, darkTheme.primary, DARK.warning]);
  });

  it.each<[Trend | null, number, string, string | null]>([
    ['up', 0, 'improving', LIGHT.success],
    ['up', 4, 'improving +4 pts', LIGHT.success],
    ['up', 2.25, 'improving +2.3 pts', LIGHT.success],
    ['down', -6, 'slipping -6 pts', LIGHT.danger],
    ['flat', 3, 'holding steady', null],
    [null, 0, 'One attempt so far — no trend yet', null],
  ])('trend %s with delta %d reads "%s"', (trend, delta, text, color) => {
    expect(trendLine(trend, delta, lightTheme)).toEqual({ trend, text, color });
  });

  it('writes the card and its label, with a chart only for more than one attempt', () => {
    expect(subjectCardText(subject())).toEqual({
      answered: '120 answered · 4 attempts',
      accuracy: '40%',
      marksLost: '60 marks lost',
      label: 'Physics, 40 percent, 60 marks lost. Practise it.',
      history: 'last 2 · best 55%',
    });
    const once = subjectCardText(subject({ attempts: 1, accuracy: 66.666, history: [66.666] }));
    expect(once.answered).toBe('120 answered · 1 attempt');
    expect(once.accuracy).toBe('66.7%');
    expect(once.history).toBeNull();
  });

  it.each<[number, number | null, string]>([
    [12, 40, '12 of 40 answered · 4 attempts'],
    [40, 40, '40 answered · 4 attempts'],
    [12, null, '12 answered · 4 attempts'],
  ])('%d answered of %s set reads "%s"', (questionsAnswered, questionsSet, text) => {
    expect(subjectCardText(subject({ questionsAnswered, questionsSet })).answered).toBe(text);
  });

  it.each<[number | null, number, string]>([
    [20, 1, '20 questions left blank · 1 attempt'],
    [1, 2, '1 question left blank · 2 attempts'],
    [null, 1, '1 attempt'],
  ])('a subject not started with %s set over %d attempts reads "%s"', (questionsSet, attempts, detail) => {
    expect(notStartedText(subject({ questionsAnswered: 0, questionsSet, attempts }))).toEqual({ detail, label: 'Physics, not started. Practise it.' });
  });
});

describe('the summary above the cards', () => {
  const overallOf = (extra: Partial<OverallStat> = {}): OverallStat => ({
    accuracy: 58,
    correctAnswers: 29,
    questionsAnswered: 50,
    questionsSet: null,
    testsTaken: 5,
    subjectsTracked: 3,
    strongest: null,
    weakest: null,
    ...extra,
  });

  it.each([
    [1, 1, 'Test', '1 subject'],
    [5, 3, 'Tests', '3 subjects'],
  ])('%d tests over %d subjects', (testsTaken, subjectsTracked, title, detail) => {
    const { tiles } = progressView({ subjects: [subject(), subject({ name: 'Biology', marksLost: 10 })], overall: overallOf({ testsTaken, subjectsTracked }) });
    expect(tiles).toEqual([
      { title: 'Overall', value: '58%', detail: '29 right · 50 answered' },
      { title, value: String(testsTaken), detail },
      { title: 'Marks lost', value: '60', detail: 'Physics' },
    ]);
  });

  // The percentage is right answers out of the questions set: its count says the same, never
  // right answers out of those answered (15% beside "3 of 5").
  it.each<[string, Partial<OverallStat>, string, string | null]>([
    ['blanks among the questions set', { accuracy: 15, correctAnswers: 3, questionsAnswered: 5, questionsSet: 20 }, '3 of 20 right', 'Percentages count every question set, so one left blank counts as wrong.'],
    ['every question answered', { accuracy: 58, correctAnswers: 29, questionsAnswered: 50, questionsSet: 50 }, '29 of 50 right', null],
    ['a reply that does not say how many were set', { accuracy: 15, correctAnswers: 3, questionsAnswered: 5 }, '3 right · 5 answered', null],
    ['none set yet', { accuracy: 0, correctAnswers: 0, questionsAnswered: 0, questionsSet: 0 }, '0 right · 0 answered', null],
  ])('overall: %s', (_name, extra, detail, note) => {
    const view = progressView({ subjects: [subject()], overall: overallOf(extra) });
    expect(view.tiles[0]?.detail).toBe(detail);
    expect(view.baseNote).toBe(note);
  });

  it.each<[string | null, string | null, string | null]>([
    ['Biology', 'Physics', 'Strongest in Biology, weakest in Physics.'],
    ['Physics', 'Physics', null],
    ['Biology', null, null],
  ])('strongest %s, weakest %s', (strongest, weakest, line) => {
    expect(strengthLine({ strongest, weakest })).toBe(line);
  });
});

describe('subjects with nothing answered', () => {
  const blank = (name: string) => subject({ name, accuracy: 0, questionsAnswered: 0, questionsSet: 20, marksLost: 100, trend: null, history: [0] });
  const chemistry = subject({ id: 4, name: 'Chemistry', accuracy: 70, marksLost: 30 });
  const biology = subject({ id: 5, name: 'Biology', accuracy: 85, marksLost: 15 });

  it.each<[string, SubjectStat[], Partial<OverallStat>, string[], string[], [string, string], string | null]>([
    [
      'are not ranked weakest, and marks lost is the weakest answered subject',
      [blank('Physics'), chemistry, biology],
      { strongest: 'Biology', weakest: 'Physics' },
      ['Chemistry', 'Biology'],
      ['Physics'],
      ['30', 'Chemistry'],
      'Strongest in Biology, weakest in Chemistry.',
    ],
    [
      'keep their place apart wherever the reply put them',
      [chemistry, blank('Physics'), biology, blank('Economics')],
      { strongest: 'Biology', weakest: 'Chemistry' },
      ['Chemistry', 'Biology'],
      ['Physics', 'Economics'],
      ['30', 'Chemistry'],
      'Strongest in Biology, weakest in Chemistry.',
    ],
    [
      'leave no strength line when one subject is left to rank',
      [blank('Physics'), chemistry],
      { strongest: 'Chemistry', weakest: 'Physics' },
      ['Chemistry'],
      ['Physics'],
      ['30', 'Chemistry'],
      null,
    ],
    ['leave marks lost without a subject when none has answers', [blank('Physics'), blank('Economics')], { strongest: 'Economics', weakest: 'Physics' }, [], ['Physics', 'Economics'], ['–', 'Nothing answered yet'], null],
  ])('%s', (_name, subjects, names, ranked, notStarted, [marks, marksDetail], strength) => {
    const overall: OverallStat = { accuracy: 40, correctAnswers: 8, questionsAnswered: 20, questionsSet: 40, testsTaken: 1, subjectsTracked: subjects.length, strongest: null, weakest: null, ...names };
    const view = progressView({ subjects, overall });
    expect(view.ranked.map((entry) => entry.name)).toEqual(ranked);
    expect(view.notStarted.map((entry) => entry.name)).toEqual(notStarted);
    expect(view.tiles[2]).toEqual({ title: 'Marks lost', value: marks, detail: marksDetail });
    expect(view.strength).toBe(strength);
  });
});

describe('the mini bar chart', () => {
  it('holds values between 0 and 100, keeps a 3 px stub, and fades all but the last', () => {
    expect(chartBars([0, 50, 150, -5, 100], 40, true)).toEqual([
      { height: 3, opacity: 0.42 },
      { height: 20, opacity: 0.42 },
      { height: 40, opacity: 0.42 },
      { height: 3, opacity: 0.42 },
      { height: 40, opacity: 1 },
    ]);
    expect(chartBars([10, 90], 38, false).map((bar) => bar.opacity)).toEqual([1, 1]);
  });
});

describe('the week', () => {
  it('scales to at least 30 minutes: 12 fill 40%, 2 still show 8%, none show nothing', () => {
    const week = days(12, 2, 0, 0, 0, 0, 0);
    week[1] = { ...week[1] as WeekDay, isToday: true };
    week[6] = { ...week[6] as WeekDay, isFuture: true };
    expect(weekBars(week)).toEqual([
      { letter: 'M', fill: 40, track: true, today: false },
      { letter: 'T', fill: 8, track: true, today: true },
      { letter: 'W', fill: 0, track: true, today: false },
      { letter: 'T', fill: 0, track: true, today: false },
      { letter: 'F', fill: 0, track: true, today: false },
      { letter: 'S', fill: 0, track: true, today: false },
      { letter: 'S', fill: 0, track: false, today: false },
    ]);
  });

  it('scales to the best day above 30 minutes', () => {
    expect(weekBars(days(90, 45, 1)).map((bar) => bar.fill)).toEqual([100, 50, 8]);
  });

  it('announces every day', () => {
    expect(weekLabel(days(12, 1, 0, 0, 0, 0, 30))).toBe('M: 12 minutes, T: 1 minute, W: 0 minutes, T: 0 minutes, F: 0 minutes, S: 0 minutes, S: 30 minutes');
  });

  it.each<[number[], number, string]>([
    [[30, 45], 2, '1h 15m · 2 days'],
    [[20], 1, '20 min · 1 day'],
    [[0, 0], 0, 'Nothing yet'],
  ])('%j minutes over %d days read "%s"', (minutes, daysStudied, text) => {
    expect(weekTotal({ days: days(...minutes), daysStudied })).toBe(text);
  });

  it.each([
    [0, '0 min'],
    [59, '59 min'],
    [60, '1h 0m'],
    [75, '1h 15m'],
    [181, '3h 1m'],
  ])('%d minutes read "%s"', (minutes, text) => {
    expect(studyTime(minutes)).toBe(text);
  });
});

describe('the streak', () => {
  it.each([
    [{ current: 0, best: 4, studiedToday: false }, 'No streak yet', 'A quiz, a PDF, a video or flashcards: any of them starts one.'],
    [{ current: 3, best: 3, studiedToday: false }, '3-day study streak', 'Study anything today to keep it going.'],
    [{ current: 2, best: 9, studiedToday: true }, '2-day study streak', 'Today counted. Best: 9 days.'],
    [{ current: 5, best: 5, studiedToday: true }, '5-day study streak', 'Today counted. Your best yet.'],
  ])('%j', (streak, title, detail) => {
    expect(streakText(streak)).toEqual({ lit: streak.current > 0, title, detail });
  });
});

describe('the activity tiles and lines', () => {
  it('says "None yet" with what would count, for each kind', () => {
    expect(activityTiles(activity()).map((tile) => [tile.title, tile.value, tile.detail])).toEqual([
      ['CBT', 'None yet', 'Finished quizzes show here'],
      ['PDFs', 'None yet', 'Notes and PDFs'],
      ['Videos', 'None yet', 'Video lessons'],
      ['Flashcards', 'None yet', 'Cards reviewed'],
    ]);
    expect(gameRoundsLine(0)).toBeNull();
  });

  it('counts each kind, with singulars', () => {
    const tiles = activityTiles(
      activity({
        cbt: { quizzes: 1, questions: 40, averageScore: 62.5 },
        pdf: { items: 2, minutes: 75 },
        video: { items: 3, completed: 1, minutes: 20 },
        flashcards: { count: 30, sessions: 1, minutes: 8 },
      }),
    );
    expect(tiles.map((tile) => [tile.value, tile.detail])).toEqual([
      ['1 quiz', '40 questions · 62.5% average'],
      ['2 opened', '1h 15m reading'],
      ['3 watched', '1 to the end · 20 min watching'],
      ['30 cards', '1 session · 8 min'],
    ]);
    const more = activityTiles(activity({ cbt: { quizzes: 4, questions: 90, averageScore: 70 }, video: { items: 1, completed: 0, minutes: 5 } }));
    expect(more[0]?.value).toBe('4 quizzes');
    expect(more[2]?.detail).toBe('5 min watching');
    expect(gameRoundsLine(1)).toBe('Plus 1 game round played.');
    expect(gameRoundsLine(6)).toBe('Plus 6 game rounds played.');
  });

  it('lists the five newest items with fallback titles and whole percentages', () => {
    const item = (kind: string, title: string | null, progress: number | null = null): RecentItem => ({ kind, itemId: kind, day: '2026-01-05', title, progress });
    const rows = recentRows([item('pdf', null, 0.456), item('video', null, 1), item('flashcards', null), item('game', null), item('quiz', null), item('pdf', 'Sixth')]);
    expect(rows.map((row) => [row.title, row.progress])).toEqual([
      ['A PDF', '46%'],
      ['A video', '100%'],
      ['Flashcards', null],
      ['A game', null],
      ['quiz', null],
    ]);
    expect(recentRows([item('pdf', 'Organic notes', 0)])[0]).toMatchObject({ title: 'Organic notes', progress: '0%' });
  });
});
