// The cameo's acts, lines and where it appears.

export type CameoAct = 'dance' | 'spin' | 'peek';

export interface Cameo {
  act: CameoAct;
  line: string;
  /** Left edge of the 200-wide window, for the bottom acts. */
  x: number;
  /** Top edge of the peek's window. */
  y: number;
}

export const CAMEO_ACTS: readonly CameoAct[] = ['dance', 'spin', 'peek'];

export const CAMEO_LINES: readonly string[] = [
  'Vibes check ✅',
  "You're doing great!",
  'Study break dance! 🕺',
  'Big brain energy ✨',
  "Let's gooo! 🔥",
  'One more question? 😄',
  'Small steps, big score.',
  'Future undergraduate 🎓',
  'Proud of you!',
  'Hydrate and dominate 💧',
];

export const TAP_LINES: readonly string[] = ['High five! ✋', 'Hehe! 😄', 'Back to work, champ!', 'You found me! 🎉'];

export const BOTTOM_WINDOW = { width: 200, height: 194 };
export const PEEK_WINDOW = { width: 300, height: 164 };

/** One entry of the list, by a uniform random number in [0, 1). */
export function pick<T>(list: readonly T[], random: () => number): T {
  const index = Math.min(list.length - 1, Math.max(0, Math.floor(random() * list.length)));
  return list[index] as T;
}

const fraction = (low: number, high: number, random: () => number) => low + (high - low) * random();

/** A new cameo for an overlay of the given size. */
export function pickCameo(width: number, height: number, random: () => number): Cameo {
  const act = pick(CAMEO_ACTS, random);
  const line = pick(CAMEO_LINES, random);
  if (act === 'peek') return { act, line, x: 0, y: Math.round(fraction(0.25, 0.55, random) * height) };
  return { act, line, x: Math.max(0, Math.round(fraction(0.04, 0.96, random) * (width - BOTTOM_WINDOW.width))), y: 0 };
}
