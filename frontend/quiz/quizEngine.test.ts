// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { normaliseQuestion } from './quizQuestion';
import {
  answersLocked,
  canSave,
  drawsDifferently,
  initialQuizState,
  nextLabelOf,
  NO_QUIZ_ID_TOAST,
  type QuizEffect,
  type QuizEvent,
  quizReducer,
  type QuizState,
  REPORT_THANKS_TOAST,
  revealed,
  SELECT_OPTION_TOAST,
  selectedOption,
  shownIndex,
  shownQuestion,
  snapshotOf,
  submissionOf,
} from './quizEngine';
import { restoreSnapshot } from './quizRules';
import type { QuizQuestion, QuizResult, QuizRouteParams } from './types';

const q = (id: number, correctOption = 'a'): QuizQuestion =>
  normaliseQuestion({ id, question: `Question ${String(id)}`, options: ['A', 'B', 'C', 'D'].map((letter) => `${letter}${String(id)}`), correctOption });

const PARAMS: QuizRouteParams = {
  subjects: [
    { subjectId: '12', numberOfQuestions: 2 },
    { subjectId: '2', year: 2022, numberOfQuestions: 2 },
  ],
  originalSubjects: [
    { id: 12, name: 'English' },
    { id: 2, name: 'Physics' },
  ],
  mode: 'exam',
  duration: 1,
};
const PRACTICE: QuizRouteParams = { ...PARAMS, mode: 'practice' };

const T0 = 1_000_000;
const loaded = (at = T0): QuizEvent => ({
  type: 'loaded',
  at,
  quizId: 'quiz-1',
  quiz: { questions: { '12': [q(11), q(12, 'b')], '2': [q(21, 'c'), q(22)] }, positions: { '12': 0, '2': 0 }, answers: { '12': {}, '2': {} } },
});

// Short names for the events, stamped with a time where time counts.
const next = (at = T0): QuizEvent => ({ type: 'next', at });
const prev = (at = T0): QuizEvent => ({ type: 'prev', at });
const jump = (index: number, at = T0): QuizEvent => ({ type: 'jump', index, at });
const subject = (index: number, at = T0): QuizEvent => ({ type: 'selectSubject', index, at });
const pick = (option: number): QuizEvent => ({ type: 'selectOption', option });
const tick = (at: number, secondsLeft: number): QuizEvent => ({ type: 'tick', at, secondsLeft });
const submit = (at = T0): QuizEvent => ({ type: 'submit', at });
const failed = (at = T0): QuizEvent => ({ type: 'submitFailed', at });

const RESULT = {
  quizId: 'quiz-1',
  mode: 'exam',
  totalScore: 1,
  totalQuestions: 4,
  totalPercentage: 25,
  totalTimeSpentSeconds: 61,
  completedAt: '2026-01-05T09:01:00.000Z',
  subjectResults: [
    { subjectId: 12, subjectName: 'English', score: 1, outOf: 2, timeSpentSeconds: 40 },
    { subjectId: 2, subjectName: 'Physics', score: 0, outOf: 2, timeSpentSeconds: 21 },
  ],
} satisfies QuizResult;

/** The answers' marking arriving for the submission under way. */
const succeeded = (state: QuizState): QuizEvent => ({ type: 'submitSucceeded', result: RESULT, tally: submissionOf(state).tally });

type Step = QuizEvent | ((state: QuizState) => QuizEvent);

/** Applies the events as the hook does: each transition's effects are collected, then taken. */
function drive(events: readonly Step[], params: QuizRouteParams = PARAMS, first: QuizEvent | null = loaded()) {
  let state = initialQuizState(params);
  const effects: QuizEffect[] = [];
  for (const item of first ? [first, ...events] : events) {
    state = quizReducer(state, typeof item === 'function' ? item(state) : item);
    effects.push(...state.effects);
    state = quizReducer(state, { type: 'effectsTaken' });
  }
  return { state, effects, sends: effects.filter((effect) => effect.type === 'send').length };
}

const at = (state: QuizState) => [state.currentSubjectIndex, shownIndex(state)];

describe('moving through the quiz', () => {
  it.each<[string, QuizRouteParams, QuizEvent[], number[], { asked?: boolean; sends?: number; toasts?: string[] }]>([
    ['Next within a subject', PARAMS, [next()], [0, 1], {}],
    ['Next past a subject\'s last question, with the toast', PARAMS, [next(), next()], [1, 0], { toasts: ['Switched to Physics'] }],
    ['Previous on the first question stays', PARAMS, [prev()], [0, 0], {}],
    ['Previous within a subject', PARAMS, [next(), prev()], [0, 0], {}],
    ['a jump, and jumps out of range ignored', PARAMS, [jump(1), jump(2), jump(-1)], [0, 1], {}],
    ['a subject change keeps each subject\'s place', PARAMS, [next(), subject(1), next(), subject(0)], [0, 1], {}],
    ['a subject out of range ignored', PARAMS, [subject(2), subject(-1)], [0, 0], {}],
    // One stray key on the last question never ends a timed paper.
    ['Next on the exam\'s last question only asks', PARAMS, [next(), next(), next(), next(), next()], [1, 1], { asked: true, sends: 0, toasts: ['Switched to Physics'] }],
    ['a practice\'s last checked Next sends', PRACTICE, [subject(1), jump(1), pick(0), next(), next()], [1, 1], { sends: 1 }],
  ])('%s', (_name, params, events, where, { asked = false, sends = 0, toasts = [] }) => {
    const run = drive(events, params);
    expect(at(run.state)).toEqual(where);
    expect(run.state.submitAsked).toBe(asked);
    expect(run.sends).toBe(sends);
    expect(run.effects.flatMap((effect) => (effect.type === 'toast' ? [effect.message.text2] : []))).toEqual(toasts);
  });

  it('answers the same state for a move that does not apply, so nothing is drawn again', () => {
    const { state } = drive([]);
    // A result arrives only for a submission under way.
    for (const event of [prev(), jump(0), jump(5), subject(0), subject(9), pick(4), { type: 'dismissSubmitAsk' } as const, { type: 'showResult' } as const, succeeded(state)]) {
      expect(quizReducer(state, event)).toBe(state);
    }
  });

  it('asks again after the ask is dismissed, and submits only on an explicit submit', () => {
    const run = drive([subject(1), jump(1), next(), { type: 'dismissSubmitAsk' }, next()]);
    expect(run.state.submitAsked).toBe(true);
    expect(run.sends).toBe(0);
    const sent = drive([subject(1), jump(1), next(), submit()]);
    expect([sent.sends, sent.state.submitting]).toEqual([1, true]);
  });

  it('holds Next while a submission is under way, and lets the submitted quiz be looked through without asking or sending', () => {
    const during = drive([submit(), next()]);
    expect(at(during.state)).toEqual([0, 0]);
    const after = drive([submit(), succeeded, next(), next(), next(), next(), prev(), subject(0), jump(1)]);
    expect(at(after.state)).toEqual([0, 1]);
    expect([after.sends, after.state.submitAsked]).toEqual([1, false]);
  });
});

describe('answering', () => {
  it('records a choice per subject and question, ignoring options out of range', () => {
    const { state } = drive([pick(2), pick(1), pick(7), pick(-1), pick(1.5), subject(1), jump(1), pick(0)]);
    expect(state.answers).toEqual({ '12': { '0': 1 }, '2': { '1': 0 } });
    expect(selectedOption(state)).toBe(0);
  });

  it.each<[string, Step[]]>([
    ['while a submission is under way', [submit()]],
    ['once submitted', [submit(), succeeded]],
    ['once the time is up', [tick(T0 + 60_000, 0)]],
    // The automatic submission failed: the answers stay as they were at the deadline.
    ['once the time is up and its submission failed', [tick(T0 + 60_000, 0), failed(T0 + 61_000)]],
  ])('leaves the answers alone %s', (_name, events) => {
    const { state } = drive([pick(1), ...events, pick(3), subject(1), pick(2)]);
    expect(state.answers).toEqual({ '12': { '0': 1 }, '2': {} });
    expect(answersLocked(state)).toBe(true);
  });

  it('checks a practice answer only with a choice, then locks it', () => {
    const unchosen = drive([next()], PRACTICE);
    expect(unchosen.state.checked).toBe(false);
    expect(unchosen.effects).toEqual([{ type: 'toast', message: SELECT_OPTION_TOAST }]);
    expect(nextLabelOf(unchosen.state)).toBe('Check answer');

    const checked = drive([pick(1), next(), pick(0)], PRACTICE);
    expect([checked.state.checked, revealed(checked.state), nextLabelOf(checked.state), selectedOption(checked.state)]).toEqual([true, true, 'Next', 1]);
    expect(at(checked.state)).toEqual([0, 0]);
  });

  it.each<[string, QuizEvent[]]>([
    ['Next', [next()]],
    ['Previous', [jump(1), pick(0), next(), prev()]],
    ['a jump', [jump(1)]],
    ['a subject change', [subject(1)]],
  ])('clears the practice check when %s shows another question', (_name, moves) => {
    const { state } = drive([pick(1), next(), ...moves], PRACTICE);
    expect(state.checked).toBe(false);
    expect(revealed(state)).toBe(false);
  });

  it('never checks in an exam, and a submitted practice says Next without a check', () => {
    const exam = drive([pick(0), next()]);
    expect([exam.state.checked, nextLabelOf(exam.state), at(exam.state)]).toEqual([false, 'Next', [0, 1]]);
    const practice = drive([submit(), succeeded, next()], PRACTICE);
    expect([nextLabelOf(practice.state), at(practice.state), practice.effects.filter((effect) => effect.type === 'toast')]).toEqual(['Next', [0, 1], []]);
  });
});

describe('the exam clock and the seconds per subject', () => {
  const spent = (state: QuizState) => submissionOf(state).submission.timeSpentPerSubject;

  it('counts the clock to the subject shown, whenever the moves and ticks come', () => {
    const { state } = drive([tick(T0 + 1000, 59), subject(1, T0 + 10_000), tick(T0 + 40_500, 20), next(T0 + 41_000), submit(T0 + 45_999)]);
    expect(state.timeLeft).toBe(20);
    expect(spent(state)).toEqual({ '12': 10, '2': 35 });
  });

  it.each<[string, QuizRouteParams, QuizEvent[], Record<string, number>]>([
    ['nothing before the quiz is there', PARAMS, [tick(T0 + 5000, 55), loaded(T0 + 5000), submit(T0 + 6000)], { '12': 1, '2': 0 }],
    ['nothing in practice', PRACTICE, [loaded(), { type: 'accrue', at: T0 + 9000 }, submit(T0 + 9000)], { '12': 0, '2': 0 }],
    ['nothing while a submission waits, and again from its failure', PARAMS, [loaded(), submit(T0 + 2000), tick(T0 + 9000, 51), failed(T0 + 30_000), submit(T0 + 33_000)], { '12': 5, '2': 0 }],
    ['nothing after the deadline', PARAMS, [loaded(), tick(T0 + 60_000, 0), failed(T0 + 61_000), { type: 'accrue', at: T0 + 90_000 }, submit(T0 + 90_000)], { '12': 60, '2': 0 }],
  ])('counts %s', (_name, params, events, seconds) => {
    expect(spent(drive(events, params, null).state)).toEqual(seconds);
  });

  it('runs out once: the time is up, the answers go once, and later ticks change nothing', () => {
    const run = drive([pick(1), tick(T0 + 59_000, 1), tick(T0 + 60_000, 0)]);
    expect([run.state.timeLeft, run.state.expired, run.state.submitting, run.sends]).toEqual([0, true, true, 1]);
    const after = quizReducer(run.state, tick(T0 + 61_000, 0));
    expect(after).toBe(run.state);
  });

  it('sends once when the time runs out during a submission the student started', () => {
    const run = drive([submit(T0 + 59_500), tick(T0 + 60_000, 0), succeeded]);
    expect(run.sends).toBe(1);
    expect([run.state.submitted, run.state.timeLeft]).toEqual([true, 0]);
  });

  it('sends nothing by itself after a failed automatic submission, and a retry sends', () => {
    const run = drive([tick(T0 + 60_000, 0), failed(T0 + 61_000), tick(T0 + 62_000, 0)]);
    expect([run.sends, run.state.submitting, run.state.expired]).toEqual([1, false, true]);
    expect(drive([tick(T0 + 60_000, 0), failed(T0 + 61_000), submit(T0 + 70_000)]).sends).toBe(2);
  });

  it('waits for the quiz when the time runs out while it loads, and sends nothing without a quiz', () => {
    const loading = drive([tick(T0, 0)], PARAMS, null);
    expect([loading.state.expired, loading.sends]).toEqual([true, 0]);
    expect(drive([tick(T0, 0), loaded(T0 + 300)], PARAMS, null).sends).toBe(1);
    for (const events of [[tick(T0, 0), { type: 'loaded', at: T0 + 300, quizId: null, quiz: null }], [{ type: 'loaded', at: T0, quizId: null, quiz: null }, tick(T0 + 60_000, 0)]] satisfies QuizEvent[][]) {
      const none = drive(events, PARAMS, null);
      expect([none.effects, none.state.expired, none.state.loading, shownQuestion(none.state)]).toEqual([[], true, false, null]);
    }
  });

  it('has no clock in practice', () => {
    const run = drive([tick(T0 + 60_000, 0)], PRACTICE);
    expect([run.state.timeLeft, run.state.expired, run.sends]).toEqual([null, false, 0]);
  });

  it('redraws for what is drawn, not for the seconds counted', () => {
    const { state } = drive([]);
    expect(drawsDifferently(state, quizReducer(state, { type: 'accrue', at: T0 + 500 }))).toBe(false);
    expect(drawsDifferently(state, quizReducer(state, tick(T0 + 500, 60)))).toBe(false);
    expect(drawsDifferently(state, quizReducer(state, tick(T0 + 1000, 59)))).toBe(true);
    expect(drawsDifferently(state, quizReducer(state, next(T0 + 1000)))).toBe(true);
  });
});

describe('a reload mid-exam', () => {
  it('resumes the snapshot with the answers, places, subject, seconds spent and time left', () => {
    const before = drive([pick(1), next(T0 + 4000), subject(1, T0 + 10_000), next(T0 + 12_000), pick(3), { type: 'accrue', at: T0 + 15_000 }]).state;
    const snapshot = snapshotOf(before, 45, PARAMS);
    const restored = restoreSnapshot(snapshot);
    if (!restored) throw new Error('no snapshot');
    const after = drive([], { ...PARAMS, resumeSnapshot: snapshot }, { type: 'resumed', at: T0 + 99_000, quiz: restored }).state;
    expect([after.loading, after.timeLeft, after.quizId]).toEqual([false, 45, 'quiz-1']);
    expect(at(after)).toEqual([1, 1]);
    expect(selectedOption(after)).toBe(3);
    expect(after.answers).toEqual(before.answers);
    expect(after.positions).toEqual({ '12': 1, '2': 1 });
    // The time away is not counted: the clock counts again from the resume.
    expect(submissionOf(quizReducer(after, { type: 'accrue', at: T0 + 101_000 })).submission.timeSpentPerSubject).toEqual({ '12': 10, '2': 7 });
  });

  it('resumes a snapshot saved as the time ran out as expired, and sends it at once', () => {
    const snapshot = snapshotOf(drive([pick(2)]).state, 0, PARAMS);
    const restored = restoreSnapshot(snapshot);
    if (!restored) throw new Error('no snapshot');
    const params = { ...PARAMS, resumeSnapshot: snapshot };
    expect(initialQuizState(params).timeLeft).toBe(0);
    // The hook's clock finds no time left at once, before the snapshot is read.
    const run = drive([tick(T0, 0), { type: 'resumed', at: T0, quiz: restored }], params, null);
    expect(run.sends).toBe(1);
    expect(submissionOf(run.state).submission.answers).toEqual({ '11': 'C11' });
  });

  it('sends nothing for a snapshot without a quiz id, and says so', () => {
    const restored = restoreSnapshot({ ...snapshotOf(drive([]).state, 30, PARAMS), quizId: '' });
    if (!restored) throw new Error('no snapshot');
    const run = drive([submit()], PARAMS, { type: 'resumed', at: T0, quiz: restored });
    expect(run.sends).toBe(0);
    expect(run.state.submitting).toBe(false);
    expect(run.effects).toEqual([{ type: 'toast', message: NO_QUIZ_ID_TOAST, log: 'No Quiz ID found. Cannot submit.' }]);
  });
});

describe('submission, result and review', () => {
  it('shows the result with its figures, keeps the view browsable and saves nothing more', () => {
    const run = drive([pick(0), { type: 'flag', flagged: false }, submit(), succeeded]);
    expect(run.state).toMatchObject({ submitted: true, submitting: true, resultShown: true, report: null, result: RESULT });
    expect(run.state.figures).toMatchObject({ finalScore: 50, finalTotal: 200, answered: 1, minutes: 1 });
    expect(canSave(run.state)).toBe(false);
  });

  it('hides the result while the review covers the quiz and shows it again on request', () => {
    const reviewing = drive([submit(), succeeded, { type: 'hideResult' }]);
    expect(reviewing.state.resultShown).toBe(false);
    // Submitted, so still nothing to save even with the result hidden.
    expect(canSave(reviewing.state)).toBe(false);
    expect(drive([submit(), succeeded, { type: 'hideResult' }, { type: 'showResult' }]).state.resultShown).toBe(true);
    expect(drive([{ type: 'showResult' }]).state.resultShown).toBe(false);
  });

  it('keeps everything after a failed submission, ready to save and send again', () => {
    const run = drive([pick(3), submit(), failed(), submit()]);
    expect(run.sends).toBe(2);
    expect(drive([pick(3), submit(), failed()]).state).toMatchObject({ submitting: false, submitted: false, answers: { '12': { '0': 3 } } });
    expect(canSave(drive([pick(3), submit(), failed()]).state)).toBe(true);
  });

  it('sends the last choice of each answered question by its text', () => {
    const { state } = drive([pick(2), pick(1), subject(1), jump(1), pick(0), submit()]);
    expect(submissionOf(state).submission.answers).toEqual({ '11': 'B11', '22': 'A22' });
  });
});

describe('flags, the report and the calculator', () => {
  it('flags the shown question once and opens its report; closing it after sending thanks the student', () => {
    const run = drive([subject(1), { type: 'flag', flagged: false }]);
    expect(run.effects).toEqual([{ type: 'flag', question: expect.objectContaining({ id: 21 }) as QuizQuestion, details: { subjectId: '2', subjectName: 'Physics', year: 2022 } }]);
    expect(run.state.report).toEqual({ questionId: '21', subjectName: 'Physics', year: 2022, position: 1, total: 2, questionText: 'Question 21' });
    // Already flagged: the report opens, the flag is left as it is.
    expect(drive([{ type: 'flag', flagged: true }]).effects).toEqual([]);
    const closed = drive([{ type: 'flag', flagged: true }, { type: 'closeReport', sent: true }]);
    expect([closed.state.report, closed.effects]).toEqual([null, [{ type: 'toast', message: REPORT_THANKS_TOAST }]]);
  });

  it('opens no report without a question, and toggles the calculator', () => {
    expect(drive([{ type: 'flag', flagged: false }], PARAMS, { type: 'loaded', at: T0, quizId: null, quiz: null }).state.report).toBeNull();
    expect(drive([{ type: 'toggleCalculator' }]).state.calculatorOpen).toBe(true);
    expect(drive([{ type: 'toggleCalculator' }, { type: 'toggleCalculator' }]).state.calculatorOpen).toBe(false);
  });
});

describe('starting', () => {
  it('stops loading when the start fails, with nothing to draw or save', () => {
    const { state } = drive([{ type: 'startFailed' }], PARAMS, null);
    expect([state.loading, shownQuestion(state), canSave(state)]).toEqual([false, null, false]);
  });

  it('starts the clock from the route, and follows a changed route', () => {
    expect(initialQuizState(PARAMS).timeLeft).toBe(60);
    expect(initialQuizState({ ...PARAMS, startedQuiz: { secondsLeft: 42 } as never }).timeLeft).toBe(42);
    expect(initialQuizState(PRACTICE).timeLeft).toBeNull();
    const { state } = drive([{ type: 'route', mode: 'exam', subjects: [{ _id: '2', name: 'Physics', year: 2022 }] }]);
    expect(shownQuestion(state)?.question).toBe('Question 21');
  });
});
