import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createRef } from 'react';
import { installDialogShim } from '../desktop/dialogShim';
import { answerDialog, type ShownDialog } from '../shell/testing/dialogs';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { storage } from '../shell/storage/storage';
import { FLAGS_KEY } from './flaggedQuestions';
import { FlaggedQuestionsProvider } from './FlaggedQuestionsProvider';
import { QuizScreen } from './QuizScreen';
import { TIME_UP_NOTE } from './quizRules';
import type { QuizRouteParams } from './types';

vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => ({ user: { name: 'Ada' } }) }));

// The outbox as the screen sees it: it keeps answers it is handed, and a test hands them in.
const outbox = vi.hoisted(() => {
  const listeners = new Set<(settled: { clientQuizId: string; result: unknown }) => void>();
  return {
    kept: [] as unknown[],
    listeners,
    sendNow: vi.fn(() => Promise.resolve({ accepted: 0, refused: 0, failure: 'offline' as const })),
  };
});
vi.mock('./offlinePath', async (importOriginal) => {
  const real = await importOriginal<typeof import('./offlinePath')>();
  return {
    offlinePath: {
      ...real.offlinePath,
      isDownloaded: () => Promise.resolve(false),
      keepForLater: (request: unknown) => {
        outbox.kept.push(request);
        return Promise.resolve();
      },
      onHandedIn: (listener: (settled: { clientQuizId: string; result: unknown }) => void) => {
        outbox.listeners.add(listener);
        return () => outbox.listeners.delete(listener);
      },
      sendNow: outbox.sendNow,
    },
  };
});

const question = (id: number) => ({
  id,
  question: `Question ${String(id)}`,
  options: [{ text: `A${String(id)}` }, { text: `B${String(id)}` }, { text: `C${String(id)}` }, { text: `D${String(id)}` }],
  correctOption: 'a',
});

const QUIZ = {
  id: 'quiz-1',
  mode: 'exam',
  durationInMinutes: 30,
  totalQuestions: 4,
  startedAt: '2026-01-05T09:00:00.000Z',
  groupedQuestions: [
    { subjectId: 1, name: 'Use of English', year: null, numberOfQuestions: 2, questions: [question(11), question(12)] },
    { subjectId: 2, name: 'Physics', year: 2022, numberOfQuestions: 2, questions: [question(21), question(22)] },
  ],
};

const PARAMS = {
  subjects: [
    { subjectId: '1', numberOfQuestions: 2 },
    { subjectId: '2', year: 2022, numberOfQuestions: 2 },
  ],
  originalSubjects: [
    { id: 1, name: 'Use of English' },
    { id: 2, name: 'Physics' },
  ],
  mode: 'exam',
  duration: 30,
} satisfies QuizRouteParams;

const RESULT = {
  quizId: 'quiz-1',
  mode: 'exam',
  totalScore: 1,
  totalQuestions: 4,
  totalPercentage: 25,
  totalTimeSpentSeconds: 130,
  completedAt: '2026-01-05T09:02:00.000Z',
  subjectResults: [
    { subjectId: 1, subjectName: 'Use of English', score: 1, outOf: 2, timeSpentSeconds: 70 },
    { subjectId: 2, subjectName: 'Physics', score: 0, outOf: 2, timeSpentSeconds: 60 },
  ],
  detailedResults: [],
};

let backend: ScriptedFetch;

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

async function openQuiz(params: QuizRouteParams = PARAMS) {
  const ref = createRef<NavigationActions>();
  render(
    <FlaggedQuestionsProvider>
      <StackNavigator ref={ref} screens={{ MainTabs: Named, Quiz: QuizScreen, QuizCorrection: Named }} initialRouteName="MainTabs" />
    </FlaggedQuestionsProvider>,
  );
  act(() => { ref.current?.push('Quiz', params); });
  await act(flushIo);
  return ref;
}

const press = async (key: string) => {
  await act(async () => {
    fireEvent.keyDown(window, { key });
    await Promise.resolve();
  });
};
const chosen = () => screen.getAllByRole('radio').filter((radio) => radio.getAttribute('aria-checked') === 'true').map((radio) => radio.getAttribute('aria-label'));

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  backend.on('POST', '/quiz/start', { json: { quiz: QUIZ } }).on('POST', '/quiz/quiz-1/submit', { json: { result: RESULT } }).on('GET', '/settings/question-reports', { json: {} });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('QuizScreen', () => {
  it('leaves the quiz keys alone while the report sheet is open', async () => {
    await openQuiz();
    expect(screen.getByText('Ada · English, Physics')).toBeTruthy();
    await press('b');
    expect(chosen()).toEqual(['Option B: B11']);

    await press('f');
    expect(screen.getByRole('dialog', { name: 'Report this question' })).toBeTruthy();
    await press('a');
    await press('n');
    expect(chosen()).toEqual(['Option B: B11']);
    expect(screen.getByText('QUESTION 1 OF 2')).toBeTruthy();

    await press('Escape');
    expect(screen.queryByRole('dialog', { name: 'Report this question' })).toBeNull();
    await press('a');
    expect(chosen()).toEqual(['Option A: A11']);
    expect(screen.getByRole('button', { name: 'Question 1, answered, flagged, current' })).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Calculator' }));
    expect(screen.getByRole('region', { name: 'Calculator' })).toBeTruthy();
    // The quiz's keys still work beside the calculator.
    await press('n');
    expect(screen.getByText('QUESTION 2 OF 2')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Close calculator' }));
    expect(screen.queryByRole('region', { name: 'Calculator' })).toBeNull();
  });

  it('submits from the dialog, shows the result, and a submitted quiz keeps its answers', async () => {
    const ref = await openQuiz();
    await press('c');
    await press('s');
    await press('Enter');
    await act(flushIo);
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(1);
    expect(screen.getByRole('heading', { name: 'By subject' })).toBeTruthy();
    expect(screen.getByRole('article', { name: 'English' }).textContent).toContain('50 / 100');

    // Back from the review: the question view in its submitted state.
    fireEvent.click(screen.getByRole('button', { name: 'Review my answers' }));
    act(() => { ref.current?.goBack(); });
    expect(chosen()).toEqual(['Option C: C11']);
    fireEvent.click(screen.getByRole('radio', { name: 'Option D: D11' }));
    await press('b');
    expect(chosen()).toEqual(['Option C: C11']);
    await press('s');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'See my result' }));
    expect(screen.getByRole('heading', { name: 'By subject' })).toBeTruthy();
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(1);
  });

  it('opens the submit dialog on the exam\'s last Next instead of submitting', async () => {
    await openQuiz();
    for (let step = 0; step < 3; step += 1) await press('n');
    expect(screen.getByText('QUESTION 2 OF 2')).toBeTruthy();
    await press('n');
    await act(flushIo);
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(0);
    expect(screen.getByRole('alert').textContent).toContain('4 questions not answered');
    await press('Escape');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('QUESTION 2 OF 2')).toBeTruthy();
  });

  it('leaves the quiz alone while the review covers it', async () => {
    const ref = await openQuiz();
    await press('c');
    await press('s');
    await press('Enter');
    await act(flushIo);
    fireEvent.click(screen.getByRole('button', { name: 'Review my answers' }));
    await act(flushIo);
    expect(screen.getByText('screen QuizCorrection')).toBeTruthy();
    for (const key of ['n', 'n', 'n', 'f']) await press(key);
    await act(flushIo);
    expect((await storage.getAllKeys()).filter((key) => key.startsWith(FLAGS_KEY))).toEqual([]);
    act(() => { ref.current?.goBack(); });
    expect(screen.getByText('QUESTION 1 OF 2')).toBeTruthy();
    expect(chosen()).toEqual(['Option C: C11']);
  });
});

describe('QuizScreen in a narrow window', () => {
  const click = async (element: HTMLElement) => {
    await act(async () => {
      fireEvent.click(element);
      await flushIo();
    });
  };
  const button = (name: string | RegExp) => screen.getByRole('button', { name });
  const answer = async (name: string) => {
    let shown: ShownDialog | undefined;
    await act(async () => {
      shown = answerDialog(name);
      await flushIo();
    });
    return shown;
  };

  beforeEach(() => {
    Object.defineProperty(window, 'innerWidth', { value: 900, configurable: true, writable: true });
    installDialogShim();
  });
  afterEach(() => {
    Object.defineProperty(window, 'innerWidth', { value: 1024, configurable: true, writable: true });
  });

  it("asks on the exam's last Next, submits once confirmed, and shows the result in a modal over the question view", async () => {
    await openQuiz();
    expect(screen.queryByRole('button', { name: 'Save and leave' })).toBeNull();
    await click(screen.getByRole('radio', { name: 'Option C: C11' }));
    for (let step = 0; step < 3; step += 1) await click(button(/^Next/));
    expect(screen.getByText('Question 2')).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Physics' }).getAttribute('aria-selected')).toBe('true');

    await click(button(/^Next/));
    expect(await answer('Keep going')).toEqual({ title: '3 questions unanswered', message: 'You have answered 1 of 4. Unanswered questions are marked wrong.', buttons: ['Keep going', 'Submit'] });
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(0);

    // The calculator is left open: the result covers it.
    await click(button('Calculator'));
    await click(button('Submit'));
    await answer('Submit');
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(1);
    const modal = screen.getByRole('dialog', { name: 'Your result' });
    expect(within(modal).getByRole('heading', { level: 1 }).textContent).toBe("Keep going, you'll get there");
    expect(within(modal).getByText('English & Physics · Mock exam · 2 min')).toBeTruthy();
    expect(['Right', 'Wrong', 'Skipped'].map((name) => within(modal).getByRole('group', { name }).querySelector('[data-part="stat-value"]')?.textContent)).toEqual(['1', '0', '3']);
    expect(within(modal).getByRole('region', { name: 'By subject' }).textContent).toContain('English1/2  ·  50%');
    expect(screen.queryByRole('region', { name: 'Calculator' })).toBeNull();
    // The question view stays drawn beneath, out of reach.
    expect(screen.getByText('Question 2').closest('[inert]')).not.toBeNull();

    await act(async () => {
      fireEvent.keyDown(window, { key: 'Escape' });
      await flushIo();
    });
    expect(screen.getByText('screen MainTabs')).toBeTruthy();
  });

  it('comes back from the review in its submitted state, with "Result" in place of Submit', async () => {
    const ref = await openQuiz();
    await click(screen.getByRole('radio', { name: 'Option C: C11' }));
    await click(button('Submit'));
    await answer('Submit');
    await click(within(screen.getByRole('dialog', { name: 'Your result' })).getByRole('button', { name: 'Review answers' }));
    expect(screen.getByText('screen QuizCorrection')).toBeTruthy();

    act(() => { ref.current?.goBack(); });
    expect(screen.queryByRole('dialog', { name: 'Your result' })).toBeNull();
    expect(screen.getByText('Question 1').closest('[inert]')).toBeNull();
    await click(screen.getByRole('radio', { name: 'Option D: D11' }));
    expect(chosen()).toEqual(['Option C: C11']);
    expect(screen.queryByRole('button', { name: 'Submit' })).toBeNull();
    await click(button('Result'));
    expect(screen.getByRole('dialog', { name: 'Your result' })).toBeTruthy();
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(1);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('checks a practice answer with "Check", and its last Next submits without asking', async () => {
    await openQuiz({ ...PARAMS, mode: 'practice', subjects: PARAMS.subjects.slice(0, 1), originalSubjects: PARAMS.originalSubjects.slice(0, 1) });
    expect(screen.getByText('PRACTICE')).toBeTruthy();
    expect(screen.queryByRole('timer')).toBeNull();
    for (const label of ['Option A: A11', 'Option B: B12']) {
      await click(screen.getByRole('radio', { name: label }));
      await click(button(/^Check/));
      expect(screen.getByRole('note', { name: 'Explanation' })).toBeTruthy();
      await click(button(/^Next/));
    }
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(1);
    expect(screen.getByRole('dialog', { name: 'Your result' })).toBeTruthy();
  });
});

describe('an exam that the clock hands in', () => {
  afterEach(() => {
    Object.defineProperty(window, 'innerWidth', { value: 1024, configurable: true, writable: true });
  });

  it.each([
    ['the desktop result', 1024],
    ['the narrow result', 900],
  ])('is handed in as it opens with no time left, and %s says the time was up', async (_name, width) => {
    Object.defineProperty(window, 'innerWidth', { value: width, configurable: true, writable: true });
    await openQuiz({ ...PARAMS, startedQuiz: { ...QUIZ, secondsLeft: 0 } as QuizRouteParams['startedQuiz'], challengeId: 'week-2026-12-14' });
    await act(flushIo);
    expect(backend.to('POST', '/quiz/start')).toHaveLength(0);
    expect(backend.to('POST', '/quiz/quiz-1/submit')).toHaveLength(1);
    expect(screen.getByRole('note').textContent).toBe(TIME_UP_NOTE);
  });

  it('says nothing of the time when the student hands the paper in', async () => {
    await openQuiz();
    await press('s');
    await press('Enter');
    await act(flushIo);
    expect(screen.getByRole('heading', { name: 'By subject' })).toBeTruthy();
    expect(screen.queryByText(TIME_UP_NOTE)).toBeNull();
  });
});

describe('a paper handed in with no network', () => {
  afterEach(() => {
    Object.defineProperty(window, 'innerWidth', { value: 1024, configurable: true, writable: true });
    outbox.kept.length = 0;
  });

  it.each([
    ['the desktop layout', 1024],
    ['the narrow layout', 900],
  ])('keeps a lasting notice with "Try again" in %s, and shows the result once the answers are handed in', async (_name, width) => {
    Object.defineProperty(window, 'innerWidth', { value: width, configurable: true, writable: true });
    backend.on('POST', '/quiz/quiz-1/submit', { networkError: 'Failed to fetch' });
    await openQuiz({ ...PARAMS, startedQuiz: { ...QUIZ, secondsLeft: 0 } as QuizRouteParams['startedQuiz'] });
    await act(flushIo);
    expect(outbox.kept).toHaveLength(1);
    const notice = screen.getByRole('status', { name: 'Not handed in yet' });
    expect(notice.textContent).toContain('Your answers are kept on this computer and will be handed in when you are back online');
    fireEvent.click(within(notice).getByRole('button', { name: 'Try again' }));
    await act(flushIo);
    expect(outbox.sendNow).toHaveBeenCalled();
    expect(screen.getByRole('status', { name: 'Not handed in yet' })).toBeTruthy();

    act(() => {
      for (const listener of [...outbox.listeners]) listener({ clientQuizId: 'quiz-1', result: RESULT });
    });
    expect(screen.queryByRole('status', { name: 'Not handed in yet' })).toBeNull();
    expect(screen.getByText(width === 1024 ? 'By subject' : 'English & Physics · Mock exam · 2 min')).toBeTruthy();
  });
});
