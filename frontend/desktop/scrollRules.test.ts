// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  type BoxFacts,
  type Measurement,
  type ScrollBox,
  candidatePoints,
  disabledButtons,
  freeRun,
  isEmptyBox,
  measureFreeSpace,
  measurementKey,
  mergeMeasurement,
  needsMeasuring,
  placeButtons,
  sampleRows,
  scrollsHorizontally,
  scrollsVertically,
  showsScrollButtons,
  sidewaysScrollLeft,
  targetMinWidth,
  visibleSpan,
  wheelMayTurnSideways,
  clearOfPanels,
} from './scrollRules';

const box = (overrides: Partial<ScrollBox>): ScrollBox => ({
  scrollTop: 0,
  scrollLeft: 0,
  scrollHeight: 100,
  scrollWidth: 100,
  clientHeight: 100,
  clientWidth: 100,
  overflowX: 'visible',
  overflowY: 'visible',
  ...overrides,
});

describe('scrollable tests', () => {
  it.each([
    ['3 px taller, auto', { scrollHeight: 103, overflowY: 'auto' }, true],
    ['3 px taller, scroll', { scrollHeight: 103, overflowY: 'scroll' }, true],
    ['only 2 px taller', { scrollHeight: 102, overflowY: 'auto' }, false],
    ['taller but hidden', { scrollHeight: 500, overflowY: 'hidden' }, false],
    ['taller but visible', { scrollHeight: 500, overflowY: 'visible' }, false],
  ])('vertical: %s', (_name, overrides, expected) => {
    expect(scrollsVertically(box(overrides))).toBe(expected);
  });

  it.each([
    ['3 px wider, auto', { scrollWidth: 103, overflowX: 'auto' }, true],
    ['only 2 px wider', { scrollWidth: 102, overflowX: 'auto' }, false],
    ['wider but hidden', { scrollWidth: 500, overflowX: 'hidden' }, false],
    ['wider but also scrolls vertically', { scrollWidth: 500, overflowX: 'auto', scrollHeight: 500, overflowY: 'auto' }, false],
    ['wider, taller content clipped', { scrollWidth: 500, overflowX: 'scroll', scrollHeight: 500, overflowY: 'hidden' }, true],
  ])('horizontal: %s', (_name, overrides, expected) => {
    expect(scrollsHorizontally(box(overrides))).toBe(expected);
  });
});

describe('wheel to horizontal', () => {
  const wheel = { finePointer: true, shiftKey: false, ctrlKey: false, deltaX: 0, deltaY: 40 };

  it.each([
    ['plain vertical turn', {}, true],
    ['coarse pointer', { finePointer: false }, false],
    ['Shift held', { shiftKey: true }, false],
    ['Ctrl held', { ctrlKey: true }, false],
    ['more sideways than vertical', { deltaX: 50 }, false],
    ['equally sideways and vertical', { deltaX: -40 }, false],
  ])('%s', (_name, overrides, expected) => {
    expect(wheelMayTurnSideways({ ...wheel, ...overrides })).toBe(expected);
  });

  const strip = box({ scrollWidth: 500, clientWidth: 200, overflowX: 'auto' });
  it.each([
    ['down from the start', { scrollLeft: 0 }, 40, 40],
    ['down in the middle', { scrollLeft: 100 }, 40, 140],
    ['down, 1 px from the right end', { scrollLeft: 299 }, 40, null],
    ['down, 2 px from the right end', { scrollLeft: 298 }, 40, 338],
    ['up in the middle', { scrollLeft: 100 }, -40, 60],
    ['up at the start', { scrollLeft: 0 }, -40, null],
  ])('%s', (_name, position, deltaY, expected) => {
    expect(sidewaysScrollLeft({ ...strip, ...position }, deltaY)).toBe(expected);
  });
});

describe('finding the target', () => {
  it.each([
    [1024, 430.08],
    [1280, 537.6],
    [1400, 560],
  ])('minimum width in a %d px window is %d', (width, expected) => {
    expect(targetMinWidth(width)).toBeCloseTo(expected);
  });

  it('tries the last pointer position first, then the window middle at fixed shares', () => {
    const fallbacks = [
      { x: 600, y: 400 },
      { x: 500, y: 400 },
      { x: 720, y: 400 },
      { x: 400, y: 400 },
    ];
    expect(candidatePoints(null, 1000, 800)).toEqual(fallbacks);
    expect(candidatePoints({ x: 12, y: 34 }, 1000, 800)).toEqual([{ x: 12, y: 34 }, ...fallbacks]);
  });
});

describe('showing and disabling the buttons', () => {
  const list = box({ scrollHeight: 1000, clientHeight: 500, overflowY: 'auto' });

  it.each([
    ['long list, fine pointer, 1024 px', true, 1024, list, true],
    ['window 1023 px wide', true, 1023, list, false],
    ['coarse pointer', false, 1280, list, false],
    ['no target', true, 1280, null, false],
    ['can scroll exactly 40 px', true, 1280, box({ scrollHeight: 540, clientHeight: 500 }), true],
    ['can scroll only 39 px', true, 1280, box({ scrollHeight: 539, clientHeight: 500 }), false],
  ])('%s', (_name, fine, width, target, expected) => {
    expect(showsScrollButtons(fine, width, target)).toBe(expected);
  });

  it.each([
    ['at the top', 0, { up: true, down: false }],
    ['4 px down', 4, { up: true, down: false }],
    ['5 px down', 5, { up: false, down: false }],
    ['5 px above the bottom', 495, { up: false, down: false }],
    ['4 px above the bottom', 496, { up: false, down: true }],
    ['at the bottom', 500, { up: false, down: true }],
  ])('%s', (_name, scrollTop, expected) => {
    expect(disabledButtons({ ...list, scrollTop })).toEqual(expected);
  });
});

describe('placement', () => {
  // A target whose right edge is at 900 with a 11 px scroll bar, visible from 100 to 700.
  const base = { right: 900, scrollbar: 11, span: { top: 100, bottom: 700 }, windowWidth: 1280 };

  it.each([
    // outside: size = outside - 4 kept in 28..36, left = right + half the rest kept in 2..12
    ['outside wide enough', { inside: 0, outside: 44 }, 36, 904],
    ['outside at the limit', { inside: 72, outside: 96 }, 36, 912],
    ['outside 32, wider than inside', { inside: 20, outside: 32 }, 28, 902],
    ['outside 38, wider than inside', { inside: 30, outside: 38 }, 34, 902],
    // inside: size = inside - 4 kept in 28..36, left = right - bar - size - half the rest kept in 2..8
    ['outside 32, not wider than inside', { inside: 32, outside: 32 }, 28, 859],
    ['outside 43, inside wider', { inside: 72, outside: 43 }, 36, 845],
    ['outside too narrow', { inside: 40, outside: 30 }, 36, 851],
    ['no free space anywhere', { inside: 0, outside: 0 }, 28, 859],
  ])('%s', (_name, free, size, left) => {
    expect(placeButtons({ ...base, free })).toEqual({ size, left, centerY: 400 });
  });

  it.each([
    ['past the window right edge', { right: 1270 }, { inside: 0, outside: 96 }, 1280 - 36 - 4],
    ['past the window left edge', { right: 20, scrollbar: 0 }, { inside: 0, outside: 0 }, 4],
  ])('keeps the group inside the window: %s', (_name, geometry, free, left) => {
    expect(placeButtons({ ...base, ...geometry, free }).left).toBe(left);
  });

  it('centres the group on the visible part of the target', () => {
    const rect = { left: 0, top: -200, right: 900, width: 900, height: 1200 };
    const span = visibleSpan(rect, 800);
    expect(span).toEqual({ top: 0, bottom: 800 });
    expect(placeButtons({ ...base, span, free: { inside: 0, outside: 44 } }).centerY).toBe(400);
  });
});

describe('keeping off floating panels', () => {
  // Buttons 36 high with an 8 gap: 80 in all, centred at 410 (370 to 450), at x 1200 to 1236.
  const placement = { left: 1200, centerY: 410, size: 36 };
  const span = { top: 100, bottom: 820 };
  // The calculator as it floats: 240 wide at the right, from 380 to 700.
  const calculator = { left: 1020, right: 1260, top: 380, bottom: 700 };
  it.each<[string, readonly { left: number; right: number; top: number; bottom: number }[], number | null]>([
    ['no panel leaves them where they are', [], 410],
    ['a panel elsewhere leaves them where they are', [{ left: 100, right: 340, top: 380, bottom: 700 }], 410],
    ['the calculator under them moves them just above it', [calculator], 380 - 8 - 40],
    ['a panel reaching the top of the span moves them below it', [{ ...calculator, top: 100, bottom: 500 }], 500 + 8 + 40],
    ['a panel filling the span hides them', [{ ...calculator, top: 90, bottom: 830 }], null],
  ])('%s', (_case, panels, centerY) => {
    expect(clearOfPanels(placement, span, panels)?.centerY ?? null).toBe(centerY);
  });
});

describe('measuring free space', () => {
  it('samples rows every 40 px from 6 px inside the top to 6 px inside the bottom', () => {
    expect(sampleRows({ top: 100, bottom: 200 })).toEqual([106, 146, 186, 194]);
    expect(sampleRows({ top: 0, bottom: 92 })).toEqual([6, 46, 86]);
  });

  it('counts free width in 3 px steps until the first covered point or the limit', () => {
    expect(freeRun(72, () => true)).toBe(72);
    expect(freeRun(96, (offset) => offset < 20)).toBe(18);
    expect(freeRun(10, () => true)).toBe(9);
    expect(freeRun(72, () => false)).toBe(0);
  });

  const geometry = { span: { top: 100, bottom: 300 }, right: 1000, scrollbar: 10, windowWidth: 1280, windowHeight: 800 };

  it('takes the least free width over all rows on each side', () => {
    // Content reaches 30 px into the inside strip on one row and a badge sits 50 px outside on another.
    const free = measureFreeSpace(geometry, (x, y) => {
      if (y === 146 && x <= 990 - 30) return false;
      if (y === 226 && x >= 1050) return false;
      return true;
    });
    expect(free).toEqual({ inside: 27, outside: 48 });
  });

  it('probes a row no further than the least width of the rows before it', () => {
    // The first row is covered 12 px from the edge on both sides; the five rows after it need three probes a side.
    let probes = 0;
    const free = measureFreeSpace(geometry, (x, y) => {
      probes += 1;
      return !(y === 106 && (x <= 990 - 12 || x >= 1000 + 12));
    });
    expect(free).toEqual({ inside: 9, outside: 9 });
    expect(probes).toBe(2 * 4 + 5 * 2 * 3);
  });

  it('never counts points outside the window as free', () => {
    expect(measureFreeSpace({ ...geometry, right: 1240 }, () => true).outside).toBe(39);
    expect(measureFreeSpace({ ...geometry, right: 1280 }, () => true).outside).toBe(0);
    expect(measureFreeSpace({ ...geometry, right: 40, scrollbar: 0 }, () => true).inside).toBe(39);
  });

  const record: Measurement = { key: 'a', inside: 30, outside: 60 };
  it.each([
    ['no record yet', undefined, 'a', 1000, null, false, true],
    ['same key, 2.4 s later', record, 'a', 3400, 1000, false, false],
    ['same key, 2.5 s later', record, 'a', 3500, 1000, false, true],
    ['key changed', record, 'b', 1001, 1000, false, true],
    ['forced after scrolling stopped', record, 'a', 1001, 1000, true, true],
  ])('measures again: %s', (_name, previous, key, now, lastAt, forced, expected) => {
    expect(needsMeasuring(previous, key, now, lastAt, forced)).toBe(expected);
  });

  it('keeps the smaller width on each side while the key is unchanged', () => {
    expect(mergeMeasurement(record, { key: 'a', inside: 40, outside: 45 })).toEqual({ key: 'a', inside: 30, outside: 45 });
    expect(mergeMeasurement(record, { key: 'b', inside: 40, outside: 90 })).toEqual({ key: 'b', inside: 40, outside: 90 });
    expect(mergeMeasurement(undefined, record)).toEqual(record);
  });

  it('keys a measurement by rounded geometry and window size', () => {
    const key = measurementKey({ left: 10.4, top: 0.6, right: 910.4, width: 900, height: 500.5 }, 1280, 820);
    expect(key).toBe('10,1,900,501,1280,820');
    expect(measurementKey({ left: 10, top: 1, right: 910, width: 900, height: 501 }, 1280, 820)).toBe(key);
    expect(measurementKey({ left: 10, top: 1, right: 910, width: 900, height: 501 }, 1281, 820)).not.toBe(key);
  });
});

describe('plain empty boxes', () => {
  const empty: BoxFacts = {
    kind: 'div',
    role: null,
    cursor: 'auto',
    backgroundColor: 'rgba(0, 0, 0, 0)',
    backgroundImage: 'none',
    boxShadow: 'none',
    borders: [{ width: '0px', style: 'none', color: 'rgb(0, 0, 0)' }],
    hasOwnText: false,
  };
  const border = (width: string, style: string, color: string) => ({ borders: [{ width, style, color }] });

  it.each<[string, Partial<BoxFacts>, boolean]>([
    ['an empty div', {}, true],
    ['background "transparent"', { backgroundColor: 'transparent' }, true],
    ['background with zero alpha, space syntax', { backgroundColor: 'rgb(255 255 255 / 0)' }, true],
    ['a coloured background', { backgroundColor: 'rgb(255, 255, 255)' }, false],
    ['a half transparent background', { backgroundColor: 'rgba(0, 0, 0, 0.5)' }, false],
    ['a background image', { backgroundImage: 'url("a.png")' }, false],
    ['a shadow', { boxShadow: 'rgba(0, 0, 0, 0.2) 0px 1px 2px 0px' }, false],
    ['a pointer cursor', { cursor: 'pointer' }, false],
    ['a button role', { role: 'button' }, false],
    ['its own text', { hasOwnText: true }, false],
    ['a visible border', border('1px', 'solid', 'rgb(0, 0, 0)'), false],
    ['a border of style none', border('1px', 'none', 'rgb(0, 0, 0)'), true],
    ['a transparent border', border('2px', 'solid', 'rgba(0, 0, 0, 0)'), true],
    ['an image', { kind: 'img' }, false],
    ['a drawing', { kind: 'svg' }, false],
    ['a link', { kind: 'a' }, false],
    ['an embedded frame', { kind: 'iframe' }, false],
    ['maths', { kind: 'math' }, false],
  ])('%s', (_name, overrides, expected) => {
    expect(isEmptyBox({ ...empty, ...overrides })).toBe(expected);
  });
});
