import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { authService } from '../../shell/session/authService';
import { type KeyValueStore, storage } from '../../shell/storage/storage';
import { resetLocalState } from '../../shell/testing/localState';
import { flushIo, useFakeClock } from '../../shell/testing/clock';
import { PICTURE_SOURCES, sourcesLine } from '../data/pictureSources';
import type { ImageAsset } from '../data/imageAssets';
import type { GameResult } from '../gameTypes';
import { ThemeProvider } from '../../shell/theme/ThemeContext';
import { GuessGame } from './GuessGame';
import type { CarRecord } from './guessRules';

vi.mock('../../shell/outsideLinks', () => ({ openLink: vi.fn(() => Promise.resolve(true)) }));
const { openLink } = await import('../../shell/outsideLinks');

/** A small picture made for the test: a coloured 3:2 box, its colour telling the cars apart. */
function fixturePhoto(at: number): ImageAsset {
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4"><rect width="6" height="4" fill="hsl(${String(at * 30)},70%,50%)"/></svg>`;
  const uri = `data:image/svg+xml,${encodeURIComponent(svg)}`;
  return { uri, width: 6, height: 4, toString: () => uri };
}

const FIXTURE_CARS: CarRecord[] = Array.from({ length: 12 }, (_, at) => ({
  id: `maker${String(at)}-model`,
  name: `Maker${String(at)} Model`,
  make: `Maker${String(at)}`,
  country: 'Japan',
  since: 2000 + at,
  type: at % 2 === 0 ? 'sedan' : 'suv',
  tier: 1,
  fact: `Fixture car number ${String(at)}.`,
  image: fixturePhoto(at),
  credit: {
    author: `Photographer ${String(at)}`,
    license: 'CC BY-SA 4.0',
    source: `https://commons.wikimedia.org/wiki/File:Fixture_${String(at)}.jpg`,
    changes: at === 3 ? 'Cropped and resized; lettering on the side removed' : 'Cropped and resized',
  },
}));
const carOfPhoto = new Map(FIXTURE_CARS.map((car) => [car.image?.uri, car]));

function memoryStore(initial: Record<string, string> = {}): KeyValueStore & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (key) => Promise.resolve(data.get(key) ?? null),
    setItem: (key, value) => {
      data.set(key, value);
      return Promise.resolve();
    },
    removeItem: (key) => {
      data.delete(key);
      return Promise.resolve();
    },
    multiGet: (keys) => Promise.resolve(keys.map((key) => [key, data.get(key) ?? null])),
    multiSet: (pairs) => {
      for (const [key, value] of pairs) data.set(key, value);
      return Promise.resolve();
    },
    multiRemove: (keys) => {
      for (const key of keys) data.delete(key);
      return Promise.resolve();
    },
    getAllKeys: () => Promise.resolve([...data.keys()]),
  };
}

interface Setup {
  game?: 'country' | 'car';
  best?: number;
  /** Without one, the memory store of the test; null for the game's own. */
  store?: KeyValueStore | null;
  /** The theme the system asks for; without one the game is drawn outside a theme (light). */
  scheme?: 'light' | 'dark';
}

const NO_THEME_STORE = { getItem: () => Promise.resolve(null), setItem: () => Promise.resolve(), removeItem: () => Promise.resolve() };

async function open({ game = 'car', best = 0, store = memoryStore(), scheme }: Setup = {}) {
  const record = vi.fn<(result: GameResult) => Promise<boolean>>(() => Promise.resolve(true));
  const onNewBest = vi.fn<(score: number) => void>();
  const onExit = vi.fn();
  const markBusy = vi.fn();
  const shown = <GuessGame game={game} best={best} onNewBest={onNewBest} onExit={onExit} store={store ?? undefined} record={record} markBusy={markBusy} cars={FIXTURE_CARS} />;
  render(
    scheme ? (
      <ThemeProvider store={NO_THEME_STORE} colorScheme={{ isDark: () => scheme === 'dark', subscribe: () => () => undefined }}>
        {shown}
      </ThemeProvider>
    ) : (
      shown
    ),
  );
  await act(() => flushIo());
  return { record, onNewBest, onExit, markBusy };
}

const tap = (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
};
const checked = (group: string) =>
  within(screen.getByRole('radiogroup', { name: group }))
    .getAllByRole('radio')
    .filter((radio) => radio.getAttribute('aria-checked') === 'true')
    .map((radio) => radio.textContent);

/**
 * Plays the car round shown, answering right where `right(at)` says and wrong elsewhere. It finds
 * the photo and the tiles by their labels and the tiles' own state attribute: a query by role
 * works out every element's accessibility, ten times a round, and the rounds' roles are checked
 * in GuessRound's own tests.
 */
function playCarRound(right: (at: number) => boolean) {
  for (let at = 0; at < 10; at += 1) {
    const photo = screen.getByLabelText('A car').querySelector('img');
    const car = carOfPhoto.get(photo?.getAttribute('src') ?? '');
    if (!car) throw new Error('the clue is not a fixture photo');
    const tiles = [...document.querySelectorAll<HTMLButtonElement>('button[data-state="idle"]')];
    const pick = tiles.find((tile) => (tile.getAttribute('aria-label') === car.name) === right(at));
    if (!pick) throw new Error(`no ${right(at) ? 'right' : 'wrong'} tile to pick`);
    fireEvent.click(pick);
    fireEvent.click(screen.getByText(at === 9 ? 'See my score' : 'Next'));
  }
}

beforeEach(() => {
  useFakeClock();
  vi.mocked(openLink).mockClear();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('GuessGame settings', () => {
  it.each([
    ['car', '{"level":"hard"}', { 'Which cars': ['All cars'], 'How hard': ['Hard'] }],
    ['car', '{"group":"fast","level":"expert"}', { 'Which cars': ['Supercars'], 'How hard': ['Easy'] }],
    ['country', '{"clue":"smell","region":"Oceania"}', { 'Guess from': ['Flags'], 'Where in the world': ['Oceania'], 'How hard': ['Easy'] }],
    ['country', '{not json', { 'Guess from': ['Flags'], 'Where in the world': ['World'], 'How hard': ['Easy'] }],
  ] as ['country' | 'car', string, Record<string, string[]>][])('%s, stored %s', async (game, text, expected) => {
    await open({ game, store: memoryStore({ [`guess.${game}.settings`]: text }) });
    for (const [group, labels] of Object.entries(expected)) expect(checked(group)).toEqual(labels.map((label): unknown => expect.stringMatching(new RegExp(`^${label}`))));
  });

  it('a store that cannot be read leaves the defaults, and a choice writes the whole record', async () => {
    const store = memoryStore();
    store.getItem = () => Promise.reject(new Error('disk says no'));
    await open({ game: 'country', store });
    expect(checked('Guess from')).toEqual(['Flags']);
    fireEvent.click(within(screen.getByRole('radiogroup', { name: 'Where in the world' })).getByRole('radio', { name: 'Africa' }));
    fireEvent.click(within(screen.getByRole('radiogroup', { name: 'How hard' })).getByRole('radio', { name: /Medium/ }));
    expect(JSON.parse(store.data.get('guess.country.settings') ?? '')).toEqual({ clue: 'flag', region: 'Africa', level: 'medium' });
  });

  it("keeps each student's settings their own, the ones kept before settings had owners going to the first student", async () => {
    await resetLocalState();
    await storage.setItem('guess.car.settings', '{"level":"hard"}');
    const opened = async (id: number) => {
      cleanup();
      await authService.saveSession({ id, token: `t${String(id)}` });
      await open({ game: 'car', store: null });
    };
    await opened(1);
    expect(checked('How hard')).toEqual([expect.stringMatching(/^Hard/)]);
    await opened(2);
    expect(checked('How hard')).toEqual([expect.stringMatching(/^Easy/)]);
    fireEvent.click(within(screen.getByRole('radiogroup', { name: 'How hard' })).getByRole('radio', { name: /Medium/ }));
    await act(() => flushIo());
    await opened(1);
    expect(checked('How hard')).toEqual([expect.stringMatching(/^Hard/)]);
    expect(await storage.multiGet(['guess.car.settings', 'guess.car.settings.account.2'])).toEqual([
      ['guess.car.settings', null],
      ['guess.car.settings.account.2', '{"group":"all","level":"medium"}'],
    ]);
  });
});

/** The WCAG contrast ratio of two colours as the browser gives them ("rgb(r, g, b)"). */
function contrast(first: string, second: string): number {
  const luminance = (colour: string) => {
    const [r = 0, g = 0, b = 0] = (/\d+, \d+, \d+/.exec(colour)?.[0] ?? '').split(', ').map((part) => {
      const channel = Number(part) / 255;
      return channel <= 0.03928 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

describe('GuessGame level cards', () => {
  it.each([
    ['country', 'light'],
    ['country', 'dark'],
    ['car', 'light'],
    ['car', 'dark'],
  ] as const)('every %s level reads at 4.5:1 on its card, chosen or not, in the %s theme', async (game, scheme) => {
    await open({ game, scheme });
    fireEvent.click(screen.getByRole('radio', { name: /^Medium/ }));
    const cards = within(screen.getByRole('radiogroup', { name: 'How hard' })).getAllByRole('radio');
    expect(cards.map((card) => card.getAttribute('aria-checked'))).toEqual(['false', 'true', 'false']);
    for (const card of cards) {
      const background = getComputedStyle(card).backgroundColor;
      for (const text of [card.firstElementChild, within(card).getByTestId('level-note')]) {
        expect(contrast(getComputedStyle(text as Element).color, background), `${text?.textContent ?? ''} on ${background}`).toBeGreaterThanOrEqual(4.5);
      }
    }
  });
});

describe('GuessGame rounds', () => {
  it('a perfect round is a new best; the next equal score is not, as the best to beat took it in', async () => {
    const { record, onNewBest } = await open({ best: 0 });
    expect(screen.getByText('No best yet')).toBeTruthy();
    tap('Play');
    playCarRound(() => true);
    expect(screen.getByLabelText('2550 points')).toBeTruthy();
    expect(screen.getByText('New best!')).toBeTruthy();
    expect(screen.getByText('Not one missed. Perfect round!')).toBeTruthy();
    expect(screen.getByText('Brilliant! That was close to perfect.')).toBeTruthy();
    expect(onNewBest).toHaveBeenCalledWith(2550);
    expect(record).toHaveBeenLastCalledWith({ gameType: 'car-guess', score: 2550, totalQuestions: 10, won: true, durationSeconds: 0 });

    tap('Play again');
    playCarRound(() => true);
    expect(screen.queryByText('New best!')).toBeNull();
    expect(screen.getByText('Your best: 2,550')).toBeTruthy();
    expect(onNewBest).toHaveBeenCalledTimes(1);
    expect(record).toHaveBeenCalledTimes(2);
  });

  it('a round without a right answer: no star, no best, no best line, recorded as lost', async () => {
    const { record, onNewBest } = await open({ best: 0 });
    tap('Play');
    playCarRound(() => false);
    expect(screen.getByLabelText('0 points')).toBeTruthy();
    expect(screen.getByRole('img', { name: '0 of 3 stars' })).toBeTruthy();
    expect(screen.queryByText('New best!')).toBeNull();
    expect(screen.queryByText(/Your best/)).toBeNull();
    expect(screen.getByText('Every expert started here. Go again!')).toBeTruthy();
    expect(screen.getByText('Learn these')).toBeTruthy();
    expect(screen.getAllByText(/^Maker\d+ · Japan$/)).toHaveLength(10);
    act(() => {
      vi.advanceTimersByTime(2000);
    });
    expect(screen.queryByTestId('confetti')).toBeNull();
    expect(onNewBest).not.toHaveBeenCalled();
    expect(record).toHaveBeenCalledWith(expect.objectContaining({ score: 0, won: false }));
  });

  it('seven right below the best: two stars and confetti without the ribbon, recorded as won', async () => {
    const { record, onNewBest } = await open({ best: 5000 });
    tap('Play');
    playCarRound((at) => at < 7);
    expect(screen.getByRole('img', { name: '2 of 3 stars' })).toBeTruthy();
    expect(screen.getByText('Your best: 5,000')).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(1489);
    });
    expect(screen.queryByTestId('confetti')).toBeNull();
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(screen.getByTestId('confetti')).toBeTruthy();
    expect(screen.queryByText('New best!')).toBeNull();
    expect(onNewBest).not.toHaveBeenCalled();
    expect(record).toHaveBeenCalledWith(expect.objectContaining({ score: 1650, won: true }));
  });

  it('leaving a round goes back to the same set-up, records nothing and clears the busy mark', async () => {
    const { record, markBusy } = await open({ game: 'country', store: memoryStore({ 'guess.country.settings': '{"clue":"capital","region":"Asia"}' }) });
    tap('Play');
    expect(markBusy).toHaveBeenLastCalledWith('guess', true);
    expect(screen.getByText('is the capital city of…')).toBeTruthy();
    tap('Leave the round');
    expect(markBusy).toHaveBeenLastCalledWith('guess', false);
    expect(checked('Guess from')).toEqual(['Capitals']);
    expect(checked('Where in the world')).toEqual(['Asia']);
    act(() => {
      vi.advanceTimersByTime(60_000);
    });
    expect(record).not.toHaveBeenCalled();
  });
});

describe('photo credits', () => {
  it('lists every car in table order and opens a row through the outside-link helper', async () => {
    await open();
    tap('Photo credits');
    const sheet = screen.getByRole('dialog', { name: 'Photo credits' });
    const rows = within(sheet)
      .getAllByRole('button')
      .filter((button) => button.getAttribute('aria-label') !== 'Close');
    expect(rows.map((row) => row.firstChild?.textContent)).toEqual(FIXTURE_CARS.map((car) => car.name));
    expect(rows[0]?.lastChild?.textContent).toBe('Photographer 0 · CC BY-SA 4.0');
    expect(rows[3]?.lastChild?.textContent).toBe('Photographer 3 · CC BY-SA 4.0 · Cropped and resized; lettering on the side removed');
    fireEvent.click(rows[5] as HTMLElement);
    expect(openLink).toHaveBeenCalledWith('https://commons.wikimedia.org/wiki/File:Fixture_5.jpg', 'web');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the country set-up names every source package and its licence, and opens the credits', async () => {
    await open({ game: 'country' });
    expect(screen.queryByRole('button', { name: 'Photo credits' })).toBeNull();
    const note = screen.getByText(/^Flags: /);
    for (const source of PICTURE_SOURCES) expect(note.textContent).toContain(`${source.sourceName} (${source.licenceShort})`);
    tap('Credits and licences');
    const sheet = screen.getByRole('dialog', { name: 'Credits' });
    expect(within(sheet).getAllByRole('region').map((region) => region.getAttribute('aria-label'))).toEqual(['Flags', 'Map outlines', 'Country facts']);
    // Package names stay in the sources line; the rest is written for the student.
    for (const region of within(sheet).getAllByRole('region')) {
      for (const source of PICTURE_SOURCES) expect(region.textContent).not.toContain(source.packageName);
    }
    expect(within(sheet).getByText(/^Sources: /).textContent).toBe(`Sources: ${sourcesLine()}`);
    expect(openLink).not.toHaveBeenCalled();
  });

  it.each([
    ['Read the MIT licence', 'MIT licence', /^The MIT License \(MIT\)$/],
    ['Read the ISC licence', 'ISC licence', /^Copyright .* Michael Bostock$/],
    ['Read the Open Database License', 'Open Database License', /^ODC Open Database License \(ODbL\)$/],
  ])('"%s" shows that licence in the sheet, and the close request steps back before it closes', async (button, title, first) => {
    // Loaded once beforehand, the licence's module answers within the fake clock's turns.
    await Promise.all(PICTURE_SOURCES.map((source) => source.loadLicence()));
    await open({ game: 'country' });
    tap('Credits and licences');
    tap(button);
    await act(() => flushIo());
    const sheet = screen.getByRole('dialog', { name: title });
    expect(within(sheet).getByTestId('licence-text').firstElementChild?.textContent).toMatch(first);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.getByRole('dialog', { name: 'Credits' })).toBeTruthy();
    tap(button);
    tap('Back to credits');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the round reveals the car with its photo credit link', async () => {
    await open();
    tap('Play');
    const photo = within(screen.getByRole('img', { name: 'A car' })).getByRole('presentation', { hidden: true });
    const car = carOfPhoto.get(photo.getAttribute('src') ?? '') as CarRecord;
    tap(car.name);
    const reveal = screen.getByTestId('reveal');
    expect(reveal.textContent).toContain(`${car.make} · Japan · since ${String(car.since)}`);
    expect(reveal.textContent).toContain(car.fact);
    fireEvent.click(within(reveal).getByRole('button', { name: `Photo: ${car.credit?.author ?? ''} · CC BY-SA 4.0` }));
    expect(openLink).toHaveBeenCalledWith(car.credit?.source, 'web');
  });
});
