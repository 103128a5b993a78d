import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import type { QuizSnapshot } from '../../shell/storage/resumeStore';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import type { QuizRouteParams } from '../../quiz/types';
import { WeeklyChallengeScreen } from './WeeklyChallengeScreen';
import { waitUntil } from '../../shell/testing/wait';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn(), dismissToast: vi.fn() }));

const NOW = Date.UTC(2026, 11, 16, 12, 0);
const CURRENT = '/challenges/current';
const STANDINGS = '/challenges/week-2026-12-14/standings';
const START = '/challenges/week-2026-12-14/start';

const challenge = (status: string) => ({
  id: 'week-2026-12-14',
  status,
  title: 'Week of 14 December: Mathematics and Physics',
  description: '10 questions from each subject.',
  subjects: [
    { id: 1, name: 'Mathematics' },
    { id: 4, name: 'Physics' },
  ],
  questionCount: 20,
  durationMinutes: 25,
  participants: 41,
  startsAt: '2026-12-14T07:00:00.000Z',
  endsAt: '2026-12-20T19:00:00.000Z',
});
const QUIZ = {
  id: 'q-7',
  mode: 'exam',
  durationInMinutes: 25,
  totalQuestions: 1,
  startedAt: '2026-12-16T11:50:00.000Z',
  secondsLeft: 900,
  groupedQuestions: [{ subjectId: 1, name: 'Mathematics', year: null, numberOfQuestions: 1, questions: [{ id: 11 }] }],
};
const row = (rank: number, name: string) => ({ rank, userId: rank, name, score: 21 - rank, total: 20, timeSeconds: 245, isCurrentUser: false });

let backend: ScriptedFetch;
let quizParams: QuizRouteParams[];

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.mocked(showToast).mockClear();
  quizParams = [];
});

afterEach(() => {
  vi.unstubAllGlobals();
});

function open(snapshot: QuizSnapshot | null = null) {
  const ref = createRef<NavigationActions>();
  const Screen = (props: ScreenProps<'WeeklyChallenge'>) => <WeeklyChallengeScreen {...props} readSnapshot={() => Promise.resolve(snapshot ? { ...snapshot, savedAt: 0 } : null)} now={() => NOW} />;
  const Quiz = ({ route }: ScreenProps) => {
    quizParams.push(route.params as QuizRouteParams);
    return <p>quiz</p>;
  };
  render(<StackNavigator ref={ref} screens={{ WeeklyChallenge: Screen as never, Quiz }} initialRouteName="WeeklyChallenge" />);
  return ref;
}

describe('WeeklyChallengeScreen', () => {
  it('shows an upcoming challenge without standings or a start button', async () => {
    backend.on('GET', CURRENT, { json: { challenge: challenge('upcoming'), mine: null } });
    open();
    expect(await screen.findByText('Week of 14 December: Mathematics and Physics')).toBeTruthy();
    expect(screen.getByText(/^Opens .*\. Come back then\.$/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Start the challenge' })).toBeNull();
    expect(backend.to('GET', STANDINGS)).toHaveLength(0);
  });

  it('lists the standings with the student added at the end', async () => {
    backend
      .on('GET', CURRENT, { json: { challenge: challenge('live'), mine: { status: 'done', score: 9, total: 20, rank: 40, outOf: 41, late: true, timeSeconds: 1700 } } })
      .on('GET', STANDINGS, { json: { entries: [row(1, 'Ada'), row(2, 'Bola')], currentUser: { rank: 40, name: 'Chi', score: 9, total: 20, timeSeconds: 1700 }, finished: 41 } });
    open();
    expect(await screen.findByText('9 of 20 · 40th of 41')).toBeTruthy();
    expect(screen.getByText('Finished after the time allowed, so ranked after the on-time sittings.')).toBeTruthy();
    expect(backend.to('GET', STANDINGS)[0]?.query).toBe('limit=20');
    const rows = within(screen.getByRole('region', { name: 'Standings' })).getAllByRole('listitem');
    expect(rows.map((item) => item.textContent)).toEqual(['1Ada20/204m 05s', '2Bola19/204m 05s', '40Chi (you)9/2028m 20s']);
    expect(rows[2]?.getAttribute('aria-current')).toBe('true');
    expect(screen.getByText('Ranked by score, then by time taken. 41 finished so far.')).toBeTruthy();
  });

  it('starts once on a double press and opens the quiz with the same quiz snapshot', async () => {
    let release: () => void = () => undefined;
    backend
      .on('GET', CURRENT, { json: { challenge: challenge('live'), mine: { status: 'in-progress' } } })
      .on('GET', STANDINGS, { json: { entries: [], currentUser: null, finished: 0 } })
      .on('POST', START, () => new Promise((resolve) => (release = () => { resolve({ json: { quiz: QUIZ } }); })));
    const snapshot = { quizId: 'q-7', timeLeft: 1000 } as QuizSnapshot;
    open(snapshot);
    const button = await screen.findByRole('button', { name: 'Carry on' });
    expect(screen.getByText('You have started. The clock kept running while you were away, so carry on now.')).toBeTruthy();
    fireEvent.click(button);
    await waitUntil(() => {
      expect(backend.to('POST', START)).toHaveLength(1);
    });
    fireEvent.click(button);
    act(() => {
      release();
    });
    await waitUntil(() => {
      expect(quizParams).toHaveLength(1);
    });
    expect(backend.to('POST', START)).toHaveLength(1);
    expect(quizParams[0]).toMatchObject({ mode: 'exam', duration: 25, challengeId: 'week-2026-12-14', startedQuiz: { id: 'q-7', secondsLeft: 900 }, resumeSnapshot: { quizId: 'q-7' } });
  });

  it('a sitting whose time ran out says so, and its button hands it in through the quiz', async () => {
    backend
      .on('GET', CURRENT, { json: { challenge: challenge('live'), mine: { status: 'in-progress', timeSeconds: 3000 } } })
      .on('GET', STANDINGS, { json: { entries: [], currentUser: null, finished: 0 } })
      .on('POST', START, { json: { quiz: { ...QUIZ, secondsLeft: 0 } } });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'See my result' }));
    expect(screen.getByText('Your time is up: the clock ran out while you were away. Hand in your sitting to see your result.')).toBeTruthy();
    expect(screen.queryByText(/carry on now/)).toBeNull();
    await waitUntil(() => {
      expect(quizParams).toHaveLength(1);
    });
    expect(quizParams[0]).toMatchObject({ mode: 'exam', challengeId: 'week-2026-12-14', startedQuiz: { id: 'q-7', secondsLeft: 0 } });
  });

  it('tells of a failed start and reloads, keeping what it showed when the reload fails', async () => {
    backend
      .on('GET', CURRENT, { json: { challenge: challenge('live'), mine: null } }, { networkError: 'offline' })
      .on('GET', STANDINGS, { json: { entries: [], currentUser: null, finished: 0 } })
      .on('POST', START, { status: 409, json: { message: 'This challenge has closed.' } });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Start the challenge' }));
    await waitUntil(() => {
      expect(backend.to('GET', CURRENT)).toHaveLength(2);
    });
    expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'error', text1: "Couldn't start the challenge", text2: 'This challenge has closed.' }));
    expect(screen.getByText('Week of 14 December: Mathematics and Physics')).toBeTruthy();
    expect(screen.queryByText('The challenge did not load. Check your connection.')).toBeNull();
    expect(quizParams).toHaveLength(0);
  });

  it('offers a retry when the first load fails, then says when there is no challenge', async () => {
    backend.on('GET', CURRENT, { networkError: 'offline' }, { json: { challenge: null, mine: null } });
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('No challenge this week yet')).toBeTruthy();
    expect(screen.getByText('When the next one opens it will be here, and on Home.')).toBeTruthy();
  });
});
