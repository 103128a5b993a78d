// Shared set-up for the browser end-to-end tests: a front end built against a stand-in backend
// started on a free port with a temporary database, a tiny static server for that build, and
// Debian's Chromium driven through playwright-core.
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { STEP_MS } from '../budget.mjs';

export { STEP_MS };

export const ROOT = fileURLToPath(new URL('../..', import.meta.url));
export const BUILD_DIR = process.env.MV_BUILD_DIR ?? path.join(ROOT, 'build');
export const ARTIFACTS = path.join(BUILD_DIR, 'artifacts');
const BACKEND = path.join(BUILD_DIR, 'backend', 'mentorvale-backend');
// The tests drive Chromium's headless shell: the same engine without the browser's own layers,
// about a quarter less CPU per test. The benchmarks keep the full browser their figures were
// taken in.
const HEADLESS_SHELL = '/usr/bin/chromium-headless-shell';
export const FULL_CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];

function waitForLine(child, pattern, what) {
  return new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start:\n${output}`)), STEP_MS);
    const read = (chunk) => {
      output += chunk;
      const match = pattern.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(match);
      }
    };
    child.stdout?.on('data', read);
    child.stderr?.on('data', read);
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} stopped with ${code}:\n${output}`));
    });
  });
}

/**
 * Starts the stand-in backend on a free port with a temporary database; answers its address and a
 * stop function. `extraArgs` are further flags for it (such as `--clock-offset-seconds`), `env`
 * what its environment holds besides the test's (such as a PATH with stand-in programs).
 */
export async function startBackend(extraArgs = [], { env = {} } = {}) {
  const folder = await mkdtemp(path.join(tmpdir(), 'mentorvale-browser-'));
  const child = spawn(BACKEND, ['--port', '0', '--db', path.join(folder, 'test.db'), '--mailbox', path.join(folder, 'mailbox'), '--fast-hashing', ...extraArgs], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const [, url] = await waitForLine(child, /listening on (http:\/\/127\.0\.0\.1:\d+)/, 'the backend');
  return {
    url,
    folder,
    async stop() {
      // Its database stays open until it has gone: the folder goes after it.
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        await exited;
      }
      await rm(folder, { recursive: true, force: true });
    },
  };
}

/** Builds the front end into `outDir` with the backend at `backendUrl` (its "/api" base). */
export async function buildFrontend(outDir, backendUrl, extraEnv = {}) {
  return viteBuild(outDir, { MV_BASE_URL: `${backendUrl}/api`, ...extraEnv });
}

async function viteBuild(outDir, env) {
  // Builds may run side by side, each into its own folder, which Vite's one-build lock forbids.
  const child = spawn('npx', ['vite', 'build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn', '--bypass-lock'], {
    cwd: ROOT,
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const code = await new Promise((resolve) => child.on('exit', resolve));
  if (code !== 0) throw new Error(`the front-end build failed (${code}):\n${output}`);
  return outDir;
}

// Every browser test file serves one shared build. Each file has its own backend (and some a
// stand-in for the video site) on ports known only at run time, so the build names placeholder
// origins and each file's static server writes its own servers' origins in their place.
const PLACEHOLDER = {
  backend: 'http://backend.mentorvale.invalid',
  videoSite: 'https://video-site.mentorvale.invalid',
};

/** Builds the front end that the browser tests share into `outDir`, with placeholder origins. */
export function buildSharedFrontend(outDir) {
  return viteBuild(outDir, {
    MV_BASE_URL: `${PLACEHOLDER.backend}/api`,
    MV_YOUTUBE_IFRAME_API_URL: `${PLACEHOLDER.videoSite}/iframe_api`,
    MV_YOUTUBE_THUMBNAIL_BASE_URL: PLACEHOLDER.videoSite,
    MV_YOUTUBE_WATCH_BASE_URL: PLACEHOLDER.videoSite,
    MV_YOUTUBE_EMBED_BASE_URL: PLACEHOLDER.videoSite,
  });
}

/** Builds the page that draws texts through QuestionText (window.renderPaper) into `outDir`. */
export async function buildQuestionTextFixture(outDir) {
  const child = spawn('npx', ['vite', 'build', '--config', 'e2e/browser/fixture/vite.config.mjs', '--outDir', outDir, '--bypass-lock'], { cwd: ROOT, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const code = await new Promise((resolve) => child.on('exit', resolve));
  if (code !== 0) throw new Error(`the fixture build failed (${code}):\n${output}`);
  return outDir;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.ico': 'image/x-icon',
  '.png': 'image/png',
};

const REWRITTEN = new Set(['.html', '.js', '.css']);

/**
 * Serves a folder on 127.0.0.1, answering index.html for paths that name no file. `origins` maps
 * texts in the served pages and scripts to what replaces them (the shared build's placeholders).
 */
export async function serveStatic(folder, origins = {}) {
  const replacements = Object.entries(origins);
  const rewrite = (file, body) => {
    if (replacements.length === 0 || !REWRITTEN.has(path.extname(file))) return body;
    let text = body.toString('utf8');
    for (const [from, to] of replacements) text = text.replaceAll(from, to);
    return Buffer.from(text);
  };
  const server = createServer(async (request, response) => {
    const pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    let file = path.join(folder, path.normalize(pathname).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(folder)) file = path.join(folder, 'index.html');
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
    } catch {
      file = path.join(folder, 'index.html');
    }
    try {
      const body = rewrite(file, await readFile(file));
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}

/**
 * Debian's Chromium, headless (`MV_CHROMIUM`, else `executable`, else the headless shell);
 * `extraArgs` are flags on top of the shared ones.
 */
export function launchBrowser(extraArgs = [], { executable = HEADLESS_SHELL } = {}) {
  return chromium.launch({ executablePath: process.env.MV_CHROMIUM ?? executable, args: [...CHROMIUM_FLAGS, ...extraArgs] });
}

const VIOLATIONS = new WeakMap();
const VIOLATION_MARK = '[content policy] ';

/**
 * What the content policy refused in a page opened by `openPage`, in any of its frames, as text:
 * the directive, what it blocked, the document and the policy's first directive. Live: it grows as
 * the page goes on.
 */
export function policyViolations(page) {
  return VIOLATIONS.get(page) ?? [];
}

/**
 * A page in a fresh browser context (its own storage) whose waits, clicks and navigations may each
 * take the step budget. `options` are the context's (viewport, colour scheme and so on). Every
 * frame reports what its content policy refuses (see policyViolations).
 */
export async function openPage(browser, options = {}) {
  const context = await browser.newContext(options);
  context.setDefaultTimeout(STEP_MS);
  context.setDefaultNavigationTimeout(STEP_MS);
  await context.addInitScript((mark) => {
    globalThis.document?.addEventListener('securitypolicyviolation', (event) => {
      const policy = event.originalPolicy.split(';')[0];
      globalThis.console.error(`${mark}${event.effectiveDirective} blocked ${event.blockedURI || '(inline)'} in ${event.documentURI} by the policy of ${policy}`);
    });
  }, VIOLATION_MARK);
  const page = await context.newPage();
  const violations = [];
  VIOLATIONS.set(page, violations);
  page.on('console', (message) => {
    const text = message.text();
    if (text.startsWith(VIOLATION_MARK)) violations.push(text.slice(VIOLATION_MARK.length));
  });
  page.on('pageerror', (error) => console.log(`[page] ${error.message}`));
  return page;
}

/**
 * Waits until the page's animations and transitions that end have ended, for a screenshot or a
 * measurement of something that slides or fades in. Those started by the last drawing count too.
 */
export async function animationsSettled(page) {
  const settled = await page.evaluate(async (budget) => {
    const frame = () => new Promise((resolve) => globalThis.requestAnimationFrame(() => resolve()));
    const deadline = Date.now() + budget;
    while (Date.now() < deadline) {
      await frame();
      await frame();
      const running = globalThis.document
        .getAnimations()
        .filter((animation) => animation.playState === 'running' && Number.isFinite(animation.effect?.getComputedTiming().endTime));
      if (running.length === 0) return true;
      await Promise.race([Promise.all(running.map((animation) => animation.finished.catch(() => undefined))), new Promise((resolve) => setTimeout(resolve, budget))]);
    }
    return false;
  }, STEP_MS);
  if (!settled) throw new Error('the page never stopped animating');
}

/**
 * The shared build: the folder the test command built (MV_E2E_DIST), or, for a file run on its
 * own, one built now for this file alone. Answers the folder and whether to remove it after.
 */
async function sharedBuild() {
  if (process.env.MV_E2E_DIST) return { dist: process.env.MV_E2E_DIST, own: false };
  await mkdir(BUILD_DIR, { recursive: true });
  const dist = await mkdtemp(path.join(BUILD_DIR, 'e2e-browser-dist-'));
  await buildSharedFrontend(dist);
  return { dist, own: true };
}

/**
 * Everything a browser test needs: the backend, the shared build served against it, and a
 * browser. `videoSite` is the origin of a stand-in for the video site, `backendArgs` further
 * flags for the backend. `stop` ends them all.
 */
export async function startStack({ videoSite, backendArgs = [] } = {}) {
  const [backend, build] = await Promise.all([startBackend(backendArgs), sharedBuild()]);
  const site = await serveStatic(build.dist, {
    [PLACEHOLDER.backend]: backend.url,
    ...(videoSite ? { [PLACEHOLDER.videoSite]: videoSite } : {}),
  });
  const browser = await launchBrowser();
  await mkdir(ARTIFACTS, { recursive: true });
  const pages = [];
  return {
    backend,
    site,
    browser,
    /** A fresh page (its own storage) of the given size. */
    async page({ width = 1280, height = 820, colorScheme = 'light', reducedMotion = 'no-preference' } = {}) {
      const page = await openPage(browser, { viewport: { width, height }, colorScheme, reducedMotion });
      pages.push(page);
      return page;
    },
    async stop() {
      // A test closes its pages when it passes: what is still open shows where one stopped.
      const file = path.basename(process.argv[1] ?? 'browser', '.test.mjs');
      for (const [at, page] of pages.entries()) {
        if (!page.isClosed()) await page.screenshot({ path: path.join(ARTIFACTS, `left-open-${file}-${String(at + 1)}.png`) }).catch(() => undefined);
      }
      await browser.close().catch(() => undefined);
      await site.stop();
      await backend.stop();
      if (build.own) await rm(build.dist, { recursive: true, force: true });
      // Every screen a file walked through ran within the page's content policy.
      const refused = pages.flatMap((page) => policyViolations(page));
      if (refused.length > 0) throw new Error(`the content policy refused:\n${[...new Set(refused)].join('\n')}`);
    },
  };
}

/** Writes one entry into the application's key-value store (IndexedDB "mentorvale", store "kv"). */
export function setStoredItem(page, key, value) {
  return page.evaluate(
    ([k, v]) =>
      new Promise((resolve, reject) => {
        const open = globalThis.indexedDB.open('mentorvale', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('kv');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('kv', 'readwrite');
          tx.objectStore('kv').put(v, k);
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    [key, value],
  );
}

/**
 * Opens the app at `url` with `items` already in its key-value store. They are written on a blank
 * page of the app's origin before the app first loads: written after, they could come too late
 * for what the app reads as it starts (the splash decides where to go when it ends, which a busy
 * machine may reach first).
 */
export async function startApp(page, url, items = {}) {
  const blank = new URL('/__storage__', url).href;
  const serveBlank = (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>storage</title>' });
  await page.route(blank, serveBlank);
  try {
    await page.goto(blank);
    for (const [key, value] of Object.entries(items)) await setStoredItem(page, key, value);
  } finally {
    await page.unroute(blank, serveBlank);
  }
  await page.goto(url);
}

/** The key under which the signed-in student (the guest with nobody signed in) keeps their own `base`. */
export async function ownedKey(page, base) {
  const user = JSON.parse((await getStoredItem(page, 'user')) ?? 'null');
  const id = user?.id ?? user?._id;
  return id === undefined || id === null ? `${base}.guest` : `${base}.account.${String(id)}`;
}

/** The key of the signed-in student's AI-sharing answer (each account keeps its own). */
export function aiConsentKey(page) {
  return ownedKey(page, 'mentorvale.aiConsent.v1');
}

/** Reads one entry of the application's key-value store. */
export function getStoredItem(page, key) {
  return page.evaluate(
    (k) =>
      new Promise((resolve, reject) => {
        const open = globalThis.indexedDB.open('mentorvale', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('kv');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const request = open.result.transaction('kv').objectStore('kv').get(k);
          request.onsuccess = () => {
            open.result.close();
            resolve(request.result ?? null);
          };
          request.onerror = () => reject(request.error);
        };
      }),
    key,
  );
}
