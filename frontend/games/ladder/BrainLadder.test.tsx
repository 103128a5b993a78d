import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LadderQuestion } from '../gameService';
import { BrainLadder } from './BrainLadder';

const rung = (id: number, options = ['Lagos', 'Abuja', 'Kano', 'Ibadan']): LadderQuestion => ({ id, question: `Question ${String(id)}?`, options, answer: options[1] ?? '', difficulty: id < 3 ? 'easy' : undefined });

function open({ set = [rung(1), rung(2), rung(3)], wins = 0, fail = false } = {}) {
  const service = {
    getMillionaireRound: vi.fn(() => (fail ? Promise.reject(new TypeError('Failed to fetch')) : Promise.resolve(set))),
    recordResult: vi.fn(() => Promise.resolve(true)),
  };
  const onExit = vi.fn();
  const onWin = vi.fn();
  const view = render(<BrainLadder wins={wins} onExit={onExit} onWin={onWin} service={service} random={() => 0} />);
  return { service, onExit, onWin, view };
}

const settle = () => act(async () => { await Promise.resolve(); });
const wait = (ms: number) => { act(() => { vi.advanceTimersByTime(ms); }); };
const tile = (text: string) => screen.getAllByRole('button').find((button) => button.getAttribute('aria-label')?.endsWith(`. ${text}`));
const choose = (text: string) => {
  const found = tile(text);
  if (!found) throw new Error(`no tile ${text}`);
  fireEvent.click(found);
};
const help = () => screen.getByRole('button', { name: /Remove 2/ });
const fadedTiles = () => screen.getAllByRole('button').filter((button) => button.getAttribute('aria-label')?.match(/^[A-E]\. /) && (button as HTMLButtonElement).disabled).length;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('BrainLadder', () => {
  it('asks for ten and climbs a short set at once, easy first; winning all of it counts one win', async () => {
    const { service, onWin } = open({ wins: 2 });
    await settle();
    expect(service.getMillionaireRound).toHaveBeenCalledWith(10);
    expect(screen.getByText('Question 1 of 3')).toBeTruthy();
    expect(screen.getByText('EASY')).toBeTruthy();
    expect(screen.getAllByRole('img', { name: /^Rung \d of 3$/ })).toHaveLength(3);
    for (const step of [1, 2]) {
      choose('Abuja');
      wait(650);
      expect(screen.getByText(`Question ${String(step + 1)} of 3`)).toBeTruthy();
    }
    expect(screen.getByText('MEDIUM')).toBeTruthy();
    choose('Abuja');
    expect(onWin).toHaveBeenCalledTimes(1);
    wait(650);
    expect(screen.getByText('You won it all')).toBeTruthy();
    expect(screen.getByText('All 3 right. That is 3 wins now.')).toBeTruthy();
    wait(5_000);
    expect(onWin).toHaveBeenCalledTimes(1);
    expect(service.recordResult.mock.calls).toEqual([[{ gameType: 'millionaire', score: 3, totalQuestions: 3, won: true }]]);
  });

  it('keeps the win count of the card when the screen counts the win in its wins at once', async () => {
    const { view, onExit, onWin } = open({ set: [rung(1)], wins: 0 });
    await settle();
    choose('Abuja');
    view.rerender(<BrainLadder wins={1} onExit={onExit} onWin={onWin} service={{ getMillionaireRound: vi.fn(), recordResult: vi.fn() }} random={() => 0} />);
    wait(650);
    expect(screen.getByText('All 1 right. That is 1 win now.')).toBeTruthy();
  });

  it('records a lost climb the moment the wrong answer is chosen, even when the game is closed in the pause', async () => {
    const { service, onExit, onWin, view } = open();
    await settle();
    choose('Abuja');
    wait(650);
    choose('Kano');
    expect(service.recordResult.mock.calls).toEqual([[{ gameType: 'millionaire', score: 1, totalQuestions: 3, won: false }]]);
    fireEvent.click(screen.getByRole('button', { name: 'Back to games' }));
    expect(onExit).toHaveBeenCalledTimes(1);
    view.unmount();
    wait(5_000);
    expect(service.recordResult).toHaveBeenCalledTimes(1);
    expect(onWin).not.toHaveBeenCalled();
  });

  it('a wrong first answer shows 0 rungs after the pause', async () => {
    open({ set: Array.from({ length: 10 }, (_, at) => rung(at + 1)) });
    await settle();
    choose('Lagos');
    wait(1_499);
    expect(screen.queryByText('0 of 10')).toBeNull();
    wait(1);
    expect(screen.getByText('0 of 10')).toBeTruthy();
    expect(screen.getByText('The first one got you. Have another go.')).toBeTruthy();
  });

  it('leaving during the climb sends nothing and counts no win', async () => {
    const { service, onWin, view } = open();
    await settle();
    choose('Abuja');
    view.unmount();
    wait(5_000);
    expect(service.recordResult).not.toHaveBeenCalled();
    expect(onWin).not.toHaveBeenCalled();
  });

  it('Remove 2 fades two wrong options once a round; the next question shows all its options', async () => {
    open();
    await settle();
    expect(help().getAttribute('aria-label')).toBe('Use Remove 2, removes two wrong answers');
    fireEvent.click(help());
    expect(fadedTiles()).toBe(2);
    expect((tile('Abuja') as HTMLButtonElement).disabled).toBe(false);
    expect(help().getAttribute('aria-label')).toBe('Remove 2 used');
    expect((help() as HTMLButtonElement).disabled).toBe(true);
    choose('Abuja');
    wait(650);
    expect(fadedTiles()).toBe(0);
    expect((help() as HTMLButtonElement).disabled).toBe(true);
  });

  it('Remove 2 is not offered on a question with two options, nor after a choice, and stays for later', async () => {
    open({ set: [rung(1, ['Yes', 'No']), rung(2), rung(3)] });
    await settle();
    expect((help() as HTMLButtonElement).disabled).toBe(true);
    choose('No');
    wait(650);
    expect(help().getAttribute('aria-label')).toBe('Use Remove 2, removes two wrong answers');
    expect((help() as HTMLButtonElement).disabled).toBe(false);
    choose('Abuja');
    expect((help() as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ['no questions', { set: [] }, 'No Brain Ladder questions have been added yet.'],
    ['a failed request', { fail: true }, 'The questions did not load. Check your connection and try again.'],
  ])('shows %s', async (_, options, text) => {
    open(options);
    await settle();
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('plays again from the first rung with the help back', async () => {
    const { service } = open({ set: [rung(1), rung(2)] });
    await settle();
    fireEvent.click(help());
    choose('Abuja');
    wait(650);
    choose('Lagos');
    wait(1_500);
    expect(screen.getByText('1 of 2')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Play again' }));
    await settle();
    expect(service.getMillionaireRound).toHaveBeenCalledTimes(2);
    expect(screen.getByText('Question 1 of 2')).toBeTruthy();
    expect((help() as HTMLButtonElement).disabled).toBe(false);
  });
});
