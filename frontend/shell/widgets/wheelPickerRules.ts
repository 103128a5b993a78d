// Index rules of the snapping wheel picker: the middle row is the choice.

export const WHEEL_ITEM_HEIGHT = 44;
export const WHEEL_ROWS = 5;
/** Empty space above and below the list, so the first and last row can reach the middle. */
export const WHEEL_PAD = ((WHEEL_ROWS - 1) / 2) * WHEEL_ITEM_HEIGHT;
/** Scroll quiet for this long settles the wheel. */
export const WHEEL_SETTLE_MS = 160;
/** Scroll events closer together than this are skipped. */
export const WHEEL_SCROLL_THROTTLE_MS = 16;

export function clampIndex(index: number, count: number): number {
  return Math.min(Math.max(index, 0), Math.max(count - 1, 0));
}

/** The value's position in the items, or 0 when it is not there. */
export function wheelIndexOf<T>(items: readonly T[], value: T): number {
  return Math.max(items.indexOf(value), 0);
}

/** The row in the middle at a scroll offset. */
export function indexAtOffset(offset: number, count: number): number {
  return clampIndex(Math.round(offset / WHEEL_ITEM_HEIGHT), count);
}

export function offsetOfIndex(index: number): number {
  return index * WHEEL_ITEM_HEIGHT;
}

/** A step of n rows from the current one, stopping at either end. */
export function stepIndex(current: number, rows: number, count: number): number {
  return clampIndex(current + rows, count);
}

/** What a settle reports: the item in the middle when it is not the value already. */
export function settledChange<T>(items: readonly T[], index: number, value: T): { item: T } | null {
  if (index >= items.length) return null;
  const item = items[index] as T;
  return item === value ? null : { item };
}

export interface WheelRowLook {
  fontSize: number;
  bold: boolean;
  opacity: number;
}

/** The chosen row stands out; its neighbours less so; the rest fade. */
export function wheelRowLook(distance: number): WheelRowLook {
  const away = Math.abs(distance);
  if (away === 0) return { fontSize: 20, bold: true, opacity: 1 };
  if (away === 1) return { fontSize: 18, bold: false, opacity: 0.55 };
  return { fontSize: 16, bold: false, opacity: 0.25 };
}
