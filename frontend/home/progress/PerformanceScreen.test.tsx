import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import { flushIo } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { scriptedFetch } from '../../shell/testing/scriptedFetch';
import { PerformanceScreen, type PerformanceServices } from './PerformanceScreen';
import { performanceFrom, type SubjectPerformance } from './performanceRules';

const FULL = performanceFrom({
  subjects: [
    { id: 4, name: 'Physics', accuracy: 42, questionsAnswered: 60, attempts: 3, marksLost: 58, trend: 'down', trendDelta: -6, history: [{ accuracy: 50 }, { accuracy: 44 }, { accuracy: 42 }], bestAccuracy: 50 },
    { id: '1', name: 'Use of English', accuracy: 78, questionsAnswered: 40, attempts: 1, marksLost: 22, history: [{ accuracy: 78 }], bestAccuracy: 78 },
  ],
  overall: { accuracy: 56, correctAnswers: 56, questionsAnswered: 100, testsTaken: 1, subjectsTracked: 2, strongest: 'Use of English', weakest: 'Physics' },
});
const EMPTY = performanceFrom({ subjects: [], overall: {} });
const PROGRESS = { streak: { current: 2, best: 2, studiedToday: true }, week: { days: [], daysStudied: 0 } };

type Step = SubjectPerformance | Error;

/** Services answering from a list of replies, one per load; the last one repeats. */
function services(...steps: Step[]) {
  const getSubjectPerformance = vi.fn(() => {
    const step = (steps.length > 1 ? steps.shift() : steps[0]) as Step;
    return step instanceof Error ? Promise.reject(step) : Promise.resolve(step);
  });
  const getProgress = vi.fn(() => Promise.resolve<unknown>(PROGRESS));
  return { getSubjectPerformance, getProgress } satisfies PerformanceServices;
}

function Opened({ route, navigation }: ScreenProps) {
  return (
    <div>
      <p data-testid="opened">{`${route.name} ${JSON.stringify(route.params ?? null)}`}</p>
      <button
        type="button"
        onClick={() => {
          navigation.goBack();
        }}
      >
        Back to progress
      </button>
    </div>
  );
}

function open(given: PerformanceServices) {
  const Screen = (props: ScreenProps<'Performance'>) => <PerformanceScreen {...props} services={given} />;
  render(<StackNavigator screens={{ Performance: Screen, ExamConfig: Opened, ExamCategory: Opened }} initialRouteName="Performance" />);
}

const settle = () => act(() => Promise.resolve());

/** A mouse-wheel pull at the top of the scrolling view. */
async function pullDown() {
  fireEvent.wheel(screen.getByRole('region', { name: 'Your study activity' }), { deltaY: -300 });
  await settle();
}

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('PerformanceScreen', () => {
  it('shows a spinner on the first load, then every subject weakest first under the summary', async () => {
    let answer: (reply: SubjectPerformance) => void = () => undefined;
    const given = services(FULL);
    given.getSubjectPerformance.mockImplementationOnce(
      () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    );
    open(given);
    expect(screen.getByRole('progressbar', { name: 'Loading your progress' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'My progress' })).toBeTruthy();
    answer(FULL);
    await settle();
    expect(screen.queryByRole('progressbar', { name: 'Loading your progress' })).toBeNull();
    expect(screen.getByText('2-day study streak')).toBeTruthy();
    expect(screen.getByText('Subject by subject')).toBeTruthy();
    expect(screen.getByText('Test')).toBeTruthy();
    expect(screen.getByText('2 subjects')).toBeTruthy();
    expect(screen.getByText('Strongest in Use of English, weakest in Physics.')).toBeTruthy();
    expect(screen.getByText('EVERY SUBJECT · WEAKEST FIRST')).toBeTruthy();

    const cards = screen.getAllByRole('button', { name: /Practise it\.$/ });
    expect(cards.map((card) => card.getAttribute('aria-label'))).toEqual([
      'Physics, 42 percent, 58 marks lost. Practise it.',
      'Use of English, 78 percent, 22 marks lost. Practise it.',
    ]);
    const [physics, english] = cards as [HTMLElement, HTMLElement];
    expect(within(physics).getByText('Needs work')).toBeTruthy();
    expect(within(physics).getByText('slipping -6 pts')).toBeTruthy();
    expect(within(physics).getByRole('img', { name: 'Recent results: 50%, 44%, 42%' })).toBeTruthy();
    expect(within(physics).getByText('last 3 · best 50%')).toBeTruthy();
    expect(within(english).getByText('Solid')).toBeTruthy();
    expect(within(english).getByText('40 answered · 1 attempt')).toBeTruthy();
    expect(within(english).getByText('One attempt so far — no trend yet')).toBeTruthy();
    expect(within(english).queryByRole('img', { name: /^Recent results/ })).toBeNull();
    expect(screen.getByText(/^Worked out from your own answers\./)).toBeTruthy();
  });

  it('opens the test set-up with the tapped subject, and loads again on coming back', async () => {
    const given = services(FULL);
    open(given);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: /^Use of English, 78 percent/ }));
    expect(screen.getByTestId('opened').textContent).toBe('ExamConfig {"selectedSubjects":[{"id":"1","name":"Use of English"}]}');
    expect(given.getSubjectPerformance).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'Back to progress' }));
    await settle();
    expect(given.getSubjectPerformance).toHaveBeenCalledTimes(2);
    expect(given.getProgress).toHaveBeenCalledTimes(2);
  });

  it('shows a subject with nothing answered apart, unranked, and still opens it to practise', async () => {
    const withBlank = performanceFrom({
      subjects: [
        { id: 9, name: 'Economics', accuracy: 0, questionsAnswered: 0, questionsSet: 20, attempts: 1, marksLost: 100, history: [{ accuracy: 0 }] },
        { id: 4, name: 'Physics', accuracy: 15, questionsAnswered: 5, questionsSet: 20, attempts: 1, marksLost: 85, history: [{ accuracy: 15 }] },
      ],
      overall: { accuracy: 7.5, correctAnswers: 3, questionsAnswered: 5, questionsSet: 40, testsTaken: 1, subjectsTracked: 2, strongest: 'Physics', weakest: 'Economics' },
    });
    open(services(withBlank));
    await settle();
    expect(screen.getByText('3 of 40 right')).toBeTruthy();
    expect(screen.getByText('Percentages count every question set, so one left blank counts as wrong.')).toBeTruthy();
    expect(screen.queryByText('100 marks lost')).toBeNull();
    expect(screen.queryByText(/weakest in Economics/)).toBeNull();
    const ranked = screen.getAllByRole('button', { name: /percent, .* marks lost\. Practise it\.$/ });
    expect(ranked.map((card) => card.getAttribute('aria-label'))).toEqual(['Physics, 15 percent, 85 marks lost. Practise it.']);
    const apart = screen.getByRole('region', { name: 'Not started' });
    const economics = within(apart).getByRole('button', { name: 'Economics, not started. Practise it.' });
    expect(within(economics).getByText('20 questions left blank · 1 attempt')).toBeTruthy();
    fireEvent.click(economics);
    expect(screen.getByTestId('opened').textContent).toBe('ExamConfig {"selectedSubjects":[{"id":9,"name":"Economics"}]}');
  });

  it('invites a student without results to start practising', async () => {
    open(services(EMPTY));
    await settle();
    expect(screen.getByText('Nothing to show yet')).toBeTruthy();
    expect(screen.getByText(/^Answer a few questions and Vale will start tracking every subject here — accuracy/)).toBeTruthy();
    expect(screen.getByText('2-day study streak')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Start practising' }));
    expect(screen.getByTestId('opened').textContent).toBe('ExamCategory null');
  });

  it.each([
    ['a pull-down', pullDown],
    ['its Try again button', async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
      await settle();
    }],
  ])('shows the error view after a failed load, and the full view once %s succeeds', async (_way, retry) => {
    const given = services(new TypeError('Failed to fetch'), FULL);
    open(given);
    await settle();
    expect(screen.getByText("Can't reach your results")).toBeTruthy();
    expect(screen.getByText("We couldn't load your performance just now. Pull down to try again.")).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Start practising' })).toBeNull();
    await retry();
    expect(given.getSubjectPerformance).toHaveBeenCalledTimes(2);
    expect(given.getProgress).toHaveBeenCalledTimes(2);
    expect(screen.queryByText("Can't reach your results")).toBeNull();
    expect(screen.getAllByRole('button', { name: /Practise it\.$/ })).toHaveLength(2);
  });

  it('keeps the last results when a pull-down fails', async () => {
    const given = services(FULL, new TypeError('Failed to fetch'));
    open(given);
    await settle();
    await pullDown();
    expect(given.getSubjectPerformance).toHaveBeenCalledTimes(2);
    expect(screen.queryByText("Can't reach your results")).toBeNull();
    expect(screen.getAllByRole('button', { name: /Practise it\.$/ })).toHaveLength(2);
    expect(screen.queryByRole('progressbar', { name: 'Refreshing' })).toBeNull();
  });
});

describe('PerformanceScreen requests', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('asks for the subjects and the activity together, once each per focus, before either answers', async () => {
    await resetLocalState();
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => {
      release = resolve;
    });
    const backend = scriptedFetch()
      .on('GET', '/stats/subject-performance', () => gate.then(() => ({ json: { subjects: FULL.subjects, overall: {} } })))
      .on('GET', '/activity/progress', () => gate.then(() => ({ json: PROGRESS })));
    vi.stubGlobal('fetch', backend.fetch);
    const Screen = (props: ScreenProps<'Performance'>) => <PerformanceScreen {...props} />;
    render(<StackNavigator screens={{ Performance: Screen }} initialRouteName="Performance" />);
    await act(() => flushIo());
    const asked = () => [backend.to('GET', '/stats/subject-performance').length, backend.to('GET', '/activity/progress').length];
    expect(asked()).toEqual([1, 1]);

    release();
    await act(() => flushIo());
    expect(screen.getByText('2-day study streak')).toBeTruthy();
    expect(screen.getByText('Subject by subject')).toBeTruthy();
    expect(asked()).toEqual([1, 1]);

    await pullDown();
    await act(() => flushIo());
    expect(asked()).toEqual([2, 2]);
  });
});
