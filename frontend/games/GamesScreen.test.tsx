import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation, ScreenProps } from '../shell/navigation/StackNavigator';
import { authService } from '../shell/session/authService';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import type { GameResult, GameStats, LadderQuestion } from './gameService';
import { defaultStats } from './gameTypes';
import { GAMES_SERVICES, type GamesServices, GamesScreen } from './GamesScreen';
import { isGuessGameAvailable } from './guess/guessGames';

// The games themselves have their own tests; here they only show what the menu hands them.
vi.mock('./revision/RevisionRound', () => ({
  RevisionRound: (props: { gameType: string; subject: { name: string }; best: number; onExit: () => void; onNewBest: (score: number) => void; onPractise?: (subject: unknown) => void }) => (
    <div>
      <p>{`${props.gameType} on ${props.subject.name}, best ${String(props.best)}`}</p>
      <button type="button" onClick={() => { props.onNewBest(12); }}>new best</button>
      <button type="button" onClick={() => { props.onPractise?.(props.subject); }}>practise</button>
      <button type="button" onClick={props.onExit}>exit</button>
    </div>
  ),
}));
vi.mock('./ladder/BrainLadder', () => ({
  BrainLadder: (props: { wins: number; onExit: () => void }) => (
    <div>
      <p>{`ladder with ${String(props.wins)} wins`}</p>
      <button type="button" onClick={props.onExit}>exit</button>
    </div>
  ),
}));
vi.mock('./guess/GuessGame', () => ({
  GuessGame: (props: { game: string; best: number; onExit: () => void }) => (
    <div>
      <p>{`guess ${props.game}, best ${String(props.best)}`}</p>
      <button type="button" onClick={props.onExit}>exit</button>
    </div>
  ),
}));

const SUBJECTS: unknown = [{ id: 1, name: 'English' }, { id: 2, name: 'Biology' }, { id: 3, name: 'Chemistry' }];
const rung: LadderQuestion = { id: 1, question: 'Q', options: ['a', 'b'], answer: 'a' };

function statsWith(patch: Partial<GameStats>): GameStats {
  return { ...defaultStats(), ...patch };
}

interface SetUp {
  subjectId?: number;
  stored?: string | null;
  subjects?: unknown;
  stats?: (GameStats | null)[];
  probe?: () => Promise<LadderQuestion[]>;
  subjectsFail?: boolean;
  store?: GamesServices['store'];
}

function setUp({ subjectId, stored = null, subjects = SUBJECTS, stats = [statsWith({})], probe = () => Promise.resolve([rung]), subjectsFail = false, store }: SetUp = {}) {
  let listener: ((result: GameResult) => void) | null = null;
  const replies = [...stats];
  const services = {
    games: {
      getStats: vi.fn(() => Promise.resolve(replies.length > 1 ? (replies.shift() ?? null) : (replies[0] ?? null))),
      getMillionaireRound: vi.fn(probe),
      onResult: vi.fn((heard: (result: GameResult) => void) => {
        listener = heard;
        return () => {
          listener = null;
        };
      }),
    },
    getSubjects: vi.fn(() => Promise.resolve(subjects)),
    store: { getItem: vi.fn(() => Promise.resolve(stored)), setItem: vi.fn(() => Promise.resolve()) },
    presence: { onlineNow: () => 0, onOnline: vi.fn(() => () => undefined), setBusy: vi.fn() },
  } satisfies GamesServices;
  const navigate = vi.fn();
  const navigation = { navigate, goBack: vi.fn(), canOpen: (name: string) => name === 'ExamConfig' } as unknown as Navigation;
  const props = { navigation, route: { key: 'Games-1', name: 'Games', params: subjectId === undefined ? undefined : { subjectId } } } as unknown as ScreenProps<'Games'>;
  if (subjectsFail) services.getSubjects.mockImplementationOnce(() => Promise.reject(new TypeError('Failed to fetch')));
  const view = render(<GamesScreen {...props} services={store ? { ...services, store } : services} />);
  return { services, navigate, view, record: (result: GameResult) => { act(() => { listener?.(result); }); } };
}

const settle = () => act(async () => { for (let round = 0; round < 5; round += 1) await Promise.resolve(); });
const checked = () => screen.getAllByRole('radio').filter((chip) => chip.getAttribute('aria-checked') === 'true').map((chip) => chip.textContent);
const card = (name: RegExp) => screen.getByRole('button', { name });

beforeEach(() => {
  vi.clearAllMocks();
});

describe('GamesScreen subject choice', () => {
  it.each([
    ['the route’s subject over the stored one', 3, '2', ['Chemistry']],
    ['the stored subject without a route subject', undefined, '2', ['Biology']],
    ['the first subject for a route subject not in the list', 9, '2', ['English']],
    ['the first subject for a stored one not in the list', undefined, '9', ['English']],
  ])('selects %s', async (_, subjectId, stored, expected) => {
    setUp({ subjectId, stored });
    await settle();
    expect(checked()).toEqual(expected);
    expect(card(/^Survival, /).getAttribute('aria-label')).toBe(`Survival, ${expected[0] ?? ''}. Keep going until you miss one.`);
  });

  it('with no subjects selects nothing and keeps the revision cards dimmed', async () => {
    setUp({ subjects: [] });
    await settle();
    expect((card(/^Beat the Clock\. /) as HTMLButtonElement).disabled).toBe(true);
    expect((card(/^Survival\. /) as HTMLButtonElement).disabled).toBe(true);
  });

  it('keeps a tapped subject on the device', async () => {
    const { services } = setUp();
    await settle();
    fireEvent.click(screen.getByRole('radio', { name: 'Chemistry' }));
    expect(checked()).toEqual(['Chemistry']);
    expect(services.store.setItem).toHaveBeenCalledWith('games.subjectId', '3');
  });

  it("keeps each student's subject their own, the one kept before choices had owners going to the first student", async () => {
    await resetLocalState();
    await storage.setItem('games.subjectId', '2');
    const opened = async (id: number) => {
      await authService.saveSession({ id, token: `t${String(id)}` });
      const { view } = setUp({ store: GAMES_SERVICES.store });
      await act(() => flushIo());
      return view;
    };
    const ada = await opened(1);
    expect(checked()).toEqual(['Biology']);
    fireEvent.click(screen.getByRole('radio', { name: 'Chemistry' }));
    await act(() => flushIo());
    ada.unmount();
    const bola = await opened(2);
    expect(checked()).toEqual(['English']);
    bola.unmount();
    await opened(1);
    expect(checked()).toEqual(['Chemistry']);
    expect(await storage.multiGet(['games.subjectId', 'games.subjectId.account.1', 'games.subjectId.account.2'])).toEqual([
      ['games.subjectId', null],
      ['games.subjectId.account.1', '3'],
      ['games.subjectId.account.2', null],
    ]);
  });

  it('loads the subjects again from the retry row after a failure', async () => {
    const { services } = setUp({ subjectsFail: true, subjectId: 2 });
    await settle();
    expect((card(/^Survival\. /) as HTMLButtonElement).disabled).toBe(true);
    const retry = screen.getByRole('button', { name: 'Subjects did not load. Tap to try again.' });
    // A button does not take the page's font by itself; the row's text is in the app's own face.
    expect(getComputedStyle(retry).fontFamily).toMatch(/^DMSans-/);
    fireEvent.click(retry);
    await settle();
    expect(services.getSubjects).toHaveBeenCalledTimes(2);
    expect(checked()).toEqual(['Biology']);
  });
});

describe('GamesScreen statistics', () => {
  it('shows the defaults when the statistics fail, and a blank before they arrive', async () => {
    setUp({ stats: [null] });
    expect(card(/^Survival/).textContent).toContain('Keep going until you miss one. ');
    await settle();
    expect(card(/^Survival/).textContent).toContain('Not played yet');
    expect(card(/^Guess the Country\. /).textContent).toContain('197 countries');
  });

  it('counts a round the moment it is recorded, and a later read does not take it back', async () => {
    const { record } = setUp({ stats: [statsWith({ survival: { played: 2, wins: 0, bestScore: 3 } }), statsWith({ survival: { played: 2, wins: 0, bestScore: 3 } }), null] });
    await settle();
    expect(card(/^Survival/).textContent).toContain('Best 3 in a row');
    fireEvent.click(card(/^Survival/));
    record({ gameType: 'survival', score: 7, totalQuestions: 8, won: true });
    fireEvent.click(screen.getByRole('button', { name: 'exit' }));
    await settle();
    expect(card(/^Survival/).textContent).toContain('Best 7 in a row');
    fireEvent.click(card(/^Survival/));
    fireEvent.click(screen.getByRole('button', { name: 'exit' }));
    await settle();
    expect(card(/^Survival/).textContent).toContain('Best 7 in a row');
  });

  it('adds a Brain Ladder win once, from its recorded round', async () => {
    const { record } = setUp({ stats: [statsWith({ millionaire: { played: 3, wins: 2, bestScore: 10 } })] });
    await settle();
    expect(card(/^Brain Ladder/).textContent).toContain('2 wins');
    fireEvent.click(card(/^Brain Ladder/));
    expect(screen.getByText('ladder with 2 wins')).toBeTruthy();
    record({ gameType: 'millionaire', score: 10, totalQuestions: 10, won: true });
    expect(screen.getByText('ladder with 3 wins')).toBeTruthy();
  });

  it('shows a guess best with a trophy and thousands commas', async () => {
    setUp({ stats: [statsWith({ 'country-guess': { played: 4, wins: 0, bestScore: 1250 } })] });
    await settle();
    expect(card(/^Guess the Country\. /).textContent).toContain('\u{1F3C6} 1,250');
  });
});

describe('GamesScreen games', () => {
  it('opens a revision game with its best and subject, marks the screen busy, and closes back to the menu', async () => {
    const { services } = setUp({ stats: [statsWith({ 'beat-the-clock': { played: 1, wins: 1, bestScore: 9 } })] });
    await settle();
    fireEvent.click(card(/^Beat the Clock, English/));
    expect(screen.getByText('beat-the-clock on English, best 9')).toBeTruthy();
    expect(services.presence.setBusy).toHaveBeenLastCalledWith('game', true);
    fireEvent.click(screen.getByRole('button', { name: 'new best' }));
    expect(screen.getByText('beat-the-clock on English, best 12')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'exit' }));
    expect(services.presence.setBusy).toHaveBeenLastCalledWith('game', false);
    expect(services.games.getStats).toHaveBeenCalledTimes(2);
    expect(screen.getByText('Games')).toBeTruthy();
  });

  it('practise closes the game and opens the test set-up for that subject', async () => {
    const { navigate, services } = setUp({ subjectId: 2 });
    await settle();
    fireEvent.click(card(/^Survival, Biology/));
    fireEvent.click(screen.getByRole('button', { name: 'practise' }));
    expect(navigate).toHaveBeenCalledWith('ExamConfig', { selectedSubjects: [{ id: 2, name: 'Biology' }], initialMode: 'practice' });
    expect(services.games.getStats).toHaveBeenCalledTimes(2);
    expect(card(/^Survival, Biology/)).toBeTruthy();
  });

  it.each([
    ['a set makes Brain Ladder available', () => Promise.resolve([rung]), false, 'Easy to hard. One "Remove 2" to help.'],
    ['no question makes it "Coming soon"', () => Promise.resolve([]), true, 'Coming soon'],
    ['a failed probe leaves it available', () => Promise.reject(new Error('down')), false, 'Easy to hard. One "Remove 2" to help.'],
  ])('%s', async (_, probe, disabled, body) => {
    const { services } = setUp({ probe });
    expect(services.games.getMillionaireRound).toHaveBeenCalledWith(1);
    await settle();
    const row = card(/^Brain Ladder\. /);
    expect(row.getAttribute('aria-label')).toBe(`Brain Ladder. ${body}`);
    expect((row as HTMLButtonElement).disabled).toBe(disabled);
  });

  it('offers the car game only where this build has its photos, and leaves out the duel card until it is built', async () => {
    setUp();
    await settle();
    const car = card(/^Guess the Car\. /) as HTMLButtonElement;
    expect(car.disabled).toBe(!isGuessGameAvailable('car'));
    if (isGuessGameAvailable('car')) expect(car.getAttribute('aria-label')).toBe('Guess the Car. From Camry to Bugatti');
    else {
      // Said in a student's words, without the count of cars it cannot show.
      expect(car.getAttribute('aria-label')).toBe("Guess the Car. Car pictures aren't included in this app. Try Guess the Country instead.");
      expect(car.textContent).not.toMatch(/\d/);
    }
    expect(screen.queryByRole('button', { name: 'Quiz duel: play another student live' })).toBeNull();
    fireEvent.click(card(/^Guess the Country\. /));
    expect(screen.getByText('guess country, best 0')).toBeTruthy();
  });
});
