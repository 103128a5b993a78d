import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeClock } from '../../shell/testing/clock';
import { GUESS_GAMES } from './guessGames';
import { GuessRound } from './GuessRound';
import { COUNTRIES, type CountryQuestion, type CountryRecord, type GuessResult } from './guessRules';

/** Questions whose right name is always the first option, each about another country. */
function questions(count: number): CountryQuestion[] {
  return COUNTRIES.slice(0, count).map((country, at) => ({
    id: `flag-${country.code}-${String(at)}`,
    clue: 'flag',
    item: country,
    options: [country.name, 'Wrong one', 'Wrong two', 'Wrong three'],
    answer: 0,
    prompt: 'Which country flies this flag?',
  }));
}

function play(count: number) {
  const onFinish = vi.fn<(result: GuessResult) => void>();
  const onQuit = vi.fn();
  const asked = questions(count);
  render(<GuessRound game="country" questions={asked} accent={GUESS_GAMES.country.accent} onFinish={onFinish} onQuit={onQuit} />);
  return { onFinish, onQuit, asked };
}

const tap = (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
};
const wait = (ms: number) => {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
};
const counter = () => screen.getByText(/^\d+ \/ \d+$/).textContent;
const milestone = () => screen.queryByTestId('milestone')?.textContent ?? null;
const lastResult = (onFinish: { mock: { calls: [GuessResult][] } }) => onFinish.mock.calls.at(-1)?.[0];

beforeEach(() => {
  useFakeClock();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('GuessRound', () => {
  it('ten right answers in a row: milestones at 3, 5 and 10, the top score, one finish', () => {
    const { onFinish, asked } = play(10);
    const banners: (string | null)[] = [];
    for (const question of asked) {
      tap(question.item.name);
      banners.push(milestone());
      wait(1700);
    }
    expect(banners).toEqual([null, null, '🔥 On fire! Points ×1.5', null, '🔥 Unstoppable! Points ×2', null, null, null, null, '🔥 Perfect round!']);
    expect(onFinish).toHaveBeenCalledTimes(1);
    expect(lastResult(onFinish)).toMatchObject({ score: 2550, correct: 10, total: 10, bestStreak: 10, missed: [], fastest: 0, seconds: 17 });
  });

  it('a tap landing with the time-out counts once, as the time-out', () => {
    const { onFinish, asked } = play(1);
    wait(14_000);
    act(() => {
      vi.advanceTimersByTime(1000);
      // The tile has not been redrawn as answered yet; the tap must still be ignored.
      screen.getByRole('button', { name: asked[0]?.item.name ?? '' }).click();
    });
    expect(screen.getByTestId('reveal').textContent).toContain(`Time's up! It's ${asked[0]?.item.name ?? ''}.`);
    tap('See my score');
    expect(lastResult(onFinish)).toMatchObject({ score: 0, correct: 0, fastest: 15 });
    expect(lastResult(onFinish)?.missed).toHaveLength(1);
  });

  it('only the first tap of a question counts', () => {
    const { asked } = play(2);
    act(() => {
      screen.getByRole('button', { name: 'Wrong one' }).click();
      screen.getByRole('button', { name: asked[0]?.item.name ?? '' }).click();
    });
    expect(screen.getByTestId('reveal').textContent).toContain('Not quite.');
    expect(screen.getByRole('img', { name: 'Question 1 of 2' }).dataset.outcome).toBe('wrong');
  });

  it('"Next" within 1700 ms of a right answer steps once', () => {
    const { asked } = play(3);
    tap(asked[0]?.item.name ?? '');
    wait(1000);
    tap('Next');
    expect(counter()).toBe('2 / 3');
    wait(1000);
    expect(counter()).toBe('2 / 3');
    expect(screen.getByTestId('seconds-left').textContent).toBe('14s');
  });

  it('a round of time-outs only: nothing scored, every question missed, fastest about 15 seconds', () => {
    const { onFinish, asked } = play(3);
    for (let at = 0; at < 3; at += 1) {
      wait(12_000);
      expect(screen.getByTestId('seconds-left').textContent).toBe('3s');
      wait(3000);
      // No automatic step after a time-out.
      wait(5000);
      expect(counter()).toBe(`${String(at + 1)} / 3`);
      tap(at === 2 ? 'See my score' : 'Next');
    }
    expect(onFinish).toHaveBeenCalledTimes(1);
    expect(lastResult(onFinish)).toMatchObject({ score: 0, correct: 0, bestStreak: 0, fastest: 15, missed: asked, seconds: 60 });
  });

  it('a right answer after a wrong one starts the streak again; the third in a row earns ×1.5', () => {
    const { asked } = play(5);
    tap('Wrong two');
    tap('Next');
    const verdicts: string[] = [];
    for (const question of asked.slice(1, 4)) {
      wait(3000);
      tap(question.item.name);
      verdicts.push(screen.getByTestId('reveal').textContent);
      tap('Next');
    }
    // 12 seconds left: bonus 40.
    expect(verdicts.map((text) => /Correct! \+\d+( \(×[\d.]+\))?/.exec(text)?.[0])).toEqual(['Correct! +140', 'Correct! +140', 'Correct! +210 (×1.5)']);
    expect(screen.getByTestId('streak').textContent).toBe('🔥 3 in a row · ×1.5');
    expect(screen.getByLabelText('490 points')).toBeTruthy();
  });

  it.each([
    ['ng', ['Capital: Abuja · Western Africa', 'Money: Nigerian naira', 'Officially: Federal Republic of Nigeria']],
    ['jp', ['Capital: Tokyo · Eastern Asia', 'Money: Japanese yen']],
    ['fm', ['Capital: Palikir · Micronesia', 'Money: United States dollar', 'Officially: Federated States of Micronesia']],
    ['af', ['Capital: Kabul · Southern Asia', 'Money: Afghan afghani']],
  ])('the reveal of %s names what the country has', (code, lines) => {
    const country = COUNTRIES.find((entry) => entry.code === code) as CountryRecord;
    const question: CountryQuestion = { id: `capital-${code}-0`, clue: 'capital', item: country, options: ['Elsewhere', country.name], answer: 1, prompt: 'Which country has this capital city?' };
    render(<GuessRound game="country" questions={[question]} accent={GUESS_GAMES.country.accent} onFinish={vi.fn()} onQuit={vi.fn()} />);
    tap('Elsewhere');
    const details = [...screen.getByTestId('reveal').querySelectorAll('p')].map((line) => line.textContent);
    expect(details).toEqual([country.name, ...lines]);
  });

  it('leaving the round hands nothing back and stops its clock', () => {
    const { onFinish, onQuit } = play(2);
    tap('Leave the round');
    expect(onQuit).toHaveBeenCalledTimes(1);
    cleanup();
    wait(60_000);
    expect(onFinish).not.toHaveBeenCalled();
  });
});
