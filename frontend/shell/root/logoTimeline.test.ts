// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { inOutCubic, inOutQuad, LOGO_UNITS, logoFrame, outBack, outCubic, outQuad, wordsInFrame } from './logoTimeline';

describe('easings', () => {
  it.each([
    ['outQuad', outQuad],
    ['inOutQuad', inOutQuad],
    ['outCubic', outCubic],
    ['inOutCubic', inOutCubic],
    ['outBack', outBack(1.6)],
  ])('%s starts at 0 and ends at 1', (_name, ease) => {
    expect(ease(0)).toBeCloseTo(0);
    expect(ease(1)).toBeCloseTo(1);
  });

  it('outBack passes the end before settling', () => {
    expect(Math.max(...[0.6, 0.7, 0.8, 0.9].map(outBack(1.6)))).toBeGreaterThan(1);
  });
});

describe('logoFrame', () => {
  it('starts with nothing shown', () => {
    const frame = logoFrame(0);
    expect(frame).toMatchObject({ discOpacity: 0, discScale: 0.5, sweep: -0.5, finished: 0, sparkles: [0, 0, 0] });
    expect(frame.letters[0]).toEqual({ dash: 1, fill: 0, outlineOpacity: 1 });
    expect(frame.book.opacity).toBe(0);
    expect(frame.utme[0].drop).toBeCloseTo(0.07 * LOGO_UNITS);
  });

  it.each([
    ['the disc is fully opaque', 380, (f: ReturnType<typeof logoFrame>) => f.discOpacity, 1],
    ['the disc overshoots to 1.04', 700, (f: ReturnType<typeof logoFrame>) => f.discScale, 1.04],
    ['the disc settles at 1', 1000, (f: ReturnType<typeof logoFrame>) => f.discScale, 1],
    ['the sweep has crossed', 1100, (f: ReturnType<typeof logoFrame>) => f.sweep, 1.3],
    ['the first letter has not begun', 1050, (f: ReturnType<typeof logoFrame>) => f.letters[0].dash, 1],
    ['the first outline is drawn', 1610, (f: ReturnType<typeof logoFrame>) => f.letters[0].dash, 0],
    ['the first letter is filled', 1740, (f: ReturnType<typeof logoFrame>) => f.letters[0].fill, 1],
    ['the filled outline fades to 0.35', 1740, (f: ReturnType<typeof logoFrame>) => f.letters[0].outlineOpacity, 0.35],
    ['the second letter is still unfilled', 1880, (f: ReturnType<typeof logoFrame>) => f.letters[1].fill, 0],
    ['the first sparkle is lit', 2160, (f: ReturnType<typeof logoFrame>) => f.sparkles[0], 1],
    ['the first sparkle dips to 0.45', 2270, (f: ReturnType<typeof logoFrame>) => f.sparkles[0], 0.45],
    ['the first sparkle is back', 2430, (f: ReturnType<typeof logoFrame>) => f.sparkles[0], 1],
    ['the third sparkle has not begun', 2220, (f: ReturnType<typeof logoFrame>) => f.sparkles[2], 0],
    ['the book is opaque at 40 %', 2188, (f: ReturnType<typeof logoFrame>) => f.book.opacity, 1],
    ['the last letter E waits for 2,455', 2455, (f: ReturnType<typeof logoFrame>) => f.utme[3].opacity, 0],
    ['the finished picture is over everything', 3000, (f: ReturnType<typeof logoFrame>) => f.finished, 1],
  ])('at %s (%i ms)', (_name, t, read, expected) => {
    expect(read(logoFrame(t))).toBeCloseTo(expected, 5);
  });

  it('ends with every part in place', () => {
    const frame = logoFrame(3000);
    expect(frame.book).toEqual({ opacity: 1, drop: 0 });
    expect(frame.utme.map((part) => part.drop)).toEqual([0, 0, 0, 0]);
    expect(frame.letters[1]).toMatchObject({ dash: 0, fill: 1 });
  });
});

it.each([
  [0, 0, 0, 12],
  [450, 0, 1, 0],
  [140, 140, 0, 12],
  [590, 140, 1, 0],
])('wordsInFrame at %i ms with delay %i', (t, delay, opacity, lift) => {
  const frame = wordsInFrame(t, delay);
  expect(frame.opacity).toBeCloseTo(opacity);
  expect(frame.lift).toBeCloseTo(lift);
});
