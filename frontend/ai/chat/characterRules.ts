// The voice screen's rules: the icons, the closing line, what a tap does and what a failed save
// puts back, and the deadline that keeps a stalled request from holding the screen.
import { DEFAULT_VOICE, type ValeCharacters, type VoiceCharacter } from '../../shell/ai/valeService';
import { isRecord } from '../../shell/json';
import type { IconName } from '../../shell/widgets/Icon';

export const CHARACTER_TITLE = 'How Vale talks to you';
export const CHARACTER_INTRO = 'Pick the voice you want. It changes how Vale speaks — never how carefully it checks what it tells you.';
export const SHORT_CLOSING = 'You can change this any time.';
export const VOICES_FAILED = "Could not load Vale's voices.";

/** A list or a save that has not answered by then counts as failed. */
export const CHARACTER_TIMEOUT_MS = 15_000;

const ICONS: Readonly<Record<string, IconName>> = {
  friendly: 'happy-outline',
  strict: 'alert-circle-outline',
  sarcastic: 'chatbubble-ellipses-outline',
  calm: 'leaf-outline',
  coach: 'fitness-outline',
};

export function voiceIcon(key: string): IconName {
  return Object.hasOwn(ICONS, key) ? (ICONS[key] as IconName) : 'sparkles';
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The backend's voices as cards: entries without a key are left out, missing texts are empty. */
export function voiceCards(characters: readonly unknown[]): VoiceCharacter[] {
  const cards: VoiceCharacter[] = [];
  const seen = new Set<string>();
  for (const entry of characters) {
    if (!isRecord(entry) || typeof entry.key !== 'string' || entry.key === '' || seen.has(entry.key)) continue;
    seen.add(entry.key);
    cards.push({ key: entry.key, name: text(entry.name), blurb: text(entry.blurb), sample: text(entry.sample) });
  }
  return cards;
}

export function closingLine(cards: readonly VoiceCharacter[], selected: string): string {
  const chosen = cards.find((card) => card.key === selected);
  return chosen ? `Vale will talk to you as ${chosen.name}. ${SHORT_CLOSING}` : SHORT_CLOSING;
}

/** The key whose look the mascot wears: the selected voice when it is listed, else the default. */
export function lookKey(cards: readonly VoiceCharacter[], selected: string): string {
  return cards.some((card) => card.key === selected) ? selected : DEFAULT_VOICE;
}

export const quotedSample = (sample: string) => `“${sample}”`;

/** Whether a tap on a card saves: not the selected card, and not while a save runs. */
export function tapSaves(key: string, selected: string, saving: boolean): boolean {
  return !saving && key !== selected;
}

/** The selection once a save has answered: a failed one puts the earlier key back, unless the selection moved on. */
export function selectionAfterSave(saved: boolean, current: string, tapped: string, before: string): string {
  return !saved && current === tapped ? before : current;
}

export const FAILED_LIST: ValeCharacters = { ok: false, characters: [], selected: DEFAULT_VOICE };

/** The promise's value, or `fallback` when it has not settled within `ms` (or rejects). */
export function within<T>(promise: Promise<T>, ms: number, fallback: T): Promise<T> {
  return new Promise<T>((resolve) => {
    const timer = setTimeout(() => {
      resolve(fallback);
    }, ms);
    promise.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      () => {
        clearTimeout(timer);
        resolve(fallback);
      },
    );
  });
}
