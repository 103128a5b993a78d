// The logo's entrance as a pure function of the time since it began, so every frame can be checked
// without a browser. Times are milliseconds; lengths are in the logo's own units (a 1,692 square).

export const LOGO_UNITS = 1692;
export const ENTERED_AT_MS = 2400;
export const TIMELINE_MS = 3000;

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));
const progress = (t: number, start: number, length: number) => clamp01((t - start) / length);
const lerp = (from: number, to: number, p: number) => from + (to - from) * p;

export const outQuad = (p: number) => 1 - (1 - p) * (1 - p);
export const inOutQuad = (p: number) => (p < 0.5 ? 2 * p * p : 1 - (-2 * p + 2) ** 2 / 2);
export const outCubic = (p: number) => 1 - (1 - p) ** 3;
export const inOutCubic = (p: number) => (p < 0.5 ? 4 * p * p * p : 1 - (-2 * p + 2) ** 3 / 2);
/** Eases out past the end and settles back; `overshoot` sets how far. */
export const outBack = (overshoot: number) => (p: number) => 1 + (overshoot + 1) * (p - 1) ** 3 + overshoot * (p - 1) ** 2;

export interface LetterFrame {
  /** The outline still hidden, as a share of its length (1 none drawn, 0 all drawn). */
  dash: number;
  fill: number;
  outlineOpacity: number;
}

export interface RiseFrame {
  opacity: number;
  /** How far below its place, in logo units. */
  drop: number;
}

export interface LogoFrame {
  discOpacity: number;
  discScale: number;
  /** The light band's left edge from the disc's left edge, in disc widths. */
  sweep: number;
  letters: [LetterFrame, LetterFrame];
  sparkles: [number, number, number];
  book: RiseFrame;
  utme: [RiseFrame, RiseFrame, RiseFrame, RiseFrame];
  finished: number;
}

function letter(t: number, outlineStart: number, fillStart: number): LetterFrame {
  const fill = outQuad(progress(t, fillStart, 260));
  return { dash: 1 - inOutCubic(progress(t, outlineStart, 560)), fill, outlineOpacity: 1 - 0.65 * fill };
}

function twinkle(t: number, start: number): number {
  if (t < start + 160) return outQuad(progress(t, start, 160));
  if (t < start + 270) return lerp(1, 0.45, inOutQuad(progress(t, start + 160, 110)));
  return lerp(0.45, 1, outQuad(progress(t, start + 270, 160)));
}

function rise(t: number, start: number, length: number, from: number, overshoot: number): RiseFrame {
  const p = progress(t, start, length);
  return { opacity: clamp01(p / 0.4), drop: from * LOGO_UNITS * (1 - outBack(overshoot)(p)) };
}

export function logoFrame(t: number): LogoFrame {
  const discScale = t < 700 ? lerp(0.5, 1.04, outCubic(progress(t, 0, 700))) : lerp(1.04, 1, inOutQuad(progress(t, 700, 300)));
  const utme = (i: number) => rise(t, 2200 + 85 * i, 360, 0.07, 1.4);
  return {
    discOpacity: outQuad(progress(t, 0, 380)),
    discScale,
    sweep: lerp(-0.5, 1.3, inOutQuad(progress(t, 350, 750))),
    letters: [letter(t, 1050, 1480), letter(t, 1450, 1880)],
    sparkles: [twinkle(t, 2000), twinkle(t, 2110), twinkle(t, 2220)],
    book: rise(t, 2020, 420, 0.05, 1.6),
    utme: [utme(0), utme(1), utme(2), utme(3)],
    finished: inOutQuad(progress(t, 2700, 300)),
  };
}

/** The entrance of two lines of text: the first at once, the second 140 ms later, 450 ms each. */
export function wordsInFrame(t: number, delay: number): { opacity: number; lift: number } {
  const p = outCubic(progress(t, delay, 450));
  return { opacity: p, lift: 12 * (1 - p) };
}
