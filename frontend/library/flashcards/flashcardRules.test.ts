// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import {
  DECK_FILE,
  type Flashcard,
  PROGRESS_FILE,
  cardsFrom,
  countsOf,
  dragTakesOver,
  endLine,
  headerSubtitle,
  keyAction,
  loadDeck,
  marksFrom,
  nextQueue,
  rateRun,
  saveQuietly,
  startRun,
  stampOpacity,
  swipeRating,
} from './flashcardRules';

/** A small seeded generator, so shuffles are random yet repeatable. */
function seeded(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const deckOf = (count: number): Flashcard[] => Array.from({ length: count }, (_, at) => ({ id: at + 1, question: `Q${String(at + 1)}`, answer: 'A' }));

describe('starting a run', () => {
  it.each([1, 2, 3, 42])('puts the 7 unmastered of 10 cards first, each group shuffled (seed %i)', (seed) => {
    const mastered = marksFrom({ 2: true, 5: true, 9: true });
    const run = startRun(deckOf(10), mastered, seeded(seed));
    expect(run.queue.slice(0, 7).sort()).toEqual(['1', '10', '3', '4', '6', '7', '8'].sort());
    expect(run.queue.slice(7).sort()).toEqual(['2', '5', '9']);
    expect(run.total).toBe(10);
  });

  it('shuffles: different seeds give different orders of the same cards', () => {
    const orders = new Set([1, 2, 3, 4, 5].map((seed) => startRun(deckOf(8), {}, seeded(seed)).queue.join()));
    expect(orders.size).toBeGreaterThan(1);
  });

  it('drops cards without a usable id', () => {
    const run = startRun([{ id: 1 }, { question: 'no id' }, { id: '' }, { id: { nested: 1 } }, { id: 'b' }], {}, seeded(1));
    expect([...run.queue].sort()).toEqual(['1', 'b']);
    expect(run.total).toBe(2);
  });

  it('over a given list runs exactly those ids, mastered or not, with fresh statistics', () => {
    const run = startRun(deckOf(6), { 3: true }, seeded(7), ['3', '5']);
    expect([...run.queue].sort()).toEqual(['3', '5']);
    expect(run).toMatchObject({ knewFirstTime: 0, total: 2 });
    expect(run.again.size).toBe(0);
  });
});

describe('sending a card back', () => {
  it.each([
    { left: 0, expected: ['x'] },
    { left: 1, expected: ['a', 'x'] },
    { left: 2, expected: ['a', 'b', 'x'] },
    { left: 3, expected: ['a', 'b', 'c', 'x'] },
    { left: 5, expected: ['a', 'b', 'c', 'x', 'd', 'e'] },
  ])('with $left cards left', ({ left, expected }) => {
    const queue = ['x', ...['a', 'b', 'c', 'd', 'e'].slice(0, left)];
    expect(nextQueue(queue, 'again')).toEqual(expected);
  });

  it('knowing a card removes it', () => {
    expect(nextQueue(['x', 'a'], 'knew')).toEqual(['a']);
    expect(nextQueue([], 'knew')).toEqual([]);
  });
});

describe('run statistics and counts', () => {
  const deck = deckOf(4);
  const run = { queue: ['1', '2', '3', '4'], knewFirstTime: 0, again: new Set<string>(), total: 4 };

  it('a card sent back and then known is not known first time', () => {
    let state = rateRun(run, 'again'); // 2 3 4 1
    state = rateRun(state, 'knew'); // 3 4 1
    state = rateRun(state, 'knew'); // 4 1
    state = rateRun(state, 'knew'); // 1
    state = rateRun(state, 'knew');
    expect(state.queue).toEqual([]);
    expect(state.knewFirstTime).toBe(3);
    expect([...state.again]).toEqual(['1']);
    expect(endLine(state.knewFirstTime, state.total, state.again.size)).toBe('You knew 3 of 4 on the first try, and went over 1 until you had it.');
  });

  it('counts distinct ids left, known, learning and mastered cards of this deck only', () => {
    // A card sent back with one left sits in the queue once: "to go" counts ids, not places.
    const state = rateRun(rateRun(run, 'knew'), 'again'); // 3 2 4
    expect(countsOf(state, deck, { 1: true, 99: true })).toEqual({
      deckSize: 4,
      mastered: 1,
      known: 1,
      toGo: 3,
      learning: 1,
      progress: 25,
      masteredPercent: 25,
    });
    expect(countsOf({ ...run, queue: [], total: 0 }, [], {})).toMatchObject({ progress: 0, masteredPercent: 0 });
  });

  it.each([
    { offline: true, expected: 'Offline: your saved deck' },
    { offline: false, expected: '1 of 4 mastered' },
  ])('header subtitle (offline $offline)', ({ offline, expected }) => {
    expect(headerSubtitle(offline, countsOf(run, deck, { 2: true }))).toBe(expected);
  });
});

describe('end texts', () => {
  it.each([
    { knew: 5, total: 5, learning: 0, text: 'You knew 5 of 5 on the first try. Every single one!' },
    { knew: 2, total: 3, learning: 1, text: 'You knew 2 of 3 on the first try, and went over 1 until you had it.' },
    { knew: 1, total: 4, learning: 3, text: 'You knew 1 of 4 on the first try, and went over 3 until you had them.' },
  ])('$text', ({ knew, total, learning, text }) => {
    expect(endLine(knew, total, learning)).toBe(text);
  });
});

describe('gestures and keys', () => {
  it.each([
    { dx: 100, rating: null },
    { dx: 110, rating: null },
    { dx: 111, rating: 'knew' },
    { dx: -100, rating: null },
    { dx: -111, rating: 'again' },
    { dx: 0, rating: null },
  ])('a release at $dx px gives $rating', ({ dx, rating }) => {
    expect(swipeRating(dx)).toBe(rating);
  });

  it.each([
    { dx: 8, dy: 0, takes: false },
    { dx: 9, dy: 0, takes: true },
    { dx: -20, dy: 5, takes: true },
    { dx: 20, dy: 40, takes: false },
    { dx: 0, dy: 200, takes: false },
    { dx: 30, dy: 30, takes: false },
  ])('a drag of ($dx, $dy) takes the card: $takes', ({ dx, dy, takes }) => {
    expect(dragTakesOver(dx, dy)).toBe(takes);
  });

  it.each([
    { dx: 20, knew: 0, again: 0 },
    { dx: 65, knew: 0.5, again: 0 },
    { dx: 200, knew: 1, again: 0 },
    { dx: -110, knew: 0, again: 1 },
  ])('stamps at $dx px', ({ dx, knew, again }) => {
    expect(stampOpacity(dx)).toEqual({ knew, again });
  });

  it.each([
    { key: ' ', flipped: false, action: 'flip' },
    { key: 'Enter', flipped: true, action: 'flip' },
    { key: 'ArrowRight', flipped: false, action: null },
    { key: 'ArrowRight', flipped: true, action: 'knew' },
    { key: 'ArrowLeft', flipped: true, action: 'again' },
    { key: 'a', flipped: true, action: null },
  ])('key $key (flipped $flipped) → $action', ({ key, flipped, action }) => {
    expect(keyAction(key, flipped)).toBe(action);
  });
});

describe('reading replies and marks', () => {
  const cards = [{ id: 1, question: 'q', answer: 'a' }];
  it.each([
    { name: 'a list', reply: cards, expected: cards },
    { name: 'flashcards', reply: { flashcards: cards, data: [] }, expected: cards },
    { name: 'data', reply: { data: cards }, expected: cards },
    { name: 'an empty body', reply: null, expected: [] },
    { name: 'an object without a list', reply: { message: 'ok' }, expected: [] },
  ])('the deck from $name', ({ reply, expected }) => {
    expect(cardsFrom(reply)).toEqual(expected);
  });

  it('keeps only true marks', () => {
    expect(marksFrom({ 1: true, 2: false, 3: 'yes' })).toEqual({ 1: true });
    expect(marksFrom([true])).toEqual({});
    expect(marksFrom(null)).toEqual({});
  });
});

describe('loading the deck', () => {
  const cards = [{ id: 1, question: 'q', answer: 'a' }];
  const MARKS = `${PROGRESS_FILE}.account.1`;
  const files = (content: Record<string, unknown>) => ({
    readJSON: vi.fn((name: string) => Promise.resolve(content[name] ?? null)),
    writeJSON: vi.fn(() => Promise.resolve(1)),
    marksFile: () => Promise.resolve(MARKS),
  });

  it("saves a fetched deck and reads the student's marks", async () => {
    const store = files({ [MARKS]: { 1: true }, [PROGRESS_FILE]: { 2: true } });
    const loaded = await loadDeck({ ...store, fetchDeck: () => Promise.resolve({ flashcards: cards }) });
    expect(loaded).toEqual({ deck: cards, mastered: { 1: true }, marksFile: MARKS, offline: false, failed: false });
    expect(store.writeJSON).toHaveBeenCalledWith(DECK_FILE, cards);
  });

  it('reads no marks, and keeps none, when whose they are cannot be known', async () => {
    const store = { ...files({ [MARKS]: { 1: true } }), marksFile: () => Promise.reject(new Error('storage failed')) };
    const loaded = await loadDeck({ ...store, fetchDeck: () => Promise.resolve(cards) });
    expect(loaded).toMatchObject({ deck: cards, mastered: {}, marksFile: null });
  });

  it.each([
    { name: 'a saved deck is used offline', saved: cards, expected: { deck: cards, offline: true, failed: false } },
    { name: 'an empty saved deck is a failure', saved: [], expected: { deck: [], offline: false, failed: true } },
    { name: 'no saved deck is a failure', saved: null, expected: { deck: [], offline: false, failed: true } },
  ])('when the backend fails, $name', async ({ saved, expected }) => {
    const store = files({ [DECK_FILE]: saved });
    const loaded = await loadDeck({ ...store, fetchDeck: () => Promise.reject(new TypeError('offline')) });
    expect(loaded).toMatchObject(expected);
    expect(store.writeJSON).not.toHaveBeenCalled();
  });

  it('a full store does not stop the load nor leave a rejection behind', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      const writeJSON = vi.fn(() => Promise.reject(new Error('quota exceeded')));
      const loaded = await loadDeck({ ...files({}), writeJSON, fetchDeck: () => Promise.resolve(cards) });
      expect(loaded.deck).toEqual(cards);
      saveQuietly({ writeJSON }, PROGRESS_FILE, { 1: true });
      saveQuietly(
        {
          writeJSON: () => {
            throw new TypeError('no JSON form');
          },
        },
        PROGRESS_FILE,
        {},
      );
      await new Promise((resolve) => setTimeout(resolve, 10));
      expect(writeJSON).toHaveBeenCalledTimes(2);
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });
});
