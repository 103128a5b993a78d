// When a pull at the top of a scrolling view asks for a reload. Touch: a drag down from the top,
// damped by half, past PULL_DISTANCE. Mouse: wheel turns upwards while already at the top add up
// to WHEEL_DISTANCE within one gesture (a pause of WHEEL_GESTURE_GAP_MS starts a new one), so a
// scroll that merely reaches the top does not reload.
export const PULL_DISTANCE = 64;
export const WHEEL_DISTANCE = 240;
export const WHEEL_GESTURE_GAP_MS = 350;

export const pullOffset = (startY: number, y: number) => Math.max(0, (y - startY) / 2);

export interface WheelState {
  /** Upward travel of this gesture; -Infinity once it has fired, so one gesture reloads once. */
  total: number;
  lastAt: number;
  /** The gesture began with the view already at its top. */
  fromTop: boolean;
}

export const IDLE_WHEEL: WheelState = { total: 0, lastAt: Number.NEGATIVE_INFINITY, fromTop: false };

/** Adds one wheel event; `fire` says the gesture has just reached the reload distance. */
export function addWheel(state: WheelState, deltaY: number, atTop: boolean, now: number): { state: WheelState; fire: boolean } {
  const fresh = now - state.lastAt > WHEEL_GESTURE_GAP_MS;
  const fromTop = fresh ? atTop : state.fromTop;
  const before = fresh ? 0 : state.total;
  if (!fromTop || !atTop || deltaY >= 0) return { state: { total: before === Number.NEGATIVE_INFINITY ? before : 0, lastAt: now, fromTop }, fire: false };
  const total = before - deltaY;
  const fire = total >= WHEEL_DISTANCE;
  return { state: { total: fire ? Number.NEGATIVE_INFINITY : total, lastAt: now, fromTop }, fire };
}
