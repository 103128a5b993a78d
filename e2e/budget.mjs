// How long one step of an end-to-end test may take before the test calls it broken: a screen to
// show, a reply to come, a server or a window to start. Set once for every suite, and generous
// enough for two cores that are busy with other work; a test that checks a time of its own (a
// deadline of the application, something that must not happen) says so where it waits.
export const STEP_MS = 60_000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Polls `check` every `everyMs` until it answers something truthy, and answers that; fails naming
 * `what`, with the last answer or error, once `timeoutMs` has passed.
 */
export async function waitFor(what, check, { timeoutMs = STEP_MS, everyMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what} (last: ${last instanceof Error ? last.message : String(last)})`);
    await sleep(everyMs);
  }
}
