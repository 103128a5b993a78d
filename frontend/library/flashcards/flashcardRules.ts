import { isRecord } from '../../shell/json';
import { shuffled } from '../../offline/offlineQuizRules';

export type Random = () => number;
export type Rating = 'knew' | 'again';

/** A card as the backend sends it; question and answer are rich question text. */
export interface Flashcard {
  id?: unknown;
  question?: unknown;
  answer?: unknown;
}

/** Card ids (as text) the student has marked mastered. */
export type MasteredMarks = Readonly<Record<string, true>>;

export interface Run {
  /** Ids still to go, the current card first; an id sent back may appear once more later. */
  queue: readonly string[];
  knewFirstTime: number;
  again: ReadonlySet<string>;
  total: number;
}

/** The deck as the backend last gave it: the same for everyone on the computer. */
export const DECK_FILE = 'flashcards/deck.json';
/** The mastered marks: each student keeps their own copy of this file (`offlineStore.ownedName`). */
export const PROGRESS_FILE = 'flashcards/progress.json';
/** Cards a sent-back card waits before it comes round again. */
const AGAIN_GAP = 3;
/** How far a released card must travel sideways to count as rated. */
export const RATE_DISTANCE = 110;
/** How far a drag must go sideways before it takes the card. */
const DRAG_START = 8;
/** Where the swipe stamps start and finish fading in. */
const STAMP_FROM = 20;

/** The list a reply holds: the reply itself, else its `flashcards`, else its `data`; anything else is empty. */
export function cardsFrom(reply: unknown): Flashcard[] {
  const list = isRecord(reply) ? (Array.isArray(reply.flashcards) ? reply.flashcards : reply.data) : reply;
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

/** A card's id as text, or '' when it has none that can be named. */
export function cardId(card: Flashcard): string {
  return typeof card.id === 'string' || typeof card.id === 'number' ? String(card.id) : '';
}

/** Every usable id of the deck, in deck order. */
export function deckIds(deck: readonly Flashcard[]): string[] {
  return deck.map(cardId).filter((id) => id !== '');
}

/** The stored marks; anything that is not an object of `true` values counts as no marks. */
export function marksFrom(stored: unknown): MasteredMarks {
  if (!isRecord(stored)) return {};
  return Object.fromEntries(Object.entries(stored).filter(([, value]) => value === true).map(([id]) => [id, true as const]));
}

/**
 * A fresh run. Over the whole deck the unmastered cards come first, then the mastered ones, each
 * group shuffled; over a given list, that list shuffled whatever the marks.
 */
export function startRun(deck: readonly Flashcard[], mastered: MasteredMarks, random: Random, only?: readonly string[]): Run {
  let queue: string[];
  if (only) {
    queue = shuffled(
      only.filter((id) => id !== ''),
      random,
    );
  } else {
    const ids = deckIds(deck);
    queue = [...shuffled(ids.filter((id) => !mastered[id]), random), ...shuffled(ids.filter((id) => mastered[id]), random)];
  }
  return { queue, knewFirstTime: 0, again: new Set(), total: queue.length };
}

/** The queue after the current card is rated; a card sent back returns after three cards, or last. */
export function nextQueue(queue: readonly string[], rating: Rating): string[] {
  const [current, ...rest] = queue;
  if (current === undefined) return [];
  if (rating === 'knew') return rest;
  const at = Math.min(AGAIN_GAP, rest.length);
  return [...rest.slice(0, at), current, ...rest.slice(at)];
}

/** The run after the current card is rated. */
export function rateRun(run: Run, rating: Rating): Run {
  const current = run.queue[0];
  if (current === undefined) return run;
  const queue = nextQueue(run.queue, rating);
  if (rating === 'again') return { ...run, queue, again: new Set([...run.again, current]) };
  return { ...run, queue, knewFirstTime: run.knewFirstTime + (run.again.has(current) ? 0 : 1) };
}

export interface Counts {
  deckSize: number;
  mastered: number;
  known: number;
  toGo: number;
  learning: number;
  /** Known out of the run's total, in whole per cent. */
  progress: number;
  /** Mastered out of the deck, in whole per cent. */
  masteredPercent: number;
}

const percent = (part: number, whole: number) => (whole > 0 ? Math.round((part / whole) * 100) : 0);

export function countsOf(run: Run, deck: readonly Flashcard[], mastered: MasteredMarks): Counts {
  const ids = new Set(deckIds(deck));
  const masteredCount = [...ids].filter((id) => mastered[id]).length;
  const toGo = new Set(run.queue).size;
  const known = run.total - toGo;
  return {
    deckSize: deck.length,
    mastered: masteredCount,
    known,
    toGo,
    learning: run.again.size,
    progress: percent(known, run.total),
    masteredPercent: percent(masteredCount, deck.length),
  };
}

export function headerSubtitle(offline: boolean, counts: Counts): string {
  return offline ? 'Offline: your saved deck' : `${String(counts.mastered)} of ${String(counts.deckSize)} mastered`;
}

/** The summary line of a finished run. */
export function endLine(knewFirstTime: number, total: number, learning: number): string {
  const start = `You knew ${String(knewFirstTime)} of ${String(total)} on the first try`;
  if (learning === 0) return `${start}. Every single one!`;
  return `${start}, and went over ${String(learning)} until you had ${learning === 1 ? 'it' : 'them'}.`;
}

/** Whether a drag moved so far sideways, and more sideways than up or down, that it takes the card. */
export function dragTakesOver(dx: number, dy: number): boolean {
  return Math.abs(dx) > DRAG_START && Math.abs(dx) > Math.abs(dy);
}

/** The rating a released swipe gives, or null when the card springs back. */
export function swipeRating(dx: number): Rating | null {
  if (dx > RATE_DISTANCE) return 'knew';
  if (dx < -RATE_DISTANCE) return 'again';
  return null;
}

/** The tilt of a dragged card in degrees: up to 12 at half the window's width. */
export function dragTilt(dx: number, windowWidth: number): number {
  const half = Math.max(1, windowWidth / 2);
  return Math.max(-12, Math.min(12, (dx / half) * 12));
}

/** How visible the "KNEW IT" (right) and "AGAIN" (left) stamps are while dragging, 0 to 1. */
export function stampOpacity(dx: number): { knew: number; again: number } {
  const fade = (distance: number) => Math.max(0, Math.min(1, (distance - STAMP_FROM) / (RATE_DISTANCE - STAMP_FROM)));
  return { knew: fade(dx), again: fade(-dx) };
}

/** The key's meaning on the card: a flip, a rating once the answer shows, or nothing. */
export function keyAction(key: string, flipped: boolean): Rating | 'flip' | null {
  if (key === ' ' || key === 'Enter') return 'flip';
  if (!flipped) return null;
  if (key === 'ArrowRight') return 'knew';
  if (key === 'ArrowLeft') return 'again';
  return null;
}

export interface CardSize {
  width: number;
  height: number;
}

export function cardSize(windowWidth: number, windowHeight: number): CardSize {
  const width = Math.min(windowWidth - 40, 520);
  return { width, height: Math.min(Math.max(320, windowHeight / 2), 1.25 * width) };
}

export interface DeckSources {
  fetchDeck: () => Promise<unknown>;
  readJSON: (name: string) => Promise<unknown>;
  writeJSON: (name: string, value: unknown) => Promise<unknown>;
  /** The file of the signed-in student's marks: each student masters the deck for themselves. */
  marksFile: () => Promise<string>;
}

export interface LoadedDeck {
  deck: Flashcard[];
  mastered: MasteredMarks;
  /** Where the marks were read, and where new ones go; null when it could not be known. */
  marksFile: string | null;
  offline: boolean;
  /** Neither the backend nor the device had a deck. */
  failed: boolean;
}

/** Ignores a write that fails (a full store, say): the saved copy is a convenience. */
function quietly(write: () => Promise<unknown>): void {
  try {
    write().catch(() => undefined);
  } catch {
    // A synchronous failure is as harmless.
  }
}

export function saveQuietly(sources: Pick<DeckSources, 'writeJSON'>, name: string, value: unknown): void {
  quietly(() => sources.writeJSON(name, value));
}

/** The marks and the deck: the backend's, saved for next time, else the one saved on the device. */
export async function loadDeck(sources: DeckSources): Promise<LoadedDeck> {
  const marksFile = await sources.marksFile().catch(() => null);
  const mastered = marksFile === null ? {} : marksFrom(await sources.readJSON(marksFile).catch(() => null));
  try {
    const deck = cardsFrom(await sources.fetchDeck());
    saveQuietly(sources, DECK_FILE, deck);
    return { deck, mastered, marksFile, offline: false, failed: false };
  } catch {
    const saved = cardsFrom(await sources.readJSON(DECK_FILE).catch(() => null));
    if (saved.length > 0) return { deck: saved, mastered, marksFile, offline: true, failed: false };
    return { deck: [], mastered, marksFile, offline: false, failed: true };
  }
}
