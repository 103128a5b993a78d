import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { isBusy, setBusy } from '../../shell/session/presence';
import { flushIo } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { AiQuizScreen } from './AiQuizScreen';
import type { RouteParamList } from '../../shell/navigation/routes';

const QUIZ = {
  id: 'quiz 1',
  title: 'Cells',
  subject: 'Biology',
  questions: [
    { question: 'Powerhouse of the cell?', options: ['Nucleus', 'Mitochondrion', 'Ribosome', 'Wall'], answer: 1, explanation: 'It makes ATP.' },
    { question: 'Plant cells have a…', options: ['Wall', 'Tail', 'Fin', 'Eye'], answer: 0, explanation: '', year: 2019 },
  ],
};

let backend: ScriptedFetch;
let navigation: Navigation;
const navigate = vi.fn();
const goBack = vi.fn();

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch().on('POST', '/ai-quiz/quiz%201/result', { json: { ok: true } });
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  navigate.mockClear();
  goBack.mockClear();
  navigation = { navigate, goBack, canGoBack: () => true } as unknown as Navigation;
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function open(params: RouteParamList['GuestQuiz'], name: 'AiQuiz' | 'GuestQuiz' = 'AiQuiz', random = () => 0) {
  return render(<AiQuizScreen navigation={navigation} route={{ key: `${name}-1`, name, params }} random={random} />);
}

const tile = (letter: string) => screen.getByRole('button', { name: new RegExp(`^${letter}\\. `) });
const press = (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
};
const saves = () => backend.to('POST', '/ai-quiz/quiz%201/result').map((request) => request.body);

describe('AiQuizScreen', () => {
  it('plays a quiz a question at a time, counting only the first pick, and keeps the score once per round', async () => {
    open({ quiz: QUIZ });
    expect(screen.getByText('Question 1 of 2')).toBeTruthy();
    expect(screen.getByRole('progressbar', { name: 'Questions answered' }).getAttribute('aria-valuenow')).toBe('0');
    fireEvent.click(tile('C'));
    fireEvent.click(tile('B'));
    expect(screen.getByText("It's B.")).toBeTruthy();
    expect(screen.getByText('It makes ATP.')).toBeTruthy();
    expect((tile('B') as HTMLButtonElement).disabled).toBe(true);
    press('Next question');
    fireEvent.click(tile('A'));
    expect(screen.getByText('Right!')).toBeTruthy();
    expect(screen.getByRole('progressbar', { name: 'Questions answered' }).getAttribute('aria-valuenow')).toBe('100');
    const seeScore = screen.getByRole('button', { name: 'See my score' });
    fireEvent.click(seeScore);
    fireEvent.click(seeScore);
    await act(() => flushIo());
    expect(screen.getByText('1 of 2')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Halfway there.' })).toBeTruthy();
    expect(screen.getByText('Biology')).toBeTruthy();
    expect(saves()).toEqual([{ score: 1 }]);

    // A retry: every question in a new order, nothing scored, and its own save when finished.
    press('Try again, new order');
    expect(screen.getByText('Plant cells have a…')).toBeTruthy();
    fireEvent.click(tile('A'));
    press('Next question');
    fireEvent.click(tile('B'));
    press('See my score');
    await act(() => flushIo());
    expect(screen.getByText('2 of 2')).toBeTruthy();
    expect(saves()).toEqual([{ score: 1 }, { score: 2 }]);
    press('Make another from a page');
    expect(navigate).toHaveBeenCalledWith('MakeQuiz');
  });

  it('says before the first question that the notes gave fewer questions than asked for, and why', async () => {
    const note = 'Your notes gave enough for 2 questions, not 5. Add more of your notes to get more questions.';
    backend.on('GET', '/ai-quiz/quiz%201', { json: { quiz: { ...QUIZ, requestedCount: 5 } } });
    open({ id: 'quiz 1' });
    await act(() => flushIo());
    expect(screen.getByRole('note').textContent).toBe(note);
    fireEvent.click(tile('B'));
    expect(screen.getByRole('note').textContent).toBe(note);
    press('Next question');
    expect(screen.queryByRole('note')).toBeNull();
  });

  it('says nothing of the count when the quiz has all that was asked for', () => {
    open({ quiz: { ...QUIZ, requestedCount: 2 } });
    expect(screen.getByText('Powerhouse of the cell?')).toBeTruthy();
    expect(screen.queryByRole('note')).toBeNull();
  });

  it('fetches a kept quiz by id, and says so when it cannot be opened', async () => {
    backend.on('GET', '/ai-quiz/quiz%201', { json: { quiz: QUIZ } });
    const first = open({ id: 'quiz 1' });
    expect(screen.getByRole('progressbar', { name: 'Opening your quiz' })).toBeTruthy();
    await act(() => flushIo());
    expect(screen.getByText('Powerhouse of the cell?')).toBeTruthy();
    first.unmount();

    backend.on('GET', '/ai-quiz/gone', { status: 404, json: { message: "We couldn't find that quiz. It may have been deleted." } });
    open({ id: 'gone' });
    await act(() => flushIo());
    expect(screen.getByText('This quiz could not be opened. Go back and try again.')).toBeTruthy();
    press('Go back');
    expect(goBack).toHaveBeenCalled();
  });

  it.each([
    ['a quiz whose questions are all unplayable', { quiz: { ...QUIZ, questions: [{ question: 'Q', options: ['only'], answer: 0 }, { question: 'R', options: ['a', 'b'], answer: 5 }] } }, 'AiQuiz' as const],
    ['a guest quiz without a quiz', { guest: true }, 'GuestQuiz' as const],
    ['no quiz and no id', undefined, 'AiQuiz' as const],
  ])('shows %s as nothing to play, with a way back', (_case, params, name) => {
    open(params, name);
    expect(screen.getByText('This quiz has no questions to play. Go back and make another.')).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByRole('button', { name: 'Go back' })).toBeTruthy();
  });

  it('plays the guest form without saving, reporting or asking the backend', async () => {
    open({ guest: true, quiz: QUIZ }, 'GuestQuiz');
    expect(screen.getByText("Past question. You're practising as a guest: your score is not saved.")).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Report what Vale wrote' })).toBeNull();
    fireEvent.click(tile('B'));
    press('Next question');
    expect(screen.getByText("Past question · 2019. You're practising as a guest: your score is not saved.")).toBeTruthy();
    fireEvent.click(tile('A'));
    press('See my score');
    await act(() => flushIo());
    expect(screen.getByRole('heading', { name: 'That was excellent.' })).toBeTruthy();
    press('Create a free account');
    expect(navigate).toHaveBeenCalledWith('SignUp');
    press('Try another subject');
    expect(goBack).toHaveBeenCalled();
    press('Try these again');
    expect(screen.getByText('Question 1 of 2')).toBeTruthy();
    expect(backend.requests).toHaveLength(0);
  });

  it('reports a question with its options and the quiz title', () => {
    open({ quiz: QUIZ });
    expect(screen.getByText('Vale wrote these questions from your page. If one looks wrong, check your notes.')).toBeTruthy();
    press('Report what Vale wrote');
    const dialog = screen.getByRole('dialog');
    expect(dialog.textContent).toContain('Powerhouse of the cell?\nA. Nucleus\nB. Mitochondrion\nC. Ribosome\nD. Wall');
  });

  it('shows bot text as text, never as markup', () => {
    open({ quiz: { ...QUIZ, title: '<img src=x onerror=alert(1)>', questions: [{ question: '<script>alert(1)</script>Which?', options: ['<b>a</b>', 'b'], answer: 0 }] } });
    expect(document.querySelector('script')).toBeNull();
    expect(document.querySelector('img')).toBeNull();
  });

  it('holds the busy mark while open without freeing the CBT quiz\'s hold when it closes', () => {
    setBusy('quiz', true);
    const player = open({ quiz: QUIZ });
    player.unmount();
    expect(isBusy()).toBe(true);
    setBusy('quiz', false);
    expect(isBusy()).toBe(false);
    const again = open({ quiz: QUIZ });
    expect(isBusy()).toBe(true);
    again.unmount();
    expect(isBusy()).toBe(false);
  });
});
