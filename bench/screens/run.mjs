// Screens benchmark, run on demand: node bench/screens/run.mjs
// In headless Chromium at 1280 by 820 against the stand-in backend, with the real built front end,
// for a student with 200 quiz results and a notice for each: the time from the click on a side
// navigation item (or Home's notification button) to the frame in which that screen is drawn with
// its content, on its first open and the median of later ones, beside its floor: the time of the
// screen's own GET requests alone, sent together from here as one round trip.
// MV_BENCH_TRACE=1 lists each first open's requests with their round trips.
import path from 'node:path';
import { mkdtemp, rm } from 'node:fs/promises';
import { createAccount, signInThroughLogin } from '../../e2e/browser/accountSteps.mjs';
import { BUILD_DIR, buildFrontend, FULL_CHROMIUM, launchBrowser, serveStatic, startBackend } from '../../e2e/browser/harness.mjs';
import { failLoudly, median } from '../report.mjs';
import { call, sitQuizzes } from '../student.mjs';

const RESULTS = 200;
const LATER_OPENS = 7;
const FLOOR_ROUNDS = 7;
const FIRST_TARGET_MS = 150;
const LATER_TARGET_MS = 100;
// A screen that is not drawn within this is a failed run.
const DRAWN_WITHIN_MS = 15_000;
// Full speed, then a slower computer's, where heavy first renders show.
const CPU_SLOWDOWNS = [1, 4];

failLoudly('Screens benchmark');

/** Sits `RESULTS` short quizzes; each marked result writes a notice. */
async function seedStudent(base, token) {
  await sitQuizzes(base, token, RESULTS);
  const notices = await call(base, token, 'GET', '/notifications');
  const count = (Array.isArray(notices) ? notices : (notices.data ?? notices.notifications ?? [])).length;
  // The backend lists the newest hundred.
  if (count < Math.min(RESULTS, 100)) throw new Error(`the student's list holds ${String(count)} notifications`);
  return count;
}

// Each screen: how it is opened (a side navigation item, or Home's notification button), the tab
// it is opened from, and what shows once its content is there (texts the page holds; `any` is one
// of them). Loading spinners (progress bars without a value) must be gone as well.
const SCREENS = [
  { name: 'Home', link: 'Home', from: 'Profile', all: ['CONTINUE WHERE YOU STOPPED', 'THIS WEEK', 'UTME STARTS IN'], pictures: true },
  { name: 'Practice', link: 'Practice', from: 'Profile', all: ['Start practice', 'Mathematics'] },
  { name: 'Mock exam', link: 'Mock exam (CBT)', from: 'Profile', all: ['Start mock exam', 'Mathematics'] },
  { name: 'Notes', link: 'Notes', from: 'Profile', all: ['Study Materials', 'Files'] },
  { name: 'Video lessons', link: 'Video lessons', from: 'Profile', all: ['Video Library', 'videos'] },
  { name: 'Flashcards', link: 'Flashcards', from: 'Profile', all: ['mastered'] },
  { name: 'Literature text', link: 'Literature text', from: 'Profile', all: ['by Mentorvale writers'] },
  { name: 'Ask Vale', link: 'Ask Vale', from: 'Profile', all: ['Your study companion', 'What is osmosis?'] },
  { name: 'Notes to quiz', link: 'Notes to quiz', from: 'Profile', all: ['My quizzes'] },
  { name: 'Weekly challenge', link: 'Weekly challenge', from: 'Profile', all: ['taking part'] },
  { name: 'Quiz duel', link: 'Quiz duel', from: 'Profile', all: ['student online', 'Mathematics', 'Join with a code'] },
  { name: 'Leaderboard', link: 'Leaderboard', from: 'Profile', all: ['This Week', 'Bench Student'] },
  { name: 'Games', link: 'Games', from: 'Profile', all: ['student online', 'Mathematics', 'Beat the Clock', 'Survival'] },
  { name: 'My progress', link: 'My progress', from: 'Profile', all: ['CBT', 'Mathematics'], any: ['Solid', 'Getting there', 'Needs work'] },
  { name: 'Help & support', link: 'Help & support', from: 'Profile', all: ['Chat with us on WhatsApp'] },
  { name: 'Settings', link: /Settings$/, from: 'Home', all: ['Edit profile', '@example.com'] },
  { name: 'Notifications', button: 'Notifications', from: 'Home', all: ['You scored'] },
];

const nav = (page) => page.locator('nav[aria-label="Main"]:visible');

/** Brings the main tabs back with `tab` shown, from wherever the last open left the page. */
async function goTo(page, tab) {
  if ((await nav(page).count()) === 0) await page.getByRole('button', { name: /^(go )?back$/i }).first().click();
  await nav(page).waitFor();
  const item = tab === 'Home' ? nav(page).getByRole('link', { name: 'Home', exact: true }) : nav(page).getByRole('link', { name: /Settings$/ });
  await item.click();
  await page.locator(`[data-tab="${tab}"]`).waitFor();
  // The tab's own loads come and go before the timed click.
  await page.waitForLoadState('networkidle');
  if (tab === 'Home') await page.locator('[data-tab="Home"] button[aria-label*="UTME"]').waitFor();
}

/**
 * Watches the page's requests to the API from now on: what each asks, when it started and ended.
 * `stop` answers the GET routes, the page's own access token (a sign-in from here would end the
 * page's session), the requests sent twice, and the round trips: a request started after another
 * of the same open had answered waited for it, so it is a round later.
 */
function watchRequests(page, apiBase) {
  const seen = new Map();
  const started = (request) => {
    if (request.url().startsWith(apiBase)) seen.set(request, { route: `${request.method()} ${request.url().slice(apiBase.length)}`, at: performance.now(), end: Infinity, request });
  };
  const ended = (request) => {
    const entry = seen.get(request);
    if (entry) entry.end = performance.now();
  };
  page.on('request', started);
  page.on('requestfinished', ended);
  page.on('requestfailed', ended);
  return async () => {
    await page.waitForLoadState('networkidle');
    page.off('request', started);
    page.off('requestfinished', ended);
    page.off('requestfailed', ended);
    const entries = [...seen.values()].sort((a, b) => a.at - b.at);
    for (const entry of entries) {
      entry.round = 1 + Math.max(0, ...entries.filter((other) => other !== entry && other.end <= entry.at).map((other) => other.round ?? 0));
    }
    if (process.env.MV_BENCH_TRACE) for (const entry of entries) console.log(`  round ${String(entry.round)}: ${entry.route} (${(entry.at - entries[0].at).toFixed(0)} to ${(entry.end - entries[0].at).toFixed(0)} ms)`);
    const gets = entries.filter((entry) => entry.route.startsWith('GET '));
    const token = gets.map((entry) => /^Bearer (.+)$/.exec(entry.request.headers().authorization ?? '')?.[1]).find(Boolean) ?? null;
    const routes = gets.map((entry) => entry.route.slice(4));
    const twice = [...new Set(routes.filter((route, i) => routes.indexOf(route) !== i))];
    return { routes, token, twice, rounds: Math.max(0, ...entries.map((entry) => entry.round)), all: entries.length };
  };
}

/**
 * Clicks the screen's item and answers the milliseconds from the click to the frame it is drawn
 * in; with `apiBase`, also what the open asked of the backend (see watchRequests).
 */
async function open(page, screen, apiBase) {
  await goTo(page, screen.from);
  await page.evaluate(({ all, any, pictures }) => {
    const doc = globalThis.document;
    const shown = (element) => element.getClientRects().length > 0;
    const drawn = () => {
      const text = doc.body.innerText ?? '';
      if (!all.every((part) => text.includes(part))) return false;
      if (any && !any.some((part) => text.includes(part))) return false;
      if ([...doc.querySelectorAll('[role="progressbar"]:not([aria-valuenow])')].some(shown)) return false;
      if (pictures) {
        const images = [...doc.querySelectorAll('[data-tab="Home"] img')];
        if (images.length === 0 || !images.every((img) => img.complete && img.naturalWidth > 0)) return false;
      }
      return true;
    };
    globalThis.__screenDrawn = new Promise((resolve) => {
      let clickedAt = null;
      doc.addEventListener('click', (event) => { clickedAt = event.timeStamp; }, { capture: true, once: true });
      const check = () => {
        if (clickedAt === null || !drawn()) return false;
        globalThis.requestAnimationFrame((frame) => { resolve(frame - clickedAt); });
        return true;
      };
      const observer = new globalThis.MutationObserver(() => {
        if (check()) observer.disconnect();
      });
      observer.observe(doc.body, { childList: true, subtree: true, characterData: true, attributes: true });
      doc.addEventListener('load', () => { if (check()) observer.disconnect(); }, { capture: true });
    });
  }, { all: screen.all, any: screen.any ?? null, pictures: screen.pictures === true });
  const target = screen.button
    ? page.locator('[data-tab="Home"]').getByRole('button', { name: screen.button, exact: true })
    : nav(page).getByRole('link', typeof screen.link === 'string' ? { name: screen.link, exact: true } : { name: screen.link });
  const stop = apiBase ? watchRequests(page, apiBase) : null;
  await target.click();
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => { reject(new Error(`${screen.name} was not drawn with its content within ${String(DRAWN_WITHIN_MS / 1000)} s`)); }, DRAWN_WITHIN_MS);
  });
  try {
    const ms = await Promise.race([page.evaluate(() => globalThis.__screenDrawn), late]);
    return { ms, requests: await stop?.() };
  } finally {
    clearTimeout(timer);
  }
}

/** The wall time of the routes sent together, once each, from here: the screen's one round trip. */
async function floorOf(base, token, routes) {
  const unique = [...new Set(routes)];
  if (unique.length === 0) return 0;
  const times = [];
  for (let i = 0; i < FLOOR_ROUNDS; i += 1) {
    const started = performance.now();
    await Promise.all(unique.map((route) => call(base, token, 'GET', route)));
    times.push(performance.now() - started);
  }
  return median(times);
}

function report(rows, slowdown) {
  const pad = (text, width) => String(text).padEnd(width);
  const num = (ms) => `${ms.toFixed(0)} ms`.padStart(8);
  console.log(`\n${slowdown === 1 ? 'At full speed' : `With the processor slowed ${String(slowdown)} times (Chromium's CPU throttling)`}:`);
  console.log(`${pad('screen', 18)}${'first'.padStart(8)}${'later'.padStart(8)}${'floor'.padStart(8)}  requests  rounds  sent twice`);
  for (const row of rows) {
    const { all, rounds, twice } = row.requests;
    console.log(`${pad(row.screen, 18)}${num(row.first)}${num(row.later)}${num(row.floor)}  ${String(all).padStart(8)}  ${String(rounds).padStart(6)}  ${twice.join(', ') || '-'}`);
  }
  if (slowdown !== 1) return;
  const slowFirst = rows.filter((row) => row.first >= FIRST_TARGET_MS).map((row) => row.screen);
  const slowLater = rows.filter((row) => row.later >= LATER_TARGET_MS).map((row) => row.screen);
  console.log(`first opens under ${String(FIRST_TARGET_MS)} ms: ${slowFirst.length === 0 ? 'met' : `MISSED by ${slowFirst.join(', ')}`}`);
  console.log(`later opens (median of ${String(LATER_OPENS)}) under ${String(LATER_TARGET_MS)} ms: ${slowLater.length === 0 ? 'met' : `MISSED by ${slowLater.join(', ')}`}`);
}

const backend = await startBackend();
const dist = await mkdtemp(path.join(BUILD_DIR, 'bench-screens-dist-'));
let browser;
let site;
try {
  await buildFrontend(dist, backend.url);
  site = await serveStatic(dist);
  const account = await createAccount(backend, { name: 'Bench Student' });
  const seeded = performance.now();
  const notices = await seedStudent(backend.url, account.accessToken);
  console.log(`seeded ${String(RESULTS)} results and their notifications (the list shows ${String(notices)}) in ${((performance.now() - seeded) / 1000).toFixed(1)} s`);

  browser = await launchBrowser([], { executable: FULL_CHROMIUM });
  const apiBase = `${backend.url}/api`;
  for (const slowdown of CPU_SLOWDOWNS) {
    // Each pass in a fresh context, signed in anew, so that its first opens are first opens.
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    await signInThroughLogin(page, { email: account.email, password: account.password, url: site.url });
    // Signed in and settled: the code the shell loads ahead while idle is there, as for a
    // student who has just arrived.
    await page.waitForLoadState('networkidle');
    await page.evaluate(() => new Promise((resolve) => { globalThis.requestIdleCallback(resolve, { timeout: 5000 }); }));
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    const rows = [];
    for (const screen of SCREENS) {
      const { ms: first, requests } = await open(page, screen, apiBase);
      const later = [];
      for (let i = 0; i < LATER_OPENS; i += 1) later.push((await open(page, screen)).ms);
      rows.push({ screen: screen.name, first, later: median(later), floor: await floorOf(apiBase, requests.token, requests.routes), requests });
    }
    report(rows, slowdown);
    await context.close();
  }
} finally {
  await browser?.close().catch(() => undefined);
  await site?.stop();
  await backend.stop();
  await rm(dist, { recursive: true, force: true });
}
