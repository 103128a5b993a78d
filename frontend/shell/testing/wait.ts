import { vi } from 'vitest';

/**
 * How long any wait for a state may take before the test counts as broken: just under the test's
 * own limit. A wait ends as soon as its state comes, so this bounds only a test that is broken.
 */
export const WAIT_LIMIT_MS = 15_000;

/** Retries `check` until it passes, as `vi.waitFor` does, within the suite's one wait limit. */
export function waitUntil<T>(check: () => T | Promise<T>): Promise<T> {
  return vi.waitFor(check, { timeout: WAIT_LIMIT_MS });
}
