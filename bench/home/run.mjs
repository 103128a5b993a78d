// Home benchmark, run on demand: node bench/home/run.mjs
// In headless Chromium against the stand-in backend, with the real built front end at 1280 by 820,
// for a student with 200 quiz results and 500 activity entries: the time from the Home tab's
// focus (switching to it from another tab) to Home fully drawn, that is the continue card, this
// week's strip, the countdown and the banner pictures on screen; and the stand-in's time for the
// two statistics replies at that size.
import path from 'node:path';
import { mkdtemp, rm } from 'node:fs/promises';
import { createAccount, signInThroughLogin } from '../../e2e/browser/accountSteps.mjs';
import { BUILD_DIR, buildFrontend, FULL_CHROMIUM, launchBrowser, serveStatic, startBackend } from '../../e2e/browser/harness.mjs';
import { failLoudly, median } from '../report.mjs';
import { call, sitQuizzes } from '../student.mjs';

const RESULTS = 200;
const ACTIVITY = 500;
const ROUNDS = 11;
const DRAWN_TARGET_MS = 300;

failLoudly('Home benchmark');

/** Sits `RESULTS` short quizzes and logs `ACTIVITY` entries of study. */
async function seedStudent(base, token) {
  await sitQuizzes(base, token, RESULTS);
  const kinds = ['pdf', 'video', 'flashcards', 'game'];
  const day = 86_400_000;
  for (let start = 0; start < ACTIVITY; start += 50) {
    const events = Array.from({ length: Math.min(50, ACTIVITY - start) }, (_, i) => {
      const n = start + i;
      const kind = kinds[n % kinds.length];
      return { kind, itemId: `item-${String(n % 40)}`, title: `Study item ${String(n % 40)}`, seconds: 120 + (n % 7) * 60, progress: (n % 10) / 10, at: new Date(Date.now() - (n % 60) * day).toISOString() };
    });
    await call(base, token, 'POST', '/activity', { events });
  }
}

async function timeRoute(base, token, route) {
  const times = [];
  for (let i = 0; i < ROUNDS; i += 1) {
    const started = performance.now();
    await call(base, token, 'GET', route);
    times.push(performance.now() - started);
  }
  return median(times);
}

/** Switches to Home from the profile tab and answers the milliseconds to the frame it is fully drawn. */
async function focusHome(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: /Settings|Profile/ }).last().click();
  await page.locator('[data-tab="Profile"]').waitFor();
  await page.evaluate(() => {
    const doc = globalThis.document;
    const drawn = () => {
      const text = doc.body.textContent ?? '';
      const pictures = [...doc.querySelectorAll('[data-tab="Home"] img')];
      return (
        text.includes('CONTINUE WHERE YOU STOPPED') &&
        text.includes('THIS WEEK') &&
        doc.querySelector('[data-tab="Home"] button[aria-label*="UTME"]') !== null &&
        pictures.length > 0 &&
        pictures.every((img) => img.complete && img.naturalWidth > 0)
      );
    };
    globalThis.__homeDrawn = new Promise((resolve) => {
      const started = performance.now();
      const check = () => {
        if (!drawn()) return false;
        globalThis.requestAnimationFrame((frame) => { resolve(frame - started); });
        return true;
      };
      const observer = new globalThis.MutationObserver(() => {
        if (check()) observer.disconnect();
      });
      observer.observe(doc.body, { childList: true, subtree: true, characterData: true, attributes: true });
      doc.addEventListener('load', () => { if (check()) observer.disconnect(); }, { capture: true });
    });
  });
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Home', exact: true }).click();
  return page.evaluate(() => globalThis.__homeDrawn);
}

const backend = await startBackend();
const dist = await mkdtemp(path.join(BUILD_DIR, 'bench-home-dist-'));
let browser;
let site;
try {
  await buildFrontend(dist, backend.url);
  site = await serveStatic(dist);
  const account = await createAccount(backend, { name: 'Bench Student' });
  const seeded = performance.now();
  await seedStudent(backend.url, account.accessToken);
  console.log(`seeded ${String(RESULTS)} results and ${String(ACTIVITY)} activity entries in ${((performance.now() - seeded) / 1000).toFixed(1)} s`);
  console.log(`GET /stats/user-dashboard: median ${(await timeRoute(backend.url, account.accessToken, '/stats/user-dashboard')).toFixed(1)} ms`);
  console.log(`GET /stats/subject-performance: median ${(await timeRoute(backend.url, account.accessToken, '/stats/subject-performance')).toFixed(1)} ms`);
  console.log(`GET /activity/progress: median ${(await timeRoute(backend.url, account.accessToken, '/activity/progress')).toFixed(1)} ms`);

  browser = await launchBrowser([], { executable: FULL_CHROMIUM });
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  const page = await context.newPage();
  await signInThroughLogin(page, { email: account.email, password: account.password, url: site.url });
  // The first focus warms the lazily loaded code and the pictures' cache, as a student's first look does.
  const first = await focusHome(page);
  const times = [];
  for (let i = 0; i < ROUNDS; i += 1) times.push(await focusHome(page));
  const drawn = median(times);
  console.log(`Home focus to fully drawn: first ${first.toFixed(0)} ms, median of ${String(ROUNDS)} later ${drawn.toFixed(0)} ms (target ${String(DRAWN_TARGET_MS)} ms: ${drawn < DRAWN_TARGET_MS ? 'met' : 'MISSED'})`);
} finally {
  await browser?.close().catch(() => undefined);
  await site?.stop();
  await backend.stop();
  await rm(dist, { recursive: true, force: true });
}
