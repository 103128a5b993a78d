// Quiz benchmark, run on demand: node bench/quiz/run.mjs (see bench/quiz/README.md)
// In headless Chromium against the stand-in backend, with the real built front end at 1280 by 820:
// how long a 180-question mock exam takes from the click to its first question on screen (the
// first open of the session, and later ones) and from the start reply to it, the same for the
// answer review, and the work of a Next within a subject, of a Next across a subject boundary and
// of a subject switch (median and p95).
import path from 'node:path';
import { createAccount, signInThroughLogin } from '../../e2e/browser/accountSteps.mjs';
import { BUILD_DIR, buildFrontend, FULL_CHROMIUM, launchBrowser, serveStatic, startBackend } from '../../e2e/browser/harness.mjs';
import { failLoudly, median, percentile } from '../report.mjs';

failLoudly('Quiz benchmark');

const OPEN_TARGET_MS = 300;
const NEXT_TARGET_MS = 8;
const FRAME_MS = 16;
const OPEN_ROUNDS = 7;
const BOUNDARIES = 30;
const SWITCHES = 24;
// An action whose change never shows, or an exam that never opens, has failed, whatever the machine.
const ACTION_LIMIT_MS = 10_000;
const OPEN_LIMIT_MS = 30_000;
const SUBJECTS = ['English', 'Mathematics', 'Physics', 'Chemistry'];

const verdict = (value, target) => (value < target ? 'met' : 'MISSED');
const ms = (value) => `${value.toFixed(1)} ms`;
const spread = (values) => `median ${ms(median(values))}, p95 ${ms(percentile(values, 0.95))} of ${values.length}`;

async function setUpMockExam(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Practice', exact: true }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor({ timeout: 15_000 });
  await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: /Mock exam/ }).click();
  for (const name of SUBJECTS) await page.getByRole('checkbox', { name, exact: true }).click();
  await page.getByRole('radiogroup', { name: 'Year for all' }).getByRole('radio', { name: 'Any year' }).click();
  await page.getByRole('radiogroup', { name: 'Questions for all' }).getByRole('radio', { name: 'UTME 40 / 60' }).click();
}

/**
 * Starts the exam and answers the milliseconds from the click that starts it, and from the end of
 * the "/quiz/start" reply, to the frame in which the first question's options are in the page.
 * The quiz left in the round before is kept, so the start first asks to replace it: the click that
 * starts it is then "Start new".
 */
async function startExam(page) {
  await page.evaluate((limit) => {
    const doc = globalThis.document;
    globalThis.__quizOpened = new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        observer.disconnect();
        reject(new Error(`the mock exam did not open within ${String(limit)} ms`));
      }, limit);
      const drawn = () => doc.querySelector('[role="radiogroup"][aria-label="Options"] [role="radio"]') !== null;
      const observer = new globalThis.MutationObserver(() => {
        const replace = [...doc.querySelectorAll('[role="alertdialog"] button')].find((button) => button.textContent?.trim() === 'Start new');
        if (replace && replace.dataset.benchPressed === undefined) {
          replace.dataset.benchPressed = '1';
          globalThis.__clickedAt = performance.now();
          replace.click();
        }
        if (!drawn()) return;
        observer.disconnect();
        clearTimeout(timer);
        globalThis.requestAnimationFrame((frame) => {
          const starts = performance.getEntriesByType('resource').filter((entry) => entry.name.includes('/quiz/start'));
          const reply = starts[starts.length - 1];
          resolve({ ms: frame - reply.responseEnd, click: frame - globalThis.__clickedAt, questions: [...doc.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent?.trim()).join(', ') });
        });
      });
      observer.observe(doc.body, { childList: true, subtree: true });
    });
    // The set-up screen draws its start button twice (one copy out of sight).
    const start = [...doc.querySelectorAll('button')].find((button) => /Start mock exam/.test(button.textContent ?? '') && button.checkVisibility());
    globalThis.__clickedAt = performance.now();
    start.click();
  }, OPEN_LIMIT_MS);
  return page.evaluate(() => globalThis.__quizOpened);
}

async function openOnce(page) {
  const opened = await startExam(page);
  await page.getByRole('button', { name: 'Save and leave' }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
  return opened;
}

/**
 * Installs the page's side of the timing: `__act(kind, arg)` runs one action and answers the
 * milliseconds of work its frame must hold: from dispatching it to the moment the shown question
 * has changed and the page has been laid out again (script, style and layout), or, when a toast
 * the action brought is mounted before the next frame begins, to that toast laid out too. Then it
 * lets the frame finish, as a student's next key press would. Kinds: "key" (a key on the window,
 * as the keyboard sends it), "tab" (a click on subject tab `arg`), "cell" (a click on question
 * cell `arg`, counted from 1). A change that never comes fails the run.
 */
function installTiming(page, limitMs) {
  return page.evaluate((limit) => {
    const doc = globalThis.document;
    const heading = () => [...doc.querySelectorAll('section[aria-label="Question"] p')].find((p) => /^QUESTION \d+ OF \d+$/.test(p.textContent ?? ''));
    const shown = () => `${doc.querySelector('[role="tab"][aria-selected="true"]')?.textContent?.split('  ')[0]}|${heading()?.textContent}`;
    const frame = () => new Promise((resolve) => globalThis.requestAnimationFrame(() => setTimeout(resolve, 0)));
    // Toasts on screen before an action are marked, so that one it brings is told from them.
    const newToast = () => doc.querySelector('[data-sonner-toast]:not([data-bench-seen])') !== null;
    globalThis.__shown = shown;
    globalThis.__act = async (kind, arg) => {
      for (const toast of doc.querySelectorAll('[data-sonner-toast]')) toast.dataset.benchSeen = '1';
      const before = shown();
      let started = 0;
      const changed = new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          observer.disconnect();
          reject(new Error(`${kind} ${String(arg)} changed nothing on "${before}" within ${String(limit)} ms`));
        }, limit);
        const observer = new globalThis.MutationObserver(() => {
          if (shown() === before) return;
          observer.disconnect();
          clearTimeout(timer);
          void doc.body.offsetHeight;
          resolve(performance.now() - started);
        });
        observer.observe(doc.body, { childList: true, subtree: true, characterData: true, attributes: true });
      });
      started = performance.now();
      if (kind === 'key') {
        globalThis.dispatchEvent(new globalThis.KeyboardEvent('keydown', { key: arg, bubbles: true }));
      } else if (kind === 'tab') {
        doc.querySelectorAll('[role="tab"]')[arg].click();
      } else {
        doc.querySelector(`aside [aria-label^="Question ${String(arg)},"]`).click();
      }
      const drawn = await changed;
      const took = await new Promise((resolve) => {
        let settled = false;
        const settle = (value) => {
          if (settled) return;
          settled = true;
          watch.disconnect();
          resolve(value);
        };
        const toastDrawn = () => {
          if (!newToast()) return;
          void doc.body.offsetHeight;
          settle(performance.now() - started);
        };
        const watch = new globalThis.MutationObserver(toastDrawn);
        watch.observe(doc.body, { childList: true, subtree: true });
        toastDrawn();
        globalThis.requestAnimationFrame(() => settle(drawn));
      });
      await frame();
      return took;
    };
  }, limitMs);
}

const act = (page, kind, arg) => page.evaluate(([k, a]) => globalThis.__act(k, a), [kind, arg]);
const shownNow = (page) => page.evaluate(() => globalThis.__shown());

/** The question count of each subject, from the tabs ("English  0/60"). */
async function subjectCounts(page) {
  const tabs = await page.getByRole('tablist', { name: 'Subjects' }).getByRole('tab').allTextContents();
  return tabs.map((text) => Number(/\/(\d+)$/.exec(text.trim())?.[1] ?? 0));
}

/**
 * Next within each subject, from its first question to its last, answering every other question
 * before moving on (not timed), as a student working through the paper does.
 */
async function timeNexts(page, counts) {
  const nexts = [];
  for (let subject = 0; subject < counts.length; subject += 1) {
    if (subject > 0) await act(page, 'tab', subject);
    if (!(await shownNow(page)).endsWith('QUESTION 1 OF ' + String(counts[subject]))) await act(page, 'cell', 1);
    for (let question = 1; question < counts[subject]; question += 1) {
      if (question % 2 === 1) {
        await page.evaluate(() => globalThis.dispatchEvent(new globalThis.KeyboardEvent('keydown', { key: 'b', bubbles: true })));
        await page.evaluate(() => new Promise((resolve) => globalThis.requestAnimationFrame(() => setTimeout(resolve, 0))));
      }
      nexts.push(await act(page, 'key', 'n'));
    }
  }
  return nexts;
}

/** Next on a subject's last question, into the next subject (the last subject's is left out: it asks to submit). */
async function timeBoundaries(page, counts) {
  const times = [];
  for (let round = 0; round < BOUNDARIES; round += 1) {
    const subject = round % (counts.length - 1);
    if (!(await shownNow(page)).startsWith(`${SUBJECTS[subject]}|`)) await act(page, 'tab', subject);
    if (!(await shownNow(page)).endsWith(`QUESTION ${String(counts[subject])} OF ${String(counts[subject])}`)) await act(page, 'cell', counts[subject]);
    const said = `Switched to ${SUBJECTS[subject + 1] ?? ''}`;
    times.push(await act(page, 'key', 'n'));
    // The "Next Subject" toast may come in a frame of its own: let it be up before the next round.
    await page.waitForFunction(
      (text) => [...globalThis.document.querySelectorAll('[data-sonner-toast]:not([data-bench-seen])')].some((toast) => toast.textContent?.includes(text)),
      said,
      { timeout: ACTION_LIMIT_MS },
    );
  }
  return times;
}

async function timeSwitches(page, counts) {
  const times = [];
  for (let round = 0; round < SWITCHES; round += 1) times.push(await act(page, 'tab', (round + 1) % counts.length));
  return times;
}

/**
 * Where a Next's time goes: Chromium's own totals of the page's script, layout and style work
 * while Nexts run through the first subject (already answered), divided by their number. Work the
 * page does meanwhile for other reasons (its timers) is counted too.
 */
async function workPerNext(page, counts) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const totals = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((metric) => [metric.name, metric.value]));
  if (!(await shownNow(page)).startsWith(`${SUBJECTS[0]}|`)) await act(page, 'tab', 0);
  if (!(await shownNow(page)).endsWith(`QUESTION 1 OF ${String(counts[0])}`)) await act(page, 'cell', 1);
  const before = await totals();
  for (let question = 1; question < counts[0]; question += 1) await act(page, 'key', 'n');
  const after = await totals();
  const each = (name) => ((after[name] - before[name]) * 1000) / (counts[0] - 1);
  return { script: each('ScriptDuration'), layout: each('LayoutDuration'), style: each('RecalcStyleDuration') };
}

/** From a click on "Review my answers" to the frame in which the first reviewed question is drawn. */
async function openReview(page) {
  const took = await page.evaluate(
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
  return took;
}

const backend = await startBackend();
let site;
let browser;
try {
  const dist = await buildFrontend(path.join(BUILD_DIR, 'bench-quiz-dist'), backend.url);
  site = await serveStatic(dist);
  browser = await launchBrowser([], { executable: FULL_CHROMIUM });
  const account = await createAccount(backend, { name: 'Bench Student' });
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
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

  await startExam(page);
  await installTiming(page, ACTION_LIMIT_MS);
  const counts = await subjectCounts(page);
  if (counts.length !== SUBJECTS.length || counts.reduce((sum, count) => sum + count, 0) !== 180) {
    throw new Error(`the mock exam holds ${counts.join(' + ')} questions, not 60 + 40 + 40 + 40`);
  }
  const nodes = await page.evaluate(() => globalThis.document.getElementsByTagName('*').length);
  const nexts = await timeNexts(page, counts);
  const boundaries = await timeBoundaries(page, counts);
  const switches = await timeSwitches(page, counts);
  const work = await workPerNext(page, counts);
  await page.keyboard.press('s');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Review my answers' }).waitFor({ timeout: 20_000 });
  const firstReview = await openReview(page);
  const reviews = [];
  for (let round = 0; round < 5; round += 1) reviews.push(await openReview(page));

  const open = median(opens);
  const next95 = percentile(nexts, 0.95);
  const boundary95 = percentile(boundaries, 0.95);
  const switch95 = percentile(switches, 0.95);
  console.log(`Quiz benchmark: mock exam of ${warm.questions}, ${String(nodes)} elements in the page`);
  console.log(`  first open of the session, click to first question drawn: ${ms(warm.click)} (target under ${String(OPEN_TARGET_MS)} ms: ${verdict(warm.click, OPEN_TARGET_MS)})`);
  console.log(`  later opens, click to first question drawn: median ${ms(median(clicks))} of ${String(OPEN_ROUNDS)}`);
  console.log(`  open, start reply to first question drawn: median ${ms(open)} of ${String(OPEN_ROUNDS)} (max ${ms(Math.max(...opens))}; target under ${String(OPEN_TARGET_MS)} ms: ${verdict(open, OPEN_TARGET_MS)})`);
  console.log(`  first open of the review, click to first question drawn: ${ms(firstReview)} (target under ${String(OPEN_TARGET_MS)} ms: ${verdict(firstReview, OPEN_TARGET_MS)}); later opens: median ${ms(median(reviews))} of ${String(reviews.length)}`);
  console.log(`  next question (N within a subject): ${spread(nexts)} (max ${ms(Math.max(...nexts))}; target p95 under ${String(NEXT_TARGET_MS)} ms: ${verdict(next95, NEXT_TARGET_MS)})`);
  console.log(`  work of a Next (Chromium's totals over ${String(counts[0] - 1)}): script ${ms(work.script)}, layout ${ms(work.layout)}, style ${ms(work.style)}`);
  console.log(`  next question across a subject boundary: ${spread(boundaries)} (max ${ms(Math.max(...boundaries))}; target p95 under ${String(FRAME_MS)} ms: ${verdict(boundary95, FRAME_MS)})`);
  console.log(`  switch subject (a tab click): ${spread(switches)} (max ${ms(Math.max(...switches))}; target p95 under ${String(FRAME_MS)} ms: ${verdict(switch95, FRAME_MS)})`);
} finally {
  await browser?.close().catch(() => undefined);
  await site?.stop();
  await backend.stop();
}
