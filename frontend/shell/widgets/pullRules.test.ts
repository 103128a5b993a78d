// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { addWheel, IDLE_WHEEL, pullOffset, type WheelState, WHEEL_DISTANCE } from './pullRules';

type Step = [deltaY: number, atTop: boolean, at: number];

function fired(steps: Step[]): number {
  let state: WheelState = IDLE_WHEEL;
  let count = 0;
  for (const [deltaY, atTop, at] of steps) {
    const next = addWheel(state, deltaY, atTop, at);
    state = next.state;
    if (next.fire) count += 1;
  }
  return count;
}

describe('wheel pulls', () => {
  it.each<[string, Step[], number]>([
    ['a long upward turn at the top reloads once', [[-100, true, 0], [-100, true, 50], [-100, true, 100], [-100, true, 150]], 1],
    ['a scroll that only reaches the top does not', [[-100, false, 0], [-100, false, 50], [-100, true, 100], [-100, true, 150], [-100, true, 200]], 0],
    ['after a pause at the top a new turn reloads', [[-100, false, 0], [-100, true, 50], [-300, true, 800]], 1],
    ['a downward turn in between starts the count again', [[-200, true, 0], [100, true, 50], [-200, true, 100]], 0],
    ['two separate gestures reload twice', [[-WHEEL_DISTANCE, true, 0], [-WHEEL_DISTANCE, true, 1000]], 2],
  ])('%s', (_name, steps, count) => {
    expect(fired(steps)).toBe(count);
  });

  it('damps a touch drag by half and never goes negative', () => {
    expect(pullOffset(100, 228)).toBe(64);
    expect(pullOffset(100, 40)).toBe(0);
  });
});
