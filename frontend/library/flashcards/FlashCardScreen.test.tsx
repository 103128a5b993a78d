import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { authService } from '../../shell/session/authService';
import { trackActivity } from '../../shell/storage/activityTracker';
import { offlineStore } from '../../shell/storage/offlineStore';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { failStorage, resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import { FlashCardScreen } from './FlashCardScreen';
import { DECK_FILE, type DeckSources, PROGRESS_FILE } from './flashcardRules';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));
vi.mock('../../shell/storage/activityTracker', () => ({ trackActivity: vi.fn(() => Promise.resolve()) }));

const CARDS = [
  { id: 1, question: 'Capital of Nigeria?', answer: 'Abuja' },
  { id: 2, question: 'Largest planet?', answer: 'Jupiter' },
  { id: 3, question: 'Symbol of sodium?', answer: 'Na' },
];
// Leaves every list in its order, so the deck order is the queue order.
const inOrder = () => 0.9999;

// jsdom has no PointerEvent; without one the drags below would carry no coordinates.
class TestPointerEvent extends MouseEvent {
  readonly pointerId: number;
  constructor(type: string, init: PointerEventInit = {}) {
    super(type, init);
    this.pointerId = init.pointerId ?? 0;
  }
}

let backend: ScriptedFetch;
// Ada's marks, as the screen keeps them.
const ADA_MARKS = `${PROGRESS_FILE}.account.1`;

beforeEach(async () => {
  await resetLocalState();
  await authService.saveSession({ id: 1, name: 'Ada', token: 't1' });
  useFakeClock();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  if (!('PointerEvent' in window)) vi.stubGlobal('PointerEvent', TestPointerEvent);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.mocked(showToast).mockClear();
  vi.mocked(trackActivity).mockClear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function open(sources?: DeckSources) {
  const navigation = { navigate: vi.fn(), goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
  return render(<FlashCardScreen navigation={navigation} route={{ key: 'FlashCard-1', name: 'FlashCard', params: undefined }} sources={sources} random={inOrder} />);
}

const card = () => screen.getByRole('button', { name: /Show the (answer|question)/ });
/** The side the student sees: the one face drawn (without 3D compositing both are, unless hidden), and the one read out. */
const shownQuestion = () => {
  const drawn = [...card().querySelectorAll<HTMLElement>('[aria-hidden]')].filter((face) => face.style.visibility === 'visible');
  expect(drawn.map((face) => face.getAttribute('aria-hidden'))).toEqual(['false']);
  return drawn[0]?.textContent ?? '';
};

async function press(name: string) {
  fireEvent.click(screen.getByRole('button', { name }));
  await advance(300);
}

async function rateCurrent(rating: 'I knew it' | 'Still learning') {
  fireEvent.click(card());
  await press(rating);
}

describe('FlashCardScreen', () => {
  it('loads the deck, saves it, and rates cards through the buttons', async () => {
    backend.on('GET', '/flashcards/app', { json: { flashcards: CARDS } });
    await offlineStore.writeJSON(ADA_MARKS, { 2: true });
    open();
    expect(screen.getByText('Shuffling your deck…')).toBeTruthy();
    await flushIo();
    expect(screen.getByText('1 of 3 mastered')).toBeTruthy();
    // The mastered card waits until last.
    expect(shownQuestion()).toContain('Capital of Nigeria?');
    expect(await offlineStore.readJSON(DECK_FILE)).toEqual(CARDS);

    fireEvent.click(screen.getByRole('button', { name: 'Show answer' }));
    expect(screen.getByRole('button', { name: 'Show the question' })).toBeTruthy();
    expect(shownQuestion()).toContain('Abuja');
    await press('I knew it');
    expect(shownQuestion()).toContain('Symbol of sodium?');
    expect(screen.getByText('2 of 3 mastered')).toBeTruthy();
    expect(screen.getByText('✓ 1 known')).toBeTruthy();
    expect(screen.getByText('2 to go')).toBeTruthy();
    expect(await offlineStore.readJSON(ADA_MARKS)).toEqual({ 1: true, 2: true });
  });

  it("keeps each student's marks their own, the marks kept before marks had owners going to the first to open the deck", async () => {
    backend.on('GET', '/flashcards/app', { json: CARDS });
    await offlineStore.writeJSON(PROGRESS_FILE, { 2: true });
    const opened = async () => {
      const view = open();
      await flushIo();
      return view;
    };
    const ada = await opened();
    expect(screen.getByText('1 of 3 mastered')).toBeTruthy();
    await rateCurrent('I knew it');
    expect(screen.getByText('2 of 3 mastered')).toBeTruthy();
    ada.unmount();

    await authService.saveSession({ id: 2, name: 'Bola', token: 't2' });
    const bola = await opened();
    expect(screen.getByText('0 of 3 mastered')).toBeTruthy();
    expect(screen.queryByText('Mastered')).toBeNull();
    await rateCurrent('I knew it');
    bola.unmount();

    await authService.saveSession({ id: 1, name: 'Ada', token: 't3' });
    await opened();
    expect(screen.getByText('2 of 3 mastered')).toBeTruthy();
    expect(await offlineStore.readJSON(PROGRESS_FILE)).toBeNull();
    expect(await offlineStore.readJSON(`${PROGRESS_FILE}.account.2`)).toEqual({ 1: true });
  });

  it('writes a new mark to the file of the student who opened the deck, whoever signs in meanwhile', async () => {
    backend.on('GET', '/flashcards/app', { json: CARDS });
    open();
    await flushIo();
    await authService.saveSession({ id: 2, name: 'Bola', token: 't2' });
    await rateCurrent('I knew it');
    await flushIo();
    expect(await offlineStore.readJSON(ADA_MARKS)).toEqual({ 1: true });
    expect(await offlineStore.readJSON(`${PROGRESS_FILE}.account.2`)).toBeNull();
  });

  it('falls back to the saved deck when offline', async () => {
    backend.on('GET', '/flashcards/app', { networkError: 'Failed to fetch' });
    await offlineStore.writeJSON(DECK_FILE, CARDS);
    open();
    await flushIo();
    expect(screen.getByText('Offline: your saved deck')).toBeTruthy();
    expect(showToast).not.toHaveBeenCalled();
    await rateCurrent('I knew it');
    expect(await offlineStore.readJSON(ADA_MARKS)).toEqual({ 1: true });
  });

  it('says the deck did not load when there is no network and no saved deck, and loads it on Try again', async () => {
    backend.on('GET', '/flashcards/app', { networkError: 'Failed to fetch' }, { json: [{ id: 1, question: 'What is 2 + 2?', answer: '4' }] });
    open();
    await flushIo();
    expect(showToast).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('alert').textContent).toContain('Flashcards did not load');
    expect(screen.queryByText('No flashcards yet')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await flushIo();
    expect(shownQuestion()).toContain('What is 2 + 2?');
  });

  it.each([
    { name: 'an empty reply', reply: { json: [] }, toast: false },
    { name: 'a deck in which no card has an id', reply: { json: [{ question: 'q', answer: 'a' }, { id: '', question: 'q' }] }, toast: false },
  ])('shows the empty view for $name', async ({ reply, toast }) => {
    backend.on('GET', '/flashcards/app', reply);
    open();
    await flushIo();
    expect(screen.getByText('No flashcards yet')).toBeTruthy();
    expect(screen.queryByText('Deck done!')).toBeNull();
    expect(vi.mocked(showToast).mock.calls.length > 0).toBe(toast);
  });

  it('goes on rating when the store is full, then ends the run and goes over the hard ones', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      backend.on('GET', '/flashcards/app', { json: CARDS });
      failStorage('setItem');
      open();
      await flushIo();
      await rateCurrent('Still learning'); // 2 3 1
      await rateCurrent('I knew it');
      await rateCurrent('I knew it');
      await rateCurrent('I knew it');
      expect(screen.getByText('Deck done!')).toBeTruthy();
      expect(screen.getByText('You knew 2 of 3 on the first try, and went over 1 until you had it.')).toBeTruthy();
      expect(unhandled).not.toHaveBeenCalled();

      await press('Go over the 1 you found hard');
      expect(screen.getByText('1 to go')).toBeTruthy();
      expect(screen.getByText('↺ 0 learning')).toBeTruthy();
      expect(shownQuestion()).toContain('Capital of Nigeria?');
      await rateCurrent('I knew it');
      expect(screen.getByText('You knew 1 of 1 on the first try. Every single one!')).toBeTruthy();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });

  it('records the activity with the rated count on leaving, and ignores a second press during a fly-off', async () => {
    backend.on('GET', '/flashcards/app', { json: CARDS });
    const view = open();
    await flushIo();
    fireEvent.click(card());
    fireEvent.click(screen.getByRole('button', { name: 'I knew it' }));
    fireEvent.click(screen.getByRole('button', { name: 'Still learning' }));
    await advance(300);
    expect(screen.getByText('2 to go')).toBeTruthy();
    expect(screen.getByText('↺ 0 learning')).toBeTruthy();
    await rateCurrent('Still learning');
    view.unmount();
    expect(trackActivity).toHaveBeenCalledWith({ kind: 'flashcards', itemId: 'deck', title: 'Flashcards', seconds: 1, count: 2 });
  });

  it.each([
    { name: 'a 100 px swipe right springs back', moves: [[100, 0]], known: 0, learning: 0 },
    { name: 'a 111 px swipe right counts as known', moves: [[111, 0]], known: 1, learning: 0 },
    { name: 'a 111 px swipe left sends the card back', moves: [[-111, 0]], known: 0, learning: 1 },
    { name: 'a mostly vertical drag is ignored', moves: [[5, 60], [150, 300]], known: 0, learning: 0 },
  ])('$name', async ({ moves, known, learning }) => {
    backend.on('GET', '/flashcards/app', { json: CARDS });
    open();
    await flushIo();
    const target = card();
    fireEvent.pointerDown(target, { pointerId: 1, clientX: 200, clientY: 200 });
    for (const [dx, dy] of moves) fireEvent.pointerMove(target, { pointerId: 1, clientX: 200 + (dx ?? 0), clientY: 200 + (dy ?? 0) });
    const [last] = moves.slice(-1);
    fireEvent.pointerUp(target, { pointerId: 1, clientX: 200 + (last?.[0] ?? 0), clientY: 200 });
    await advance(300);
    expect(screen.getByText(`✓ ${String(known)} known`)).toBeTruthy();
    expect(screen.getByText(`↺ ${String(learning)} learning`)).toBeTruthy();
  });

  it('rates with the arrow keys once the answer shows', async () => {
    backend.on('GET', '/flashcards/app', { json: CARDS });
    open();
    await flushIo();
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    await advance(300);
    expect(screen.getByText('✓ 0 known')).toBeTruthy();
    fireEvent.keyDown(window, { key: ' ' });
    fireEvent.keyDown(window, { key: 'ArrowLeft' });
    await advance(300);
    expect(screen.getByText('↺ 1 learning')).toBeTruthy();
    await act(() => Promise.resolve());
  });
});
