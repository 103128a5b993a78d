// Quiz benchmark, run on demand: node bench/quiz/run.mjs
// In headless Chromium against the stand-in backend, with the real built front end at 1280 by 820:
// how long a 180-question mock exam takes from the click to its first question on screen (the
// first open of the session, and later ones) and from the start reply to it, the same for the
// answer review, and the median time to move to the next question and to switch subject.
import path from 'node:path';
import { createAccount, signInThroughLogin } from '../../e2e/browser/accountSteps.mjs';
import { BUILD_DIR, buildFrontend, launchBrowser, serveStatic, startBackend } from '../../e2e/browser/harness.mjs';

const OPEN_TARGET_MS = 300;
const MOVE_TARGET_MS = 16;
const OPEN_ROUNDS = 7;
const MOVES = 40;
const SWITCHES = 24;
const SUBJECTS = ['English', 'Mathematics', 'Physics', 'Chemistry'];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (value, target) => (value < target ? 'met' : 'MISSED');

async function setUpMockExam(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Practice', exact: true }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor({ timeout: 15_000 });
  await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: /Mock exam/ }).click();
  for (const name of SUBJECTS) await page.getByRole('checkbox', { name, exact: true }).click();
  await page.getByRole('radiogroup', { name: 'Year for all' }).getByRole('radio', { name: 'Any year' }).click();
  await page.getByRole('radiogroup', { name: 'Questions for all' }).getByRole('radio', { name: 'UTME 40 / 60' }).click();
}

/**
 * Starts the exam and answers the milliseconds from the click, and from the end of the
 * "/quiz/start" reply, to the frame in which the first question's options are in the page.
 */
async function openOnce(page) {
  await page.evaluate(() => {
    const start = [...globalThis.document.querySelectorAll('button')].find((button) => /Start mock exam/.test(button.textContent ?? ''));
    start.addEventListener('click', () => { globalThis.__clickedAt = performance.now(); }, { capture: true, once: true });
    globalThis.__quizOpened = new Promise((resolve) => {
      const drawn = () => globalThis.document.querySelector('[role="radiogroup"][aria-label="Options"] [role="radio"]') !== null;
      const observer = new globalThis.MutationObserver(() => {
        if (!drawn()) return;
        observer.disconnect();
        globalThis.requestAnimationFrame((frame) => {
          const starts = performance.getEntriesByType('resource').filter((entry) => entry.name.includes('/quiz/start'));
          const reply = starts[starts.length - 1];
          resolve({ ms: frame - reply.responseEnd, click: frame - globalThis.__clickedAt, questions: globalThis.document.querySelector('[role="tablist"]').textContent });
        });
      });
      observer.observe(globalThis.document.body, { childList: true, subtree: true });
    });
  });
  await page.getByRole('button', { name: /Start mock exam/ }).click();
  const opened = await page.evaluate(() => globalThis.__quizOpened);
  await page.getByRole('button', { name: 'Save and leave' }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
  return opened;
}

/**
 * Times one action in the page: from dispatching it to the moment the shown question has changed
 * and the page has been laid out again (script, rendering and layout: what a frame must hold).
 */
function timeActions(page, kind, count) {
  return page.evaluate(
    async ([what, times]) => {
      const doc = globalThis.document;
      const heading = () => [...doc.querySelectorAll('p')].find((p) => /^QUESTION \d+ OF \d+$/.test(p.textContent ?? ''));
      const shown = () => `${doc.querySelector('[role="tab"][aria-selected="true"]')?.textContent}|${heading()?.textContent}`;
      const results = [];
      for (let i = 0; i < times; i += 1) {
        const before = shown();
        const started = performance.now();
        const changed = new Promise((resolve) => {
          const observer = new globalThis.MutationObserver(() => {
            if (shown() === before) return;
            observer.disconnect();
            void doc.body.offsetHeight;
            resolve(performance.now() - started);
          });
          observer.observe(doc.body, { childList: true, subtree: true, characterData: true, attributes: true });
        });
        if (what === 'next') {
          globalThis.dispatchEvent(new globalThis.KeyboardEvent('keydown', { key: 'n', bubbles: true }));
        } else {
          const tabs = [...doc.querySelectorAll('[role="tab"]')];
          const current = tabs.findIndex((tab) => tab.getAttribute('aria-selected') === 'true');
          tabs[(current + 1) % tabs.length].click();
        }
        results.push(await changed);
        // Let the frame finish before the next action, as a student's next key press would.
        await new Promise((resolve) => globalThis.requestAnimationFrame(() => setTimeout(resolve, 0)));
      }
      return results;
    },
    [kind, count],
  );
}

/** From a click on "Review my answers" to the frame in which the first reviewed question is drawn. */
async function openReview(page) {
  const ms = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const doc = globalThis.document;
        const button = [...doc.querySelectorAll('button')].find((candidate) => candidate.textContent === 'Review my answers');
        const observer = new globalThis.MutationObserver(() => {
          if (!doc.querySelector('[data-route="QuizCorrection"] article')) return;
          observer.disconnect();
          globalThis.requestAnimationFrame((frame) => resolve(frame - clicked));
        });
        observer.observe(doc.body, { childList: true, subtree: true });
        const clicked = performance.now();
        button.click();
      }),
  );
  await page.getByRole('button', { name: 'Back' }).first().click();
  await page.getByRole('button', { name: 'See my result' }).click();
  return ms;
}

const backend = await startBackend();
const dist = await buildFrontend(path.join(BUILD_DIR, 'bench-quiz-dist'), backend.url);
const site = await serveStatic(dist);
const browser = await launchBrowser();
try {
  const account = await createAccount(backend, { name: 'Bench Student' });
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
  // A new quiz over the one just left asks first; the benchmark always agrees.
  page.on('dialog', (dialog) => void dialog.accept());
  await signInThroughLogin(page, { email: account.email, password: account.password, url: site.url });
  await setUpMockExam(page);

  // The session's first open, as a student meets it; then the later ones.
  const warm = await openOnce(page);
  const opens = [];
  const clicks = [];
  for (let round = 0; round < OPEN_ROUNDS; round += 1) {
    const opened = await openOnce(page);
    opens.push(opened.ms);
    clicks.push(opened.click);
  }

  await page.getByRole('button', { name: /Start mock exam/ }).click();
  await page.getByRole('radiogroup', { name: 'Options' }).waitFor({ timeout: 20_000 });
  const moves = await timeActions(page, 'next', MOVES);
  const switches = await timeActions(page, 'switch', SWITCHES);
  await page.keyboard.press('s');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Review my answers' }).waitFor({ timeout: 20_000 });
  const firstReview = await openReview(page);
  const reviews = [];
  for (let round = 0; round < 5; round += 1) reviews.push(await openReview(page));

  const open = median(opens);
  const move = median(moves);
  const change = median(switches);
  console.log(`Quiz benchmark: mock exam of ${warm.questions.replace(/\s+/g, ' ').trim()}`);
  console.log(`  first open of the session, click to first question drawn: ${warm.click.toFixed(1)} ms (target under ${OPEN_TARGET_MS} ms: ${verdict(warm.click, OPEN_TARGET_MS)})`);
  console.log(`  later opens, click to first question drawn: median ${median(clicks).toFixed(1)} ms of ${OPEN_ROUNDS}`);
  console.log(`  open, start reply to first question drawn: median ${open.toFixed(1)} ms of ${OPEN_ROUNDS} (max ${Math.max(...opens).toFixed(1)}; target under ${OPEN_TARGET_MS} ms: ${verdict(open, OPEN_TARGET_MS)})`);
  console.log(`  first open of the review, click to first question drawn: ${firstReview.toFixed(1)} ms (target under ${OPEN_TARGET_MS} ms: ${verdict(firstReview, OPEN_TARGET_MS)}); later opens: median ${median(reviews).toFixed(1)} ms of ${reviews.length}`);
  console.log(`  next question: median ${move.toFixed(1)} ms of ${MOVES} (max ${Math.max(...moves).toFixed(1)}; target under ${MOVE_TARGET_MS} ms: ${verdict(move, MOVE_TARGET_MS)})`);
  console.log(`  switch subject: median ${change.toFixed(1)} ms of ${SWITCHES} (max ${Math.max(...switches).toFixed(1)}; target under ${MOVE_TARGET_MS} ms: ${verdict(change, MOVE_TARGET_MS)})`);
} finally {
  await browser.close();
  await site.stop();
  await backend.stop();
}
