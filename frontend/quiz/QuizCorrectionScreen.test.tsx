import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RouteParamList } from '../shell/navigation/routes';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { AuthProvider } from '../shell/session/AuthContext';
import { ownedKey } from '../shell/storage/owned';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../shell/testing/scriptedFetch';
import { FLAGS_KEY } from './flaggedQuestions';
import { FlaggedQuestionsProvider } from './FlaggedQuestionsProvider';
import { QuizCorrectionScreen } from './QuizCorrectionScreen';
import type { CorrectionItem, QuizSubjectEntry } from './types';

const consent = vi.hoisted(() => ({ ensureAiConsent: vi.fn(() => Promise.resolve(true)) }));
vi.mock('../shell/ai/aiConsent', () => consent);

function item(fields: Partial<CorrectionItem>): CorrectionItem {
  return {
    questionId: 'q',
    question: 'Question text',
    questionImage: null,
    explanationImage: null,
    imagePosition: 'top',
    options: ['4', '8', '16', '2'].map((text) => ({ text, image: null, isCorrect: false })),
    correctOption: 'A',
    explanation: 'Because.',
    userSelected: null,
    userSelectedIndex: -1,
    subjectId: '1',
    subjectName: 'Mathematics',
    topic: null,
    ...fields,
  };
}

const SUBJECTS: QuizSubjectEntry[] = [
  { _id: '1', name: 'Mathematics', year: 2023 },
  { _id: '2', name: 'Physics', year: 2022 },
];
const ITEMS: CorrectionItem[] = [
  item({ questionId: 11, question: 'Solve $x^2 = 16$ for $x > 0$.', userSelectedIndex: 0, serverCorrect: true, topic: 'Algebra' }),
  item({ questionId: 12, question: 'What is $2^3$?', correctOption: 'B', userSelectedIndex: 2, serverCorrect: false, explanation: '$2^3 = 8$.' }),
  item({ questionId: 13, question: 'Halve 8.', correctOption: 'A', explanation: '' }),
  item({ questionId: 'p1', subjectId: '2', subjectName: 'physics', question: 'Unit of force?', options: [{ text: 'Joule', image: null, isCorrect: false }, { text: ' newton ', image: null, isCorrect: false }], correctOption: 'Newton', userSelectedIndex: 0 }),
];

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

let backend: ScriptedFetch;
/** Where the flags go with nobody signed in. */
const GUEST_FLAGS = ownedKey(FLAGS_KEY, null);

function open(params: RouteParamList['QuizCorrection'] = { correctionsData: ITEMS, subjects: SUBJECTS }) {
  const ref = createRef<NavigationActions>();
  render(
    <AuthProvider>
      <FlaggedQuestionsProvider>
        <StackNavigator ref={ref} screens={{ MainTabs: Named, QuizCorrection: QuizCorrectionScreen }} initialRouteName="MainTabs" />
      </FlaggedQuestionsProvider>
    </AuthProvider>,
  );
  act(() => { ref.current?.push('QuizCorrection', params); });
  return ref;
}

const cards = () => screen.queryAllByRole('article');
const card = (number: number) => screen.getByRole('article', { name: `Question ${String(number)}` });
const press = (name: string | RegExp, inside: HTMLElement = document.body) => { fireEvent.click(within(inside).getByRole('button', { name })); };
const optionStates = (element: HTMLElement) => within(element).getAllByRole('listitem').map((option) => option.dataset.state);

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  backend.on('GET', '/settings/question-reports', { json: {} });
  vi.stubGlobal('fetch', backend.fetch);
  consent.ensureAiConsent.mockReset();
  consent.ensureAiConsent.mockResolvedValue(true);
});
afterEach(async () => {
  await act(() => flushIo());
  vi.unstubAllGlobals();
});

describe('QuizCorrectionScreen', () => {
  it('opens on the first subject with every question marked, and the header counts the whole quiz', () => {
    open();
    expect(screen.getByRole('heading', { name: 'Review answers' })).toBeTruthy();
    expect(screen.getByText('4 questions · 1 right')).toBeTruthy();
    expect(cards().map((element) => element.dataset.outcome)).toEqual(['right', 'wrong', 'skipped']);
    expect(within(card(1)).getByRole('heading').textContent).toBe('Question 1  ·  Algebra');

    // Right: chosen and correct. Wrong: the marked letter in green, the choice in red. Skipped: only the answer.
    expect(optionStates(card(1))).toEqual(['correct', 'plain', 'plain', 'plain']);
    expect(within(card(1)).getByText('Your answer · correct')).toBeTruthy();
    expect(optionStates(card(2))).toEqual(['plain', 'correct', 'chosen', 'plain']);
    expect(within(card(2)).getByText('Correct answer')).toBeTruthy();
    expect(within(card(2)).getByText('Your answer')).toBeTruthy();
    expect(within(card(3)).getByText('Not answered')).toBeTruthy();
    expect(within(card(3)).getByText('No explanation for this one yet.')).toBeTruthy();

    // Maths in the question and the explanation is typeset.
    expect(card(2).querySelectorAll('math').length).toBeGreaterThanOrEqual(2);
  });

  it('filters by outcome within the subject, and a subject chip starts again at "All"', () => {
    open();
    const filters = screen.getByRole('group', { name: 'Answers to show' });
    expect(within(filters).getAllByRole('button').map((button) => button.textContent)).toEqual(['All 3', 'Wrong 1', 'Right 1', 'Skipped 1']);

    press('Wrong 1');
    expect(cards().map((element) => element.getAttribute('aria-label'))).toEqual(['Question 2']);

    press('Physics');
    expect(within(filters).getByRole('button', { name: 'All 1' }).getAttribute('aria-pressed')).toBe('true');
    // The marking's text matches the option whatever its blanks and case.
    expect(optionStates(card(1))).toEqual(['chosen', 'correct']);

    press('Skipped 0');
    expect(cards()).toEqual([]);
    expect(screen.getByText('No skipped answers here.')).toBeTruthy();
  });

  it('asks Vale only after consent, shows the answer and opens the AI report from it', async () => {
    backend.on('POST', '/vale/explain', { json: { text: 'The answer is $8$: $2 \\times 2 \\times 2$.' } });
    open();
    expect(within(card(1)).queryByRole('button', { name: /Ask Vale/ })).toBeNull();
    expect(within(card(3)).getByRole('button', { name: 'Ask Vale how to get this one' })).toBeTruthy();

    consent.ensureAiConsent.mockResolvedValueOnce(false);
    press('Ask Vale why C is wrong', card(2));
    await act(() => flushIo());
    expect(backend.to('POST', '/vale/explain')).toEqual([]);
    expect(within(card(2)).getByRole('button', { name: 'Ask Vale why C is wrong' })).toBeTruthy();

    press('Ask Vale why C is wrong', card(2));
    const said = await within(card(2)).findByRole('region', { name: 'Vale says' });
    expect(backend.to('POST', '/vale/explain').map((request) => request.body)).toEqual([{ questionId: 12, chosenAnswer: 'C. 16' }]);
    expect(said.querySelector('math')).toBeTruthy();

    press('Report what Vale wrote', said);
    const sheet = screen.getByRole('dialog', { name: 'Report what Vale wrote' });
    expect(sheet.querySelector('[data-part="preview"]')?.textContent).toBe('The answer is 8: 2 \\times 2 \\times 2.');
    press('Cancel', sheet);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('offers to try again after a failure, and marks the question as asking meanwhile', async () => {
    let answer: (reply: { status: number; json: unknown }) => void = () => undefined;
    backend.on(
      'POST',
      '/vale/explain',
      { status: 503, json: { code: 'AI_UNAVAILABLE', message: 'No AI' } },
      () => new Promise((resolve) => { answer = resolve; }),
    );
    open();
    press('Ask Vale how to get this one', card(3));
    const retry = await within(card(3)).findByRole('button', { name: 'Vale could not answer. Try again' });
    expect(backend.to('POST', '/vale/explain')[0]?.body).toEqual({ questionId: 13, chosenAnswer: '' });

    fireEvent.click(retry);
    const asking = await within(card(3)).findByRole('button', { name: /Vale is looking at your answer/ });
    expect((asking as HTMLButtonElement).disabled).toBe(true);
    await act(async () => {
      answer({ status: 200, json: { text: 'Halve means divide by two.' } });
      await flushIo();
    });
    expect(within(card(3)).getByText('Halve means divide by two.')).toBeTruthy();
  });

  it('flags a question with its subject’s details and opens the report; a second press keeps the flag', async () => {
    open();
    press('Physics');
    press('Flag and report this question', card(1));
    const sheet = await screen.findByRole('dialog', { name: 'Report this question' });
    expect(within(sheet).getByText(/^Physics · 2022 · Question 1 of \d+$/)).toBeTruthy();
    await within(sheet).findByText("Reporting isn't set up yet. The question is flagged, so you can find it again.");
    await waitFor(async () => {
      expect(JSON.parse((await storage.getItem(GUEST_FLAGS)) ?? '{}')).toMatchObject({ p1: { questionText: 'Unit of force?', subjectId: '2', subjectName: 'Physics', year: 2022 } });
    });
    press('OK', sheet);

    press('Flagged. Report this question again', card(1));
    await screen.findByRole('dialog', { name: 'Report this question' });
    await act(() => flushIo());
    expect(Object.keys(JSON.parse((await storage.getItem(GUEST_FLAGS)) ?? '{}') as object)).toEqual(['p1']);
  });

  it.each([
    { position: 'top', order: ['question picture', 'question text'] },
    { position: 'Above', order: ['question picture', 'question text'] },
    { position: 'below', order: ['question text', 'question picture'] },
    { position: 'bottom', order: ['question text', 'question picture'] },
    { position: 'centre', order: ['question picture', 'question text'] },
  ])('puts the question’s picture by its position "$position", and draws option and explanation pictures', ({ position, order }) => {
    open({
      correctionsData: [item({ question: 'Which circuit is in series?', imagePosition: position, questionImage: '/media/circuit.svg', explanationImage: { url: '/media/why.svg' }, options: [{ text: '', image: '/media/a.svg', isCorrect: true }] })],
      subjects: [],
    });
    const question = within(card(1)).getByText('Which circuit is in series?');
    const picture = within(card(1)).getByRole<HTMLImageElement>('img', { name: 'Picture for the question' });
    const parts = Array.from(card(1).querySelectorAll('img, div')).filter((element) => element === picture || element === question);
    expect(parts.map((element) => (element === picture ? 'question picture' : 'question text'))).toEqual(order);
    expect(picture.src).toMatch(/\/media\/circuit\.svg$/);
    expect(within(card(1)).getByRole('img', { name: 'Picture for option A' })).toBeTruthy();
    expect(within(card(1)).getByRole<HTMLImageElement>('img', { name: 'Picture for the explanation' }).src).toMatch(/\/media\/why\.svg$/);
  });

  it('goes home from the header, and shows an empty review without params', () => {
    const ref = open({});
    expect(screen.getByText('0 questions · 0 right')).toBeTruthy();
    expect(screen.getByText('No questions to review here.')).toBeTruthy();
    expect(screen.queryByRole('group', { name: 'Subjects' })).toBeNull();
    press('Home');
    expect(ref.current?.getState().routes.at(-1)?.name).toBe('MainTabs');
  });
});

describe('long reviews', () => {
  let observers: { callback: IntersectionObserverCallback; target: Element | null; rootMargin: string }[] = [];
  beforeEach(() => {
    observers = [];
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        entry: (typeof observers)[number];
        constructor(callback: IntersectionObserverCallback, options: IntersectionObserverInit = {}) {
          this.entry = { callback, target: null, rootMargin: options.rootMargin ?? '' };
          observers.push(this.entry);
        }
        observe(target: Element) { this.entry.target = target; }
        disconnect() { this.entry.target = null; }
      },
    );
  });

  const reach = () => {
    const watching = observers.filter((observer) => observer.target !== null);
    act(() => {
      for (const { callback, target } of watching) callback([{ isIntersecting: true, target } as unknown as IntersectionObserverEntry], {} as IntersectionObserver);
    });
  };

  it('draws three cards, three more each time the end comes near, and starts again on a new filter', () => {
    const many = Array.from({ length: 8 }, (_, index) => item({ questionId: index + 1, userSelectedIndex: 1 }));
    open({ correctionsData: many, subjects: [SUBJECTS[0] as QuizSubjectEntry] });
    expect(cards()).toHaveLength(3);
    reach();
    expect(cards()).toHaveLength(6);
    reach();
    expect(cards()).toHaveLength(8);
    expect(observers.filter((observer) => observer.target !== null)).toEqual([]);

    press('Wrong 8');
    expect(cards()).toHaveLength(3);
  });
});
