// Opening and leaving a screen leaves nothing behind: every screen of the side navigation is
// opened round after round, in Chromium against the stand-in, and after each round (back on the
// same tab, collected) the page holds as many DOM nodes and event listeners as after the first.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

// Each side navigation item and what shows once its screen has its content.
const SCREENS = [
  { link: 'Home', shows: 'UTME STARTS IN' },
  { link: 'Practice', shows: 'Start practice' },
  { link: 'Mock exam (CBT)', shows: 'Start mock exam' },
  { link: 'Notes', shows: 'Study Materials' },
  { link: 'Video lessons', shows: 'Video Library' },
  { link: 'Flashcards', shows: 'mastered' },
  { link: 'Literature text', shows: 'by Mentorvale writers' },
  { link: 'Ask Vale', shows: 'Your study companion' },
  { link: 'Notes to quiz', shows: 'My quizzes' },
  { link: 'Weekly challenge', shows: 'taking part' },
  { link: 'Quiz duel', shows: 'Join with a code' },
  { link: 'Leaderboard', shows: 'This Week' },
  { link: 'Games', shows: 'Beat the Clock' },
  { link: 'My progress', shows: 'Everything you have studied' },
  { link: 'Help & support', shows: 'Chat with us on WhatsApp' },
  { link: /Settings$/, shows: 'Edit profile' },
];

// What may differ between two rounds that leak nothing: a clock's text node or a card's
// transition in or out. The first round may also end with a few more listeners than the later
// ones (work it started still settling), which could hide a small leak, so the last round is also
// held to the second: a screen that keeps even one listener per open is two over by then.
const SLACK = { nodes: 30, listeners: 1 };
const ROUNDS = 4;

const nav = (page) => page.locator('nav[aria-label="Main"]:visible');
const spinners = (page) => page.locator('[role="progressbar"]:not([aria-valuenow]):visible');

/** Opens the screen from the side navigation and waits for its content, its spinners gone. */
async function openScreen(page, screen) {
  await nav(page).getByRole('link', typeof screen.link === 'string' ? { name: screen.link, exact: true } : { name: screen.link }).click();
  await page.getByText(screen.shows).filter({ visible: true }).first().waitFor();
  await waitUntil(async () => (await spinners(page).count()) === 0, `the spinners of ${String(screen.link)} to go`);
}

/** Back to the main tabs with Home shown, from a tab or from a screen above them. */
async function backHome(page) {
  if ((await nav(page).count()) === 0) await page.getByRole('button', { name: /^(go )?back$/i }).first().click();
  await nav(page).getByRole('link', { name: 'Home', exact: true }).click();
  await page.locator('[data-tab="Home"]').getByText('UTME STARTS IN').waitFor();
}

/**
 * The page's DOM nodes and listeners once it is quiet and collected. Work that comes and goes on
 * its own (a presence call, a storage write) holds listeners while it runs, so the least of a
 * few readings, each at an idle moment, is taken: what a screen left behind is in every one.
 */
async function counters(page, cdp) {
  let least = null;
  for (let reading = 0; reading < 5; reading += 1) {
    await page.waitForLoadState('networkidle');
    await page.evaluate(() => new Promise((resolve) => { globalThis.requestIdleCallback(resolve); }));
    // Twice: what the first collection frees can hold on to more.
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.collectGarbage');
    const { nodes, jsEventListeners } = await cdp.send('Memory.getDOMCounters');
    least = least === null ? { nodes, listeners: jsEventListeners } : { nodes: Math.min(least.nodes, nodes), listeners: Math.min(least.listeners, jsEventListeners) };
  }
  return least;
}

describe('Screen leaks', () => {
  test('opening every screen of the side navigation again leaves no nodes or listeners behind', async () => {
    const account = await createAccount(stack.backend, { name: 'Tolu Bello' });
    const page = await stack.page({ width: 1280, height: 820 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    const cdp = await page.context().newCDPSession(page);

    const rounds = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      for (const screen of SCREENS) {
        await openScreen(page, screen);
        await backHome(page);
      }
      rounds.push(await counters(page, cdp));
      console.log(`round ${String(round + 1)}: ${JSON.stringify(rounds.at(-1))}`);
    }
    const held = (counted, to, what) => {
      const told = `${what}: ${JSON.stringify(counted)} against ${JSON.stringify(to)}`;
      assert.ok(counted.nodes <= to.nodes + SLACK.nodes, `DOM nodes left behind, ${told}`);
      assert.ok(counted.listeners <= to.listeners + SLACK.listeners, `listeners left behind, ${told}`);
    };
    for (const [at, counted] of rounds.entries()) if (at > 0) held(counted, rounds[0], `round ${String(at + 1)} to the first`);
    held(rounds[ROUNDS - 1], rounds[1], 'the last round to the second');
    await page.close();
  });
});
