import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../shell/navigation/StackNavigator';
import { flushIo, useFakeClock } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { GuestPracticeScreen } from './GuestPracticeScreen';

const SUBJECTS = { subjects: [{ id: 1, name: 'Mathematics' }, { id: 2, name: 'Use of English' }, { name: 'no id' }] };
const SAMPLE = { questions: [{ question: 'Solve 2x = 6', options: ['1', '2', '3', '4'], answer: 2, explanation: 'x = 3', year: 2021 }] };

let backend: ScriptedFetch;
const navigate = vi.fn();

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch().on('GET', '/subjects', { json: SUBJECTS });
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  navigate.mockClear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function open() {
  const navigation = { navigate, goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
  render(<GuestPracticeScreen navigation={navigation} route={{ key: 'GuestPractice-1', name: 'GuestPractice', params: undefined }} />);
  await act(() => flushIo());
}

const row = (name: string) => screen.getByRole<HTMLButtonElement>('button', { name: `Try ${name} questions` });
const notice = () => screen.queryByRole('alert')?.textContent ?? null;
const tryAgain = () => screen.queryByRole('button', { name: 'Try again' });

describe('GuestPracticeScreen', () => {
  it('lists the subjects and opens a sample in the guest player, without a session', async () => {
    backend.on('GET', '/questions/guest-sample', { json: SAMPLE });
    await open();
    expect(screen.getAllByRole('button', { name: /^Try .* questions$/ }).map((button) => button.textContent)).toEqual(['Mathematics', 'English']);
    fireEvent.click(row('Mathematics'));
    await act(() => flushIo());
    const [request] = backend.to('GET', '/questions/guest-sample');
    expect(request?.query).toBe('subjectId=1');
    expect(request?.headers.Authorization).toBeUndefined();
    expect(navigate).toHaveBeenCalledWith('GuestQuiz', {
      guest: true,
      quiz: { id: 'guest-1', title: 'Mathematics: try it', subject: 'Mathematics', questions: SAMPLE.questions },
    });
    expect(row('English').disabled).toBe(false);
  });

  it('opens one subject at a time, dimming the others', async () => {
    let answer: () => void = () => undefined;
    backend.on('GET', '/questions/guest-sample', () => new Promise((resolve) => { answer = () => { resolve({ json: SAMPLE }); }; }));
    await open();
    fireEvent.click(row('English'));
    fireEvent.click(row('Mathematics'));
    await act(() => flushIo());
    expect(screen.getByRole('progressbar', { name: 'Opening English' })).toBeTruthy();
    expect([row('Mathematics').disabled, row('Mathematics').style.opacity, row('English').style.opacity]).toEqual([true, '0.6', '1']);
    answer();
    await act(() => flushIo());
    expect(backend.to('GET', '/questions/guest-sample')).toHaveLength(1);
    expect(navigate).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['an empty sample', { json: { questions: [] } }, 'There are no sample questions for English yet. Try another subject.'],
    ['a reply without a list', { json: { questions: 'none' } }, 'There are no sample questions for English yet. Try another subject.'],
    ['a lost request', { networkError: 'Failed to fetch' }, "Couldn't open those questions. Check your connection and try again."],
    ['a refusal with its reason', { status: 429, json: { message: 'Slow down a little.' } }, 'Slow down a little.'],
    ['a refusal without one', { status: 500, json: {} }, "Couldn't open those questions. Check your connection and try again."],
  ])('keeps the list with the message above it after %s', async (_case, reply, message) => {
    backend.on('GET', '/questions/guest-sample', reply);
    await open();
    fireEvent.click(row('English'));
    await act(() => flushIo());
    expect(notice()).toBe(message);
    expect(tryAgain()).toBeNull();
    expect(row('Mathematics').disabled).toBe(false);
    expect(navigate).not.toHaveBeenCalled();
  });

  it('gives up on a sample after 15 s', async () => {
    useFakeClock();
    backend.on('GET', '/questions/guest-sample', { hang: true });
    await open();
    fireEvent.click(row('English'));
    await act(() => vi.advanceTimersByTimeAsync(15_000));
    await act(() => flushIo());
    expect(notice()).toBe("Couldn't open those questions. Check your connection and try again.");
  });

  it('offers to load the subjects again after a failure', async () => {
    backend.on('GET', '/subjects', { networkError: 'Failed to fetch' }, { json: SUBJECTS });
    await open();
    expect(notice()).toBe("Couldn't load the subjects. Check your connection and try again.");
    fireEvent.click(tryAgain() as HTMLElement);
    expect(notice()).toBeNull();
    expect(screen.getByRole('progressbar', { name: 'Loading the subjects' })).toBeTruthy();
    await act(() => flushIo());
    expect(row('Mathematics')).toBeTruthy();
    expect(tryAgain()).toBeNull();
  });

  it('sends someone who wants more to sign up', async () => {
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Create a free account' }));
    expect(navigate).toHaveBeenCalledWith('SignUp');
  });
});
