// The arithmetic behind the desktop scrolling aids, kept free of the DOM.

/** What the aids read from an element's scroll state and computed style. */
export interface ScrollBox {
  scrollTop: number;
  scrollLeft: number;
  scrollHeight: number;
  scrollWidth: number;
  clientHeight: number;
  clientWidth: number;
  overflowX: string;
  overflowY: string;
}

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  left: number;
  top: number;
  right: number;
  width: number;
  height: number;
}

/** The part of an element between its top and bottom that lies inside the window. */
export interface Span {
  top: number;
  bottom: number;
}

export interface FreeSpace {
  /** Free width left of the target's scroll bar. */
  inside: number;
  /** Free width right of the target's edge. */
  outside: number;
}

export interface Measurement extends FreeSpace {
  key: string;
}

export interface Placement {
  left: number;
  centerY: number;
  size: number;
}

// Content has to overflow by more than this before an element counts as scrolling.
const OVERFLOW_SLACK = 2;
const SCROLLING_OVERFLOW = new Set(['auto', 'scroll']);

export const MIN_WINDOW_WIDTH = 1024;
export const MIN_SCROLL_RANGE = 40;
const END_SLACK = 4;

const MEASURE_EVERY_MS = 2500;
const ROW_INSET = 6;
const ROW_STEP = 40;
const COLUMN_STEP = 3;
const INSIDE_LIMIT = 72;
const OUTSIDE_LIMIT = 96;

const clamp = (value: number, low: number, high: number): number => Math.min(Math.max(value, low), high);

export function scrollsVertically(box: ScrollBox): boolean {
  return box.scrollHeight - box.clientHeight > OVERFLOW_SLACK && SCROLLING_OVERFLOW.has(box.overflowY);
}

export function scrollsHorizontally(box: ScrollBox): boolean {
  return (
    box.scrollWidth - box.clientWidth > OVERFLOW_SLACK &&
    SCROLLING_OVERFLOW.has(box.overflowX) &&
    !scrollsVertically(box)
  );
}

export interface WheelInput {
  finePointer: boolean;
  shiftKey: boolean;
  ctrlKey: boolean;
  deltaX: number;
  deltaY: number;
}

/** Whether a wheel turn may be turned into sideways scrolling at all. */
export function wheelMayTurnSideways(input: WheelInput): boolean {
  return input.finePointer && !input.shiftKey && !input.ctrlKey && Math.abs(input.deltaY) > Math.abs(input.deltaX);
}

/** The strip's next horizontal position, or null when it is already at its end in the wheel's direction. */
export function sidewaysScrollLeft(box: ScrollBox, deltaY: number): number | null {
  if (deltaY > 0 && box.scrollLeft + box.clientWidth >= box.scrollWidth - 1) return null;
  if (deltaY < 0 && box.scrollLeft <= 0) return null;
  if (deltaY === 0) return null;
  return box.scrollLeft + deltaY;
}

/** The narrowest element that still counts as the main scrolling area. */
export function targetMinWidth(windowWidth: number): number {
  return Math.min(560, 0.42 * windowWidth);
}

/** Where to look for the main scrolling area, best guess first. */
export function candidatePoints(lastPointer: Point | null, windowWidth: number, windowHeight: number): Point[] {
  const y = windowHeight / 2;
  const fallbacks = [0.6, 0.5, 0.72, 0.4].map((share) => ({ x: windowWidth * share, y }));
  return lastPointer ? [lastPointer, ...fallbacks] : fallbacks;
}

export function showsScrollButtons(finePointer: boolean, windowWidth: number, target: ScrollBox | null): boolean {
  return (
    finePointer &&
    windowWidth >= MIN_WINDOW_WIDTH &&
    target !== null &&
    target.scrollHeight - target.clientHeight >= MIN_SCROLL_RANGE
  );
}

export function disabledButtons(box: ScrollBox): { up: boolean; down: boolean } {
  return {
    up: box.scrollTop <= END_SLACK,
    down: box.scrollHeight - box.clientHeight - box.scrollTop <= END_SLACK,
  };
}

export function visibleSpan(rect: Rect, windowHeight: number): Span {
  return { top: Math.max(rect.top, 0), bottom: Math.min(rect.top + rect.height, windowHeight) };
}

/** How far one press of a scroll button moves the target. */
export function pressDistance(span: Span): number {
  return Math.round(0.8 * Math.max(0, span.bottom - span.top));
}

export function measurementKey(rect: Rect, windowWidth: number, windowHeight: number): string {
  return [rect.left, rect.top, rect.width, rect.height, windowWidth, windowHeight].map(Math.round).join(',');
}

export function needsMeasuring(
  record: Measurement | undefined,
  key: string,
  now: number,
  lastMeasuredAt: number | null,
  forced: boolean,
): boolean {
  return (
    forced ||
    record === undefined ||
    record.key !== key ||
    lastMeasuredAt === null ||
    now - lastMeasuredAt >= MEASURE_EVERY_MS
  );
}

/**
 * With unchanged geometry the smaller free width wins on each side, so content
 * that passes by while scrolling never lets the buttons grow over it.
 */
export function mergeMeasurement(previous: Measurement | undefined, next: Measurement): Measurement {
  if (previous?.key !== next.key) return next;
  return {
    key: next.key,
    inside: Math.min(previous.inside, next.inside),
    outside: Math.min(previous.outside, next.outside),
  };
}

/** Rows to sample: every 40 pixels inside the visible part, and its bottom. */
export function sampleRows(span: Span): number[] {
  const first = span.top + ROW_INSET;
  const last = span.bottom - ROW_INSET;
  if (last < first) return [(span.top + span.bottom) / 2];
  const rows: number[] = [];
  for (let y = first; y < last; y += ROW_STEP) rows.push(y);
  rows.push(last);
  return rows;
}

/** Runs a probe sequence to its end, answering each step at once. */
function answerAll<T, R>(steps: Generator<T, R, boolean>, answer: (step: T) => boolean): R {
  let step = steps.next(true);
  while (!step.done) step = steps.next(answer(step.value));
  return step.value;
}

/** Yields what to probe at each 3-pixel step from an edge, up to the limit, while the answers say free. */
function* runProbes<T>(limit: number, at: (offset: number) => T | null): Generator<T, number, boolean> {
  let width = 0;
  for (let offset = COLUMN_STEP; offset <= limit; offset += COLUMN_STEP) {
    const probe = at(offset);
    if (probe === null || !(yield probe)) break;
    width = offset;
  }
  return width;
}

/** Free width from an edge: the run of free points in 3-pixel steps, up to the limit. */
export function freeRun(limit: number, isFreeAt: (offset: number) => boolean): number {
  return answerAll(runProbes(limit, (offset) => offset), isFreeAt);
}

export interface MeasureInput {
  span: Span;
  /** The target's right edge. */
  right: number;
  scrollbar: number;
  windowWidth: number;
  windowHeight: number;
}

/**
 * The least free width on each side of the target's right edge over all sampled rows, a probe at
 * a time: each point yielded is answered by whether it is free, so that a caller may spread the
 * probing over several tasks. A row probes no further than the least width of the rows before it,
 * which could not lower that width; points outside the window are not free and not probed.
 */
export function* freeSpaceProbes(input: MeasureInput): Generator<Point, FreeSpace, boolean> {
  const { span, right, scrollbar, windowWidth, windowHeight } = input;
  const inWindow = (x: number, y: number): Point | null => (x >= 0 && x < windowWidth && y >= 0 && y < windowHeight ? { x, y } : null);
  const innerEdge = right - scrollbar;
  let inside = INSIDE_LIMIT;
  let outside = Math.max(0, Math.min(OUTSIDE_LIMIT, windowWidth - right));
  for (const y of sampleRows(span)) {
    inside = yield* runProbes(inside, (offset) => inWindow(innerEdge - offset, y));
    outside = yield* runProbes(outside, (offset) => inWindow(right + offset, y));
  }
  return { inside, outside };
}

/** The least free width on each side of the target's right edge over all sampled rows. */
export function measureFreeSpace(input: MeasureInput, isFree: (x: number, y: number) => boolean): FreeSpace {
  return answerAll(freeSpaceProbes(input), (point) => isFree(point.x, point.y));
}

export interface PlacementInput {
  right: number;
  scrollbar: number;
  span: Span;
  windowWidth: number;
  free: FreeSpace;
}

/** Just outside the target's right edge when there is room, else just inside, left of its scroll bar. */
export function placeButtons(input: PlacementInput): Placement {
  const { right, scrollbar, span, windowWidth, free } = input;
  const outside = free.outside >= 44 || (free.outside > free.inside && free.outside >= 32);
  let size: number;
  let left: number;
  if (outside) {
    size = Math.round(clamp(free.outside - 4, 28, 36));
    left = right + clamp((free.outside - size) / 2, 2, 12);
  } else {
    size = Math.round(clamp(free.inside - 4, 28, 36));
    left = right - scrollbar - size - clamp((free.inside - size) / 2, 2, 8);
  }
  return {
    left: clamp(left, 4, windowWidth - size - 4),
    centerY: (span.top + span.bottom) / 2,
    size,
  };
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The buttons' gap, as the stylesheet sets it. */
export const BUTTON_GAP = 8;
const PANEL_MARGIN = 8;

const overlaps = (a: Box, b: Box): boolean => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/**
 * Moves the two stacked buttons off any floating panel (the calculator) that they would cover:
 * above it when there is room in the scrolling span, else below it, else null (not shown).
 */
export function clearOfPanels(placement: Placement, span: Span, panels: readonly Box[]): Placement | null {
  const height = placement.size * 2 + BUTTON_GAP;
  const boxAt = (centerY: number): Box => ({ left: placement.left, right: placement.left + placement.size, top: centerY - height / 2, bottom: centerY + height / 2 });
  const clear = (centerY: number) => panels.every((panel) => !overlaps(boxAt(centerY), panel));
  if (clear(placement.centerY)) return placement;
  const inSpan = (centerY: number) => centerY - height / 2 >= span.top && centerY + height / 2 <= span.bottom;
  const candidates = panels.flatMap((panel) => [panel.top - PANEL_MARGIN - height / 2, panel.bottom + PANEL_MARGIN + height / 2]);
  const best = candidates
    .filter((centerY) => inSpan(centerY) && clear(centerY))
    .sort((a, b) => Math.abs(a - placement.centerY) - Math.abs(b - placement.centerY))[0];
  return best === undefined ? null : { ...placement, centerY: best };
}

/** The style facts that decide whether an element is a plain empty box. */
export interface BoxFacts {
  /** Local name, lower case; drawings and maths count by their namespace. */
  kind: string;
  role: string | null;
  cursor: string;
  backgroundColor: string;
  backgroundImage: string;
  boxShadow: string;
  borders: readonly { width: string; style: string; color: string }[];
  hasOwnText: boolean;
}

const CONTENT_KINDS = new Set([
  'img', 'svg', 'canvas', 'video', 'input', 'textarea', 'button', 'select', 'a', 'math', 'iframe', 'embed', 'object',
]);

export function isTransparent(color: string): boolean {
  const value = color.trim().toLowerCase();
  if (value === '' || value === 'transparent') return true;
  const channels = /^rgba?\((.*)\)$/.exec(value)?.[1]?.split(/[\s,/]+/).filter(Boolean);
  if (channels?.length !== 4) return false;
  return Number.parseFloat(channels[3] ?? '1') === 0;
}

export function isEmptyBox(facts: BoxFacts): boolean {
  return (
    !CONTENT_KINDS.has(facts.kind) &&
    isTransparent(facts.backgroundColor) &&
    (facts.backgroundImage === '' || facts.backgroundImage === 'none') &&
    (facts.boxShadow === '' || facts.boxShadow === 'none') &&
    facts.cursor !== 'pointer' &&
    facts.role !== 'button' &&
    !facts.borders.some(
      (border) =>
        Number.parseFloat(border.width) > 0 &&
        border.style !== 'none' &&
        border.style !== 'hidden' &&
        !isTransparent(border.color),
    ) &&
    !facts.hasOwnText
  );
}
