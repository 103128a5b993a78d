import { act, renderHook } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { QuizSnapshot } from '../shell/storage/resumeStore';
import { advance, flushIo, useFakeClock } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../shell/testing/scriptedFetch';
import { manualVisibility } from '../shell/testing/visibility';
import { type FlushReport, type HandedIn, isLocalQuiz, isNetworkError, type OnDeviceRequest } from '../offline/offlineQuiz';
import { type OfflinePath } from './offlinePath';
import { NOT_ENOUGH_MESSAGE, NO_QUESTIONS_MESSAGE } from './quizRules';
import type { QuizRouteParams, QuizSession } from './types';
import { type QuizSessionOptions, SAVE_DELAY_MS, useQuizSession } from './useQuizSession';

const { dismissed } = vi.hoisted(() => ({ dismissed: [] as unknown[] }));
vi.mock('../shell/toast', async (actual) => ({
  ...(await actual<typeof import('../shell/toast')>()),
  dismissToast: (id: unknown) => dismissed.push(id),
}));

const question = (id: number, correct = 'a', topic: string | null = null) => ({
  id,
  question: `Question ${String(id)}`,
  options: [{ text: `A${String(id)}` }, { text: `B${String(id)}` }, { text: `C${String(id)}` }, { text: `D${String(id)}` }],
  correctOption: correct,
  topic,
});

const QUIZ = {
  id: 'quiz-1',
  _id: 'quiz-1',
  mode: 'exam',
  durationInMinutes: 1,
  totalQuestions: 4,
  startedAt: '2026-01-05T09:00:00.000Z',
  groupedQuestions: [
    { subjectId: 12, name: 'English', year: null, numberOfQuestions: 2, questions: [question(11), question(12, 'b')] },
    { subjectId: 2, name: 'Physics', year: 2022, numberOfQuestions: 2, questions: [question(21, 'c'), question(22)] },
  ],
};

const PARAMS: QuizRouteParams = {
  subjects: [
    { subjectId: '12', numberOfQuestions: 2 },
    { subjectId: '2', year: 2022, numberOfQuestions: 2 },
  ],
  originalSubjects: [
    { id: 12, name: 'English' },
    { _id: '2', name: 'Physics' },
  ],
  mode: 'exam',
  duration: 1,
};
const PRACTICE: QuizRouteParams = { ...PARAMS, mode: 'practice', duration: 30 };

const RESULT = {
  quizId: 'quiz-1',
  mode: 'exam',
  totalScore: 3,
  totalQuestions: 4,
  totalPercentage: 75,
  totalTimeSpentSeconds: 89,
  completedAt: '2026-01-05T09:01:00.000Z',
  subjectResults: [
    { subjectId: 12, subjectName: 'English', score: 2, outOf: 2, timeSpentSeconds: 50 },
    { subjectId: 2, subjectName: 'Physics', score: 1, outOf: 2, timeSpentSeconds: 39 },
  ],
  detailedResults: [{ questionId: 21, userAnswer: null, correctAnswer: 'c', isCorrect: false, explanation: 'Because.', options: [], explanationImage: null }],
};

let backend: ScriptedFetch;

// The packs as a test arranges them; what counts as offline and as a local quiz is the real rule.
const noOfflinePath: OfflinePath = {
  isDownloaded: () => Promise.resolve(false),
  isNetworkError,
  isLocalQuiz,
  startOfflineQuiz: () => Promise.reject(new Error('no packs in this test')),
  submitOfflineQuiz: () => Promise.reject(new Error('no packs in this test')),
};

beforeEach(async () => {
  await resetLocalState();
  useFakeClock();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function open(params: QuizRouteParams = PARAMS, options: Partial<QuizSessionOptions> = {}, wrapper?: typeof StrictMode) {
  const navigation = { goBack: vi.fn(), navigate: vi.fn(), reset: vi.fn(), canOpen: vi.fn(() => true) };
  const saved: QuizSnapshot[] = [];
  const events: string[] = [];
  const store = {
    save: vi.fn<(snapshot: QuizSnapshot, options?: { durable?: boolean }) => Promise<void>>((snapshot) => {
      saved.push(snapshot);
      events.push('save');
      return Promise.resolve();
    }),
    clear: vi.fn(() => {
      events.push('clear');
      return Promise.resolve();
    }),
  };
  const toast = vi.fn();
  const setBusy = vi.fn();
  const visibility = manualVisibility();
  const offline: OfflinePath = { ...noOfflinePath, isDownloaded: vi.fn(() => Promise.resolve(false)) };
  const hook = renderHook(() => useQuizSession({ params, navigation, store, toast, setBusy, visibility, offline, ...options }), wrapper ? { wrapper } : {});
  await act(() => flushIo());
  return { hook, engine: () => hook.result.current, navigation, store, saved, events, toast, setBusy, visibility };
}

const act1 = (run: () => unknown) => {
  act(() => {
    run();
  });
};
const submits = () => backend.to('POST', '/quiz/quiz-1/submit');
const wait = (ms: number) => act(() => advance(ms));

describe('starting', () => {
  it.each<[string, object]>([
    ['the quiz under `quiz`', { json: { quiz: QUIZ } }],
    ['a bare quiz with `_id`', { json: { ...QUIZ, id: undefined } }],
  ])('starts %s, matching group ids by value and naming subjects from the route', async (_name, reply) => {
    backend.on('POST', '/quiz/start', reply).on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine } = await open();
    expect(engine().loading).toBe(false);
    expect(engine().question?.question).toBe('Question 11');
    expect(engine().subjects).toEqual([
      { id: '12', name: 'English', total: 2, answered: 0 },
      { id: '2', name: 'Physics', total: 2, answered: 0 },
    ]);
    expect(backend.to('POST', '/quiz/start')[0]?.body).toEqual({ mode: 'exam', subjects: PARAMS.subjects, durationInMinutes: 1 });
    await act(() => engine().onSubmit());
    expect(submits()).toHaveLength(1);
  });

  it('shows no question for a bare reply without `_id`, and for a subject without a group', async () => {
    backend.on('POST', '/quiz/start', { json: { id: 'quiz-1', groupedQuestions: QUIZ.groupedQuestions } });
    const { engine, toast } = await open();
    expect(engine().loading).toBe(false);
    expect(engine().question).toBeNull();
    expect(toast).not.toHaveBeenCalled();

    backend.on('POST', '/quiz/start', { json: { quiz: { ...QUIZ, groupedQuestions: [QUIZ.groupedQuestions[1]] } } });
    const other = await open();
    expect(other.engine().question).toBeNull();
    expect(other.engine().subjects.map((subject) => subject.total)).toEqual([0, 2]);
  });

  it('takes a started quiz as it is, with the clock from its `secondsLeft`', async () => {
    const startedQuiz = { ...QUIZ, secondsLeft: 42 } as QuizSession;
    const { engine } = await open({ ...PARAMS, startedQuiz, challengeId: 'week-3' });
    expect(backend.requests).toHaveLength(0);
    expect(engine().question?.question).toBe('Question 11');
    expect(engine().timeLeft).toBe(42);
  });

  it('restores a snapshot without a request, keeping answers, positions, subject and time left', async () => {
    backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } });
    const first = await open();
    act1(() => { first.engine().onSelectOption(1); });
    act1(() => { first.engine().onSelectSubject(1); });
    act1(() => { first.engine().onNext(); });
    await wait(5000);
    first.hook.unmount();
    const snapshot = first.saved.at(-1);
    expect(snapshot).toMatchObject({ quizId: 'quiz-1', timeLeft: 55, answered: 1, total: 4, title: 'English · Physics', currentSubjectIndex: 1 });

    backend.requests.length = 0;
    const { engine } = await open({ ...PARAMS, resumeSnapshot: snapshot });
    expect(backend.requests).toHaveLength(0);
    expect(engine().currentSubjectIndex).toBe(1);
    expect(engine().question?.question).toBe('Question 22');
    expect(engine().subjects[0]?.answered).toBe(1);
    expect(engine().timeLeft).toBe(55);
  });

  it.each<[string, object, string]>([
    ['a 400 about the bank', { status: 400, json: { message: 'Not enough questions available for subject English: you asked for 40, and there are 12 for that choice.' } }, NOT_ENOUGH_MESSAGE],
    ['another failure, with its message', { status: 500, json: { message: 'Database is locked' } }, 'Database is locked'],
    ['a quiz without groups', { json: { quiz: { ...QUIZ, groupedQuestions: [] } } }, NO_QUESTIONS_MESSAGE],
  ])('fails the start for %s and goes back', async (_name, reply, message) => {
    backend.on('POST', '/quiz/start', reply);
    const { engine, toast, navigation } = await open();
    expect(engine().loading).toBe(false);
    expect(toast).toHaveBeenCalledWith({ type: 'error', text1: 'Quiz Start Failed', text2: message, durationMs: 4000, outlivesScreen: true });
    expect(navigation.goBack).toHaveBeenCalledTimes(1);
  });

  it('starts from the downloads when the backend cannot be reached, and marks on the device', async () => {
    backend.on('POST', '/quiz/start', { networkError: 'Failed to fetch' });
    const local = { ...QUIZ, id: 'local-1', _id: undefined, offline: true } as QuizSession;
    const startOfflineQuiz = vi.fn(() => Promise.resolve(local));
    const submitOfflineQuiz = vi.fn(() => Promise.resolve({ ...RESULT, quizId: 'local-1', offline: true } as never));
    const offline: OfflinePath = { ...noOfflinePath, startOfflineQuiz, submitOfflineQuiz };
    const { engine, toast } = await open(PARAMS, { offline });
    expect(startOfflineQuiz).toHaveBeenCalledWith({ mode: 'exam', subjects: PARAMS.subjects, durationInMinutes: 1, names: { '12': 'English', '2': 'Physics' } });
    expect(toast).toHaveBeenCalledWith({ type: 'info', text1: "You're offline: using your downloads", text2: 'Your score is saved to your account when you are back online.', durationMs: 4500 });
    expect(engine().question?.question).toBe('Question 11');
    await act(() => engine().onSubmit());
    expect(submitOfflineQuiz).toHaveBeenCalledWith('local-1', expect.objectContaining({ answers: {} }));
    expect(engine().figures?.finalScore).toBe(150);
  });

  it("reports the downloads' refusal as a start failure", async () => {
    backend.on('POST', '/quiz/start', { networkError: 'Failed to fetch' });
    const { toast, navigation } = await open(PARAMS, { offline: undefined });
    expect(toast).toHaveBeenCalledWith({
      type: 'error',
      text1: 'Quiz Start Failed',
      text2: "You're offline, and English, Physics aren't downloaded. Download subjects in Offline downloads to practise without data.",
      durationMs: 4000,
      outlivesScreen: true,
    });
    expect(navigation.goBack).toHaveBeenCalled();
  });

  it('gives the backend 12 s when every subject is downloaded, and no limit otherwise', async () => {
    backend.on('POST', '/quiz/start', { hang: true });
    const startOfflineQuiz = vi.fn(() => Promise.resolve({ ...QUIZ, id: 'local-2' } as QuizSession));
    const downloaded = await open(PARAMS, { offline: { ...noOfflinePath, isDownloaded: () => Promise.resolve(true), startOfflineQuiz } });
    await wait(11_900);
    expect(startOfflineQuiz).not.toHaveBeenCalled();
    await wait(200);
    expect(startOfflineQuiz).toHaveBeenCalledTimes(1);
    expect(downloaded.engine().loading).toBe(false);

    const partly = await open(PARAMS, { offline: { ...noOfflinePath, isDownloaded: (id) => Promise.resolve(id === '12'), startOfflineQuiz } });
    await wait(30_000);
    expect(startOfflineQuiz).toHaveBeenCalledTimes(1);
    expect(partly.engine().loading).toBe(true);
  });

  it('starts once under StrictMode, stays busy and saves the started quiz', async () => {
    backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } });
    const { engine, setBusy, store } = await open(PARAMS, {}, StrictMode);
    expect(backend.to('POST', '/quiz/start')).toHaveLength(1);
    expect(engine().question?.question).toBe('Question 11');
    expect(setBusy).toHaveBeenLastCalledWith('quiz', true);
    await wait(SAVE_DELAY_MS);
    expect(store.save).toHaveBeenCalledTimes(1);
    await wait(1000);
    expect(engine().timeLeft).toBe(59);
  });

  it('marks the student busy while the screen is open', async () => {
    backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } });
    const { hook, setBusy } = await open();
    expect(setBusy).toHaveBeenLastCalledWith('quiz', true);
    hook.unmount();
    expect(setBusy).toHaveBeenLastCalledWith('quiz', false);
  });
});

describe('the exam clock', () => {
  beforeEach(() => {
    backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } }).on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
  });

  it('runs a one-minute exam down from 1:00 and submits exactly once when it runs out', async () => {
    const { engine } = await open();
    expect(engine().formatTime(engine().timeLeft)).toBe('1:00');
    await wait(1000);
    expect(engine().formatTime(engine().timeLeft)).toBe('0:59');
    await wait(58_000);
    expect(engine().formatTime(engine().timeLeft)).toBe('0:01');
    expect(submits()).toHaveLength(0);
    await wait(1000);
    expect(engine().timeLeft).toBe(0);
    expect(submits()).toHaveLength(1);
    expect(engine().resultShown).toBe(true);
    await wait(5000);
    expect(submits()).toHaveLength(1);
  });

  it('submits once when the clock runs out during a submission the student started', async () => {
    let answer: (value: ScriptedReply) => void = () => undefined;
    backend.on('POST', '/quiz/quiz-1/submit', () => new Promise<ScriptedReply>((resolve) => { answer = resolve; }));
    const { engine } = await open();
    await wait(59_500);
    let pending: Promise<void> = Promise.resolve();
    act1(() => { pending = engine().onSubmit(); });
    await wait(1000);
    expect(engine().timeLeft).toBe(0);
    answer({ json: { result: RESULT } });
    await act(() => pending);
    await wait(1000);
    expect(submits()).toHaveLength(1);
    expect(engine().submitted).toBe(true);
  });

  it('keeps the answers as they were at the deadline when the automatic submission fails, and a retry sends them', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { status: 500, json: { message: 'Try later' } }, { json: { result: RESULT } });
    const { engine } = await open();
    act1(() => { engine().onSelectOption(1); });
    await wait(60_000);
    expect(submits()).toHaveLength(1);
    expect(engine().submitted).toBe(false);
    act1(() => { engine().onSelectOption(2); });
    expect(engine().selectedIndex).toBe(1);
    await act(() => engine().onSubmit());
    expect(submits().map((request) => request.body)).toEqual([submits()[0]?.body, submits()[0]?.body]);
    expect(engine().submitted).toBe(true);
  });

  it('keeps the deadline and the seconds per subject against the clock, however late the timer fires', async () => {
    const { engine } = await open();
    await wait(10_000);
    act1(() => { engine().onSelectSubject(1); });
    // A blocking dialog or a hidden window: 30 s pass with no timer firing.
    act1(() => { vi.setSystemTime(Date.now() + 30_000); });
    await wait(1000);
    expect(engine().timeLeft).toBe(19);
    await act(() => engine().onSubmit());
    expect(submits()[0]?.body).toMatchObject({ timeSpentPerSubject: { '12': 10, '2': 31 } });
  });

  it('lets the time run out without a submission when no quiz was obtained', async () => {
    backend.on('POST', '/quiz/start', { json: { id: 'quiz-1', groupedQuestions: QUIZ.groupedQuestions } });
    const { engine, toast } = await open();
    await wait(61_000);
    expect(engine().timeLeft).toBe(0);
    expect(submits()).toHaveLength(0);
    expect(toast).not.toHaveBeenCalled();
  });

  it('resumes a snapshot whose time ran out as an expired exam and submits at once', async () => {
    const first = await open();
    await wait(SAVE_DELAY_MS);
    first.hook.unmount();
    const snapshot = { ...(first.saved.at(-1) as QuizSnapshot), timeLeft: 0 };
    const { engine } = await open({ ...PARAMS, resumeSnapshot: snapshot });
    expect(engine().timeLeft).toBe(0);
    expect(submits()).toHaveLength(1);
    expect(engine().resultShown).toBe(true);
  });

  it('has no clock in practice and sends 0 seconds for every subject', async () => {
    const { engine } = await open(PRACTICE);
    expect(backend.to('POST', '/quiz/start')[0]?.body).toMatchObject({ mode: 'practice', durationInMinutes: 0 });
    await wait(20_000);
    expect(engine().timeLeft).toBeNull();
    await act(() => engine().onSubmit());
    expect(submits()[0]?.body).toEqual({ answers: {}, timeSpentPerSubject: { '12': 0, '2': 0 } });
  });
});

describe('answering and submitting', () => {
  beforeEach(() => {
    backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } });
  });

  it('sends the chosen texts by question id, leaving unanswered questions out', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine } = await open();
    act1(() => { engine().onSelectOption(2); });
    act1(() => { engine().onSelectOption(1); });
    act1(() => { engine().onSelectOption(7); });
    act1(() => { engine().onSelectSubject(1); });
    act1(() => { engine().onJump(1); });
    act1(() => { engine().onSelectOption(0); });
    expect(engine().subjects.map((subject) => subject.answered)).toEqual([1, 1]);
    await act(() => engine().onSubmit());
    expect(submits()[0]?.body).toEqual({ answers: { '11': 'B11', '22': 'A22' }, timeSpentPerSubject: { '12': 0, '2': 0 } });
    expect(engine().figures).toMatchObject({ finalScore: 150, finalTotal: 200, correct: 3, totalQuestions: 4, answered: 2, minutes: 1 });
  });

  it.each<[string, { reply: object; downloaded: boolean; marks: boolean; challenge?: boolean }, 'marked' | 'failed']>([
    ['no network, every subject downloaded: marked on the device', { reply: { networkError: 'Failed to fetch' }, downloaded: true, marks: true }, 'marked'],
    ['no network, a subject not downloaded: the connection failure', { reply: { networkError: 'Failed to fetch' }, downloaded: false, marks: true }, 'failed'],
    ['no network, the packs cannot mark it: the connection failure', { reply: { networkError: 'Failed to fetch' }, downloaded: true, marks: false }, 'failed'],
    ['an answer from the backend is never marked here', { reply: { status: 500, json: { message: 'Try later' } }, downloaded: true, marks: true }, 'failed'],
    // Its result counts only as the sitting the backend started, so it waits for the network.
    ['no network, a weekly challenge: never marked here', { reply: { networkError: 'Failed to fetch' }, downloaded: true, marks: true, challenge: true }, 'failed'],
  ])('submitting a started quiz: %s', async (_case, { reply, downloaded, marks, challenge = false }, outcome) => {
    backend.on('POST', '/quiz/quiz-1/submit', reply);
    const markOnDevice = vi.fn(() => (marks ? Promise.resolve({ ...RESULT, offline: true } as never) : Promise.reject(new Error('not in the pack'))));
    const offline: OfflinePath = { ...noOfflinePath, isDownloaded: () => Promise.resolve(downloaded), markOnDevice };
    const { engine, toast, store } = await open(challenge ? { ...PARAMS, challengeId: 'week-3' } : PARAMS, { offline });
    act1(() => { engine().onSelectOption(1); });
    await act(() => engine().onSubmit());
    expect(markOnDevice).toHaveBeenCalledTimes(downloaded && 'networkError' in reply && !challenge ? 1 : 0);
    if (outcome === 'marked') {
      expect(markOnDevice).toHaveBeenCalledWith(expect.objectContaining({ quizId: 'quiz-1', mode: 'exam', durationInMinutes: 1 }));
      expect((markOnDevice.mock.calls[0] as unknown as [{ submission: { answers: unknown } }])[0].submission.answers).toEqual({ '11': 'B11' });
      expect(engine().resultShown).toBe(true);
      expect(store.clear).toHaveBeenCalled();
      expect(toast).toHaveBeenCalledWith(expect.objectContaining({ text1: "You're offline: marked on this device" }));
    } else {
      expect(engine().submitted).toBe(false);
      expect(toast).toHaveBeenCalledWith(expect.objectContaining({ text1: 'Submission Failed' }));
    }
  });

  it('keeps everything after a failed submission, and a retry sends again', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { status: 500, json: { message: 'Try later' } }, { json: { result: RESULT } });
    const { engine, toast, store } = await open();
    act1(() => { engine().onSelectOption(3); });
    await act(() => engine().onSubmit());
    expect(toast).toHaveBeenCalledWith({ type: 'error', text1: 'Submission Failed', text2: 'Could not submit quiz results. Try later' });
    expect(engine().isSubmitting).toBe(false);
    expect(engine().submitted).toBe(false);
    expect(engine().selectedIndex).toBe(3);
    expect(store.clear).not.toHaveBeenCalled();
    await wait(SAVE_DELAY_MS);
    expect(store.save).toHaveBeenCalled();
    await act(() => engine().onSubmit());
    expect(submits().map((request) => request.body)).toEqual([submits()[0]?.body, submits()[0]?.body]);
    expect(engine().resultShown).toBe(true);
    expect(store.clear).toHaveBeenCalledTimes(1);
  });

  it('fixes the answers once submitted, opens the review and can show the result again', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine, navigation } = await open();
    act1(() => { engine().onSelectOption(0); });
    await act(() => engine().onSubmit());
    act1(() => { engine().onReview(); });
    expect(engine().resultShown).toBe(false);
    const [, reviewParams] = navigation.navigate.mock.calls[0] as [string, { correctionsData: { questionId: number; userSelectedIndex: number; serverCorrect?: boolean }[] }];
    expect(navigation.navigate.mock.calls[0]?.[0]).toBe('QuizCorrection');
    expect(reviewParams.correctionsData.map((item) => [item.questionId, item.userSelectedIndex, item.serverCorrect])).toEqual([
      [11, 0, undefined],
      [12, -1, undefined],
      [21, -1, false],
      [22, -1, undefined],
    ]);
    act1(() => { engine().onSelectOption(2); });
    expect(engine().selectedIndex).toBe(0);
    // Next still looks through the paper; from the last question it submits nothing more.
    act1(() => { engine().onNext(); });
    expect(engine().questionIndex).toBe(1);
    for (let step = 0; step < 4; step += 1) act1(() => { engine().onNext(); });
    expect([engine().currentSubjectIndex, engine().questionIndex]).toEqual([1, 1]);
    await act(() => engine().onSubmit());
    await act(() => flushIo());
    expect(submits()).toHaveLength(1);
    expect(engine().subjects.map((subject) => subject.answered)).toEqual([1, 0]);
    act1(() => { engine().onShowResult(); });
    expect(engine().resultShown).toBe(true);
  });

  it('stays on the result when the review cannot be opened, and goes home with a reset', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine, navigation } = await open();
    navigation.canOpen.mockReturnValue(false);
    await act(() => engine().onSubmit());
    act1(() => { engine().onReview(); });
    expect(navigation.navigate).not.toHaveBeenCalled();
    expect(engine().resultShown).toBe(true);
    act1(() => { engine().onHome(); });
    expect(navigation.reset).toHaveBeenCalledWith([{ name: 'MainTabs', params: { tab: 'Home', at: expect.any(Number) as number } }]);
  });

  it('moves on to the next subject with a toast, and asks before the exam\'s last Next submits', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine, toast } = await open();
    act1(() => { engine().onNext(); });
    act1(() => { engine().onPrev(); });
    expect(engine().questionIndex).toBe(0);
    act1(() => { engine().onPrev(); });
    expect([engine().currentSubjectIndex, engine().questionIndex]).toEqual([0, 0]);
    act1(() => { engine().onNext(); });
    act1(() => { engine().onNext(); });
    expect(engine().currentSubjectIndex).toBe(1);
    expect(toast).toHaveBeenCalledWith({ type: 'info', text1: 'Next Subject', text2: 'Switched to Physics' });
    act1(() => { engine().onNext(); });
    act1(() => { engine().onNext(); });
    await act(() => flushIo());
    // One stray key on the last question never ends a timed paper.
    expect(submits()).toHaveLength(0);
    expect(engine().submitAsked).toBe(true);
    act1(() => { engine().onDismissSubmitAsk(); });
    expect(engine().submitAsked).toBe(false);
    expect([engine().currentSubjectIndex, engine().questionIndex]).toEqual([1, 1]);
    await act(() => engine().onSubmit());
    expect(submits()).toHaveLength(1);
    act1(() => { engine().onNext(); });
    expect(engine().submitAsked).toBe(false);
  });

  it('submits a practice test from the last checked question without asking', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine } = await open(PRACTICE);
    for (let step = 0; step < 4; step += 1) {
      act1(() => { engine().onSelectOption(0); });
      act1(() => { engine().onNext(); });
      act1(() => { engine().onNext(); });
    }
    await act(() => flushIo());
    expect(engine().submitAsked).toBe(false);
    expect(submits()).toHaveLength(1);
  });

  it('checks practice answers: a choice first, then locked until another question is shown', async () => {
    const { engine, toast } = await open(PRACTICE);
    expect(engine().nextLabel).toBe('Check answer');
    act1(() => { engine().onNext(); });
    expect(toast).toHaveBeenCalledWith({ type: 'info', text1: 'Select an Option', text2: 'Please select an answer to check.' });
    act1(() => { engine().onSelectOption(1); });
    act1(() => { engine().onNext(); });
    expect(engine()).toMatchObject({ checked: true, reveal: true, showExplanation: true, nextLabel: 'Next', selectedIndex: 1 });
    expect([0, 1].map((index) => engine().isOptionCorrect(index))).toEqual([true, false]);
    act1(() => { engine().onSelectOption(0); });
    expect(engine().selectedIndex).toBe(1);
    act1(() => { engine().onSelectSubject(1); });
    expect(engine().checked).toBe(false);
  });

  it('lets Next look through a submitted practice test without checking or asking for a choice', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine, toast } = await open(PRACTICE);
    await act(() => engine().onSubmit());
    act1(() => { engine().onReview(); });
    expect(engine().nextLabel).toBe('Next');
    act1(() => { engine().onNext(); });
    expect([engine().questionIndex, engine().checked]).toEqual([1, false]);
    expect(toast).not.toHaveBeenCalledWith(expect.objectContaining({ text1: 'Select an Option' }));
  });

  it('flags the shown question once, opens the report, and suspends the keys while it is open', async () => {
    const flags = { isFlagged: vi.fn(() => false), toggleFlag: vi.fn(() => Promise.resolve(true)) };
    const { engine, toast } = await open(PARAMS, { flags });
    act1(() => { engine().onSelectSubject(1); });
    act1(() => { engine().onToggleFlag(); });
    expect(flags.toggleFlag).toHaveBeenCalledWith(expect.objectContaining({ id: 21 }), { subjectId: '2', subjectName: 'Physics', year: 2022 });
    expect(engine().report).toEqual({ questionId: '21', subjectName: 'Physics', year: 2022, position: 1, total: 2, questionText: 'Question 21' });
    expect(engine()).toMatchObject({ reportTimed: true, keysSuspended: true });
    act1(() => { engine().onCloseReport(true); });
    expect(engine().keysSuspended).toBe(false);
    expect(toast).toHaveBeenCalledWith({ type: 'success', text1: 'Thanks for reporting it', text2: 'Send the message in WhatsApp, then come back here.' });
    flags.isFlagged.mockReturnValue(true);
    act1(() => { engine().onToggleFlag(); });
    expect(flags.toggleFlag).toHaveBeenCalledTimes(1);
  });
});

describe('autosave', () => {
  beforeEach(() => {
    backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } });
  });

  it('saves 600 ms after the last change, every 10 s, when the page is hidden or unloaded and when the screen closes', async () => {
    const { engine, store, visibility, hook } = await open();
    await wait(SAVE_DELAY_MS - 100);
    expect(store.save).not.toHaveBeenCalled();
    await wait(100);
    expect(store.save).toHaveBeenCalledTimes(1);
    act1(() => { engine().onSelectOption(0); });
    await wait(400);
    act1(() => { engine().onSelectOption(1); });
    await wait(400);
    expect(store.save).toHaveBeenCalledTimes(1);
    await wait(200);
    expect(store.save).toHaveBeenCalledTimes(2);
    expect(store.save.mock.calls[1]?.[0].userAnswers).toEqual({ '12': { '0': 1 }, '2': {} });
    await wait(10_000 - 1600);
    expect(store.save).toHaveBeenCalledTimes(3);
    act1(() => { visibility.set(false); });
    expect(store.save).toHaveBeenCalledTimes(4);
    act1(() => { visibility.leave(); });
    expect(store.save).toHaveBeenCalledTimes(5);
    hook.unmount();
    expect(store.save).toHaveBeenCalledTimes(6);
    // Only the saves made as the page goes away must survive it.
    expect(store.save.mock.calls.map((call) => call[1]?.durable === true)).toEqual([false, false, false, true, true, false]);
  });

  it('never writes the snapshot back after a successful submission', async () => {
    backend.on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } });
    const { engine, events, visibility, hook } = await open();
    await wait(SAVE_DELAY_MS);
    act1(() => { engine().onSelectOption(2); });
    await act(() => engine().onSubmit());
    await wait(20_000);
    act1(() => { visibility.set(false); });
    hook.unmount();
    expect(events).toEqual(['save', 'clear']);
  });

  it('saves on leaving, with a toast only when something was answered', async () => {
    const quiet = await open();
    act1(() => { quiet.engine().onLeave(); });
    expect(quiet.store.save).toHaveBeenCalledTimes(1);
    expect(quiet.toast).not.toHaveBeenCalled();
    expect(quiet.navigation.goBack).toHaveBeenCalled();

    const answered = await open();
    act1(() => { answered.engine().onSelectOption(0); });
    act1(() => { answered.engine().onLeave(); });
    expect(answered.saved.at(-1)?.answered).toBe(1);
    expect(answered.toast).toHaveBeenCalledWith({ type: 'info', text1: 'Saved where you stopped', text2: "Pick it up from Home whenever you're ready.", outlivesScreen: true });
  });
});

describe('answers that cannot reach the backend, with no packs to mark them', () => {
  /** An outbox in memory: it keeps what it is handed and tells when a test hands it in. */
  function outbox(report: FlushReport = { accepted: 0, refused: 0, failure: 'offline' }) {
    const kept: OnDeviceRequest[] = [];
    const listeners = new Set<(settled: HandedIn) => void>();
    const sendNow = vi.fn(() => Promise.resolve(report));
    const path: OfflinePath = {
      ...noOfflinePath,
      keepForLater: vi.fn((request: OnDeviceRequest) => {
        kept.push(request);
        return Promise.resolve();
      }),
      onHandedIn: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      sendNow,
    };
    const settle = (settled: HandedIn) => {
      act(() => {
        for (const listener of [...listeners]) listener(settled);
      });
    };
    return { path, kept, listeners, settle, sendNow };
  }

  beforeEach(() => {
    backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } }).on('POST', '/quiz/quiz-1/submit', { networkError: 'Failed to fetch' });
  });

  it('keeps an exam whose time ran out on the paper, frozen, and shows the result once the outbox hands it in', async () => {
    const box = outbox();
    const { engine, toast, store, events, hook } = await open(PARAMS, { offline: box.path });
    act1(() => { engine().onSelectOption(1); });
    await wait(60_000);
    expect(submits()).toHaveLength(1);
    expect(box.kept).toEqual([
      expect.objectContaining({
        quizId: 'quiz-1',
        mode: 'exam',
        durationInMinutes: 1,
        submission: { answers: { '11': 'B11' }, timeSpentPerSubject: { '12': 60, '2': 0 } },
      }),
    ]);
    expect(box.kept[0]?.subjects.map((subject) => [subject.subjectId, subject.questions.length])).toEqual([
      ['12', 2],
      ['2', 2],
    ]);
    expect(engine()).toMatchObject({ handInKept: true, submitted: false, timeUp: true, timeLeft: 0 });
    expect(toast).not.toHaveBeenCalledWith(expect.objectContaining({ text1: 'Submission Failed' }));
    // The outbox holds the answers now: no snapshot offers the paper again, nothing more is saved.
    expect(events.at(-1)).toBe('clear');
    const saves = store.save.mock.calls.length;
    act1(() => { engine().onSelectOption(3); });
    await wait(20_000);
    expect(engine().selectedIndex).toBe(1);
    expect(store.save.mock.calls.length).toBe(saves);

    box.settle({ clientQuizId: 'other', result: null });
    expect(engine().handInKept).toBe(true);
    box.settle({ clientQuizId: 'quiz-1', result: RESULT as never });
    expect(engine()).toMatchObject({ handInKept: false, submitted: true, resultShown: true });
    expect(engine().figures).toMatchObject({ finalScore: 150, correct: 3 });
    expect(box.listeners.size).toBe(0);
    expect(submits()).toHaveLength(1);
    hook.unmount();
  });

  it.each<[string, FlushReport, string]>([
    ['no answer', { accepted: 0, refused: 0, failure: 'offline' }, 'Connect to the internet and try again.'],
    ['server trouble', { accepted: 0, refused: 0, failure: 'server' }, 'The server could not take them just now. They are handed in by themselves as soon as it can.'],
  ])('keeps a practice paper handed in by the student, and "Try again" says what stopped it: %s', async (_name, report, words) => {
    const box = outbox(report);
    const { engine, toast } = await open(PRACTICE, { offline: box.path });
    toast.mockReturnValue('kept-toast');
    await act(() => engine().onSubmit());
    expect(box.kept).toHaveLength(1);
    expect(box.kept[0]).not.toHaveProperty('durationInMinutes');
    expect(engine().handInKept).toBe(true);
    await act(async () => {
      engine().onRetryHandIn();
      await flushIo();
    });
    expect(box.sendNow).toHaveBeenCalledTimes(1);
    expect(toast).toHaveBeenCalledWith({ type: 'info', text1: 'Not handed in yet', text2: words });
    expect(engine()).toMatchObject({ handInKept: true, retryingHandIn: false });
    expect(submits()).toHaveLength(1);
    // Handed in later, the result does not stand under "Not handed in yet".
    dismissed.length = 0;
    box.settle({ clientQuizId: 'quiz-1', result: RESULT as never });
    expect(engine().resultShown).toBe(true);
    expect(dismissed).toEqual(['kept-toast']);
  });

  it('goes back to the paper with the reason when the backend refuses the kept answers for good', async () => {
    const box = outbox();
    const { engine, toast } = await open(PARAMS, { offline: box.path });
    await act(() => engine().onSubmit());
    box.settle({ clientQuizId: 'quiz-1', refused: 'We couldn\u2019t find that quiz.' });
    expect(toast).toHaveBeenCalledWith({ type: 'error', text1: 'Submission Failed', text2: 'Could not submit quiz results. We couldn\u2019t find that quiz.' });
    expect(engine()).toMatchObject({ handInKept: false, isSubmitting: false, submitted: false });
  });

  it.each<[string, QuizRouteParams, ScriptedReply]>([
    ['a weekly challenge (its own screen opens it again)', { ...PARAMS, challengeId: 'week-3' }, { networkError: 'Failed to fetch' }],
    ['a paper the backend answered with a failure', PARAMS, { status: 500, json: { message: 'Try later' } }],
  ])('keeps nothing back for %s: the student sends it again', async (_name, params, reply) => {
    backend.on('POST', '/quiz/quiz-1/submit', reply);
    const box = outbox();
    const { engine, toast } = await open(params, { offline: box.path });
    await act(() => engine().onSubmit());
    expect(box.kept).toEqual([]);
    expect(engine().handInKept).toBe(false);
    expect(toast).toHaveBeenCalledWith(expect.objectContaining({ text1: 'Submission Failed' }));
  });
});
