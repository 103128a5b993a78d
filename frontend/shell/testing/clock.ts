import { vi } from 'vitest';

/**
 * Fake timers and a fake clock for the page's own timers. The scheduling that IndexedDB (and so
 * the key-value store) runs on stays real, so storage keeps working while time stands still.
 */
export function useFakeClock(start = Date.UTC(2026, 0, 5, 9, 0, 0)): void {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'], now: start });
}

/**
 * Lets pending storage work and promise chains run to their end without moving the clock. The
 * rounds are enough for work inside the test's own process (fake IndexedDB, scripted replies),
 * which takes the same rounds on any machine; code that loads on demand takes real time: load it
 * first (`loadScreenCode`, an awaited import) rather than flushing longer.
 */
export async function flushIo(rounds = 40): Promise<void> {
  for (let round = 0; round < rounds; round += 1) {
    await new Promise((resolve) => setImmediate(resolve));
  }
}

/** Moves the fake clock on, letting storage work run between the timers it fires. */
export async function advance(ms: number, step = 100): Promise<void> {
  for (let passed = 0; passed < ms; passed += step) {
    await vi.advanceTimersByTimeAsync(Math.min(step, ms - passed));
    await flushIo(4);
  }
  await flushIo();
}
