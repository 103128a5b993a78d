import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GameBankQuestion } from '../gameService';
import { RevisionRound } from './RevisionRound';
import type { RevisionGameType } from './revisionRules';

const question = (id: number, correctOption = 'b'): GameBankQuestion => ({
  id,
  question: `Question ${String(id)}?`,
  options: [{ text: `w${String(id)}` }, { text: `r${String(id)}` }, { text: `x${String(id)}` }],
  correctOption,
});
const SET = Array.from({ length: 20 }, (_, at) => question(at + 1));
const subject = { id: 3, name: 'Chemistry' };

function open(game: RevisionGameType, { questions = SET, best = 0, fail = false } = {}) {
  const service = {
    getBankRound: vi.fn(() => (fail ? Promise.reject(new TypeError('Failed to fetch')) : Promise.resolve(questions))),
    recordResult: vi.fn(() => Promise.resolve(true)),
  };
  const onExit = vi.fn();
  const onNewBest = vi.fn();
  const onPractise = vi.fn();
  render(<RevisionRound gameType={game} subject={subject} best={best} onExit={onExit} onNewBest={onNewBest} onPractise={onPractise} service={service} />);
  return { service, onExit, onNewBest, onPractise };
}

const settle = () => act(async () => { await Promise.resolve(); });
const wait = (ms: number) => { act(() => { vi.advanceTimersByTime(ms); }); };
const tap = (name: string) => { fireEvent.click(screen.getByRole('button', { name })); };
/** Taps the right (B) or a wrong (A) option of the question shown. */
function answer(right: boolean) {
  const tile = screen.getAllByRole('button').find((button) => button.getAttribute('aria-label')?.startsWith(right ? 'B. ' : 'A. '));
  if (!tile) throw new Error('no option tile');
  fireEvent.click(tile);
}
async function started(game: RevisionGameType, options?: Parameters<typeof open>[1]) {
  const opened = open(game, options);
  await settle();
  tap(game === 'survival' ? 'Start' : 'Start the clock');
  return opened;
}

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 0, 5, 9) });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('RevisionRound before playing', () => {
  it('asks for 60 questions of the subject and offers the start', async () => {
    const { service } = open('beat-the-clock', { best: 7 });
    expect(screen.getByText('Getting Chemistry questions…')).toBeTruthy();
    await settle();
    expect(service.getBankRound).toHaveBeenCalledWith(3, 60);
    expect(screen.getByText('Your best: 7')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Start the clock' })).toBeTruthy();
  });

  it('shows an empty subject, records nothing, and leaves by "Pick another subject"', async () => {
    const { service, onExit } = open('survival', { questions: [] });
    await settle();
    expect(screen.getByText('There are no Chemistry questions that fit a quick round yet. Try another subject.')).toBeTruthy();
    tap('Pick another subject');
    expect(onExit).toHaveBeenCalledTimes(1);
    expect(service.recordResult).not.toHaveBeenCalled();
  });

  it('loads again after a failure', async () => {
    const { service } = open('survival', { fail: true });
    await settle();
    expect(screen.getByText('The questions did not load. Check your connection and try again.')).toBeTruthy();
    service.getBankRound.mockImplementation(() => Promise.resolve(SET));
    tap('Try again');
    await settle();
    expect(screen.getByRole('button', { name: 'Start' })).toBeTruthy();
  });
});

describe('Beat the Clock', () => {
  it('ends once when the time runs out with no answer, showing 0 right and recording nothing', async () => {
    const { service } = await started('beat-the-clock');
    expect(screen.getByLabelText('60 seconds left').textContent).toBe('1:00');
    wait(59_999);
    expect(screen.getByLabelText('1 seconds left').textContent).toBe('0:01');
    wait(1);
    expect(screen.getByText('0 right')).toBeTruthy();
    expect(screen.getByText('in 60 seconds, 0 answered')).toBeTruthy();
    wait(5_000);
    expect(service.recordResult).not.toHaveBeenCalled();
  });

  it('counts an answer given just before the deadline, and the cancelled step does not end the round again', async () => {
    const { service, onNewBest } = await started('beat-the-clock', { best: 0 });
    answer(true);
    wait(380);
    answer(false);
    wait(900);
    wait(60_000 - 1_280 - 100);
    answer(true);
    expect(screen.getByText('2', { selector: 'span' })).toBeTruthy();
    wait(100);
    expect(screen.getByText('2 right')).toBeTruthy();
    expect(screen.getByText('in 60 seconds, 3 answered')).toBeTruthy();
    wait(2_000);
    expect(service.recordResult.mock.calls).toEqual([[{ gameType: 'beat-the-clock', score: 2, totalQuestions: 3, won: true, durationSeconds: 60 }]]);
    expect(onNewBest.mock.calls).toEqual([[2]]);
  });

  it('ends 1400 ms after the last question of the set', async () => {
    const { service } = await started('beat-the-clock', { questions: [question(1), question(2, 'C')] });
    answer(true);
    wait(380);
    fireEvent.click(screen.getByRole('button', { name: 'C. x2' }));
    expect(screen.getByRole('button', { name: 'C. x2' })).toBeTruthy();
    wait(1_399);
    expect(screen.queryByText('2 right')).toBeNull();
    wait(1);
    expect(screen.getByText('2 right')).toBeTruthy();
    wait(60_000);
    expect(service.recordResult).toHaveBeenCalledTimes(1);
  });
});

describe('Survival', () => {
  it('a wrong first answer ends the streak at 0 and is recorded once, even when closed in the pause', async () => {
    const { service } = await started('survival');
    answer(false);
    expect(screen.getByText('The answer is B. That ends the streak.')).toBeTruthy();
    tap('End the round');
    expect(screen.getByText('Streak of 0')).toBeTruthy();
    expect(screen.getByText('Question 1 was the one that got away.')).toBeTruthy();
    wait(5_000);
    expect(service.recordResult.mock.calls).toEqual([[{ gameType: 'survival', score: 0, totalQuestions: 1, won: false }]]);
  });

  it('closing after five right answers shows the whole streak and records it', async () => {
    const { service } = await started('survival', { best: 3 });
    for (let round = 0; round < 5; round += 1) {
      answer(true);
      wait(380);
    }
    expect(screen.getByText('Best streak 5  ·  Question 6', { normalizer: (text) => text })).toBeTruthy();
    tap('End the round');
    expect(screen.getByText('Streak of 5')).toBeTruthy();
    expect(screen.getByText('You answered all 5. Nothing got past you.')).toBeTruthy();
    expect(screen.getByText('New best, up from 3')).toBeTruthy();
    expect(service.recordResult.mock.calls).toEqual([[{ gameType: 'survival', score: 5, totalQuestions: 5, won: true }]]);
  });

  it('closing before any answer leaves without recording', async () => {
    const { service, onExit } = await started('survival');
    tap('End the round');
    expect(onExit).toHaveBeenCalledTimes(1);
    wait(2_000);
    expect(service.recordResult).not.toHaveBeenCalled();
  });

  it('plays again against the new best just set, and offers practice of the subject', async () => {
    const { onPractise } = await started('survival', { best: 1 });
    answer(true);
    wait(380);
    answer(true);
    wait(380);
    tap('End the round');
    tap('Practise Chemistry properly');
    expect(onPractise).toHaveBeenCalledWith(subject);
    tap('Play again');
    await settle();
    tap('Start');
    answer(true);
    wait(380);
    tap('End the round');
    expect(screen.getByText('Your best is 2.')).toBeTruthy();
  });
});
