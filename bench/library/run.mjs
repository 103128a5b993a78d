// PDF reader benchmark, run on demand: node bench/library/run.mjs [--only chromium|desktop]
// Against the stand-in backend, with the real built front end at 1280 by 820, in headless Chromium
// and in the real desktop window (the host under Xvfb): the time from a click on the stand-in's
// 50-page document to its first page drawn, on the first open of the session and on later ones,
// each beside its floor measured in turn with it (pdf.js loaded straight into the same page, no
// frame and no application code around it, fetching the file and drawing page 1, its worker
// already started); in Chromium also the drawn canvases, their pixel memory and the page's
// JavaScript heap as the student scrolls to the end.
import { spawnSync } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { createAccount, signInThroughLogin } from '../../e2e/browser/accountSteps.mjs';
import { BUILD_DIR as BUILD_SETTING, ROOT, buildFrontend, FULL_CHROMIUM, launchBrowser, serveStatic, startBackend } from '../../e2e/browser/harness.mjs';
import { STEP_MS } from '../../e2e/budget.mjs';

// Absolute: the front-end build would put a relative folder under its own root.
const BUILD_DIR = path.resolve(BUILD_SETTING);
// Each session's first open, and the later ones in it.
const SESSIONS = 3;
const OPENS = 4;
const DOCUMENT = /fifty passages/i;
const PDFJS = 'pdfjs/3.11.174/';
const PAGE_SCRIPT = await readFile(new URL('./page.js', import.meta.url), 'utf8');

class BenchError extends Error {}

const only = (() => {
  const at = process.argv.indexOf('--only');
  const value = at < 0 ? null : process.argv[at + 1];
  if (at >= 0 && value !== 'chromium' && value !== 'desktop') {
    console.error('usage: node bench/library/run.mjs [--only chromium|desktop]');
    process.exit(2);
  }
  return value;
})();

const ms = (value) => `${String(Math.round(value))} ms`;
function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return { median: sorted[Math.floor(sorted.length / 2)], min: sorted[0], max: sorted.at(-1) };
}
const range = ({ median, min, max }) => `${ms(median)} (${ms(min)} to ${ms(max)})`;

/** The reader's opens beside their floors, as the report's lines. */
function report(where, sessions) {
  const firsts = sessions.map(({ opens }) => opens[0]);
  const later = sessions.flatMap(({ opens }) => opens.slice(1));
  const line = (label, opens) => {
    const reader = spread(opens.map(({ open }) => open.ms));
    const floor = spread(opens.map(({ floor: f }) => f));
    console.log(`  ${label.padEnd(12)} ${ms(reader.median).padStart(8)}   floor ${ms(floor.median).padStart(7)}   (median of ${String(opens.length)}; reader ${ms(reader.min)} to ${ms(reader.max)}, floor ${ms(floor.min)} to ${ms(floor.max)})`);
  };
  const phases = (opens) => ['loaded', 'drawn'].map((name) => ms(spread(opens.map(({ open }) => open[name])).median));
  console.log(`${where}: click on the 50-page document to its first page drawn`);
  line('first opens', firsts);
  line('later opens', later);
  const [firstLaid, firstDrawn] = phases(firsts);
  const [laterLaid, laterDrawn] = phases(later);
  console.log(`  medians from the click: laid out ${firstLaid}, page drawn ${firstDrawn} on first opens; ${laterLaid} and ${laterDrawn} on later ones`);
  console.log(`  viewer frame ready ${range(spread(sessions.map(({ readyAt }) => readyAt)))} after the page started`);
}

/** The promise's value, or a BenchError saying `what` when it takes longer than two steps. */
async function within(promise, what) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new BenchError(what)), STEP_MS * 2);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Runs the sessions: each starts the page afresh (`start`), waits for the session's viewer frame
 * (a student's first open comes some seconds after the start), then takes turns: an open of the
 * reader, then one at its floor.
 */
async function sessions({ start, viewerReady, openReader, floorOnce }) {
  const done = [];
  for (let session = 0; session < SESSIONS; session += 1) {
    await start(session);
    const readyAt = await viewerReady();
    const opens = [];
    for (let i = 0; i < OPENS; i += 1) {
      const open = await openReader(session === SESSIONS - 1 && i === OPENS - 1);
      if (!open.ready) throw new BenchError('the viewer frame was not ready at the click after it said so');
      opens.push({ open, floor: await floorOnce() });
    }
    done.push({ readyAt, opens });
  }
  return done;
}

// --- Chromium --------------------------------------------------------------------------------

async function openDocumentList(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Notes', exact: true }).click();
  await page.getByRole('button', { name: /^Use of English/ }).first().click();
  await page.getByRole('button', { name: DOCUMENT }).waitFor();
}

const back = (page) => page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();

/** The viewer's frame; its handle is let go at once, as a kept one would keep the frame alive. */
async function viewerFrame(page) {
  const handle = await page.locator('iframe[title="Content"]').elementHandle();
  const frame = await handle.contentFrame();
  await handle.dispose();
  return frame;
}

async function canvasFigures(frame) {
  return frame.evaluate(() => {
    const canvases = [...globalThis.document.querySelectorAll('canvas')];
    return { canvases: canvases.length, megabytes: canvases.reduce((sum, c) => sum + c.width * c.height * 4, 0) / 1048576 };
  });
}

async function inChromium(backend, account) {
  await mkdir(BUILD_DIR, { recursive: true });
  const dist = await mkdtemp(path.join(BUILD_DIR, 'bench-library-dist-'));
  let browser;
  let site;
  try {
    await buildFrontend(dist, backend.url);
    site = await serveStatic(dist);
    browser = await launchBrowser([], { executable: FULL_CHROMIUM });
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    context.setDefaultTimeout(STEP_MS);
    const page = await context.newPage();
    let fileUrl = null;
    page.on('request', (request) => {
      if (fileUrl === null && /\/media\/[^?#]+\.pdf/.test(request.url())) fileUrl = request.url();
    });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const heap = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      return (metrics.find((metric) => metric.name === 'JSHeapUsedSize')?.value ?? 0) / 1048576;
    };
    // In every page from its start, by the test tool, never through the page's own content policy.
    await context.addInitScript({ content: PAGE_SCRIPT });

    let width = 0;
    const measured = await sessions({
      async start(session) {
        // The sign-in is kept on the device: a reload starts a new session signed in.
        if (session === 0) await signInThroughLogin(page, { email: account.email, password: account.password, url: site.url });
        else await page.reload();
        await page.locator('nav[aria-label="Main"]').waitFor();
        await page.evaluate((base) => globalThis.benchReader.floorStart(base), `/${PDFJS}`);
      },
      viewerReady: () => within(page.evaluate(() => globalThis.benchReader.viewerReady()), 'the viewer frame did not say it was ready'),
      async openReader(last) {
        await openDocumentList(page);
        await page.evaluate(() => {
          globalThis.benchOpened = globalThis.benchReader.armOpen();
        });
        await page.getByRole('button', { name: DOCUMENT }).click();
        const open = await page.evaluate(() => globalThis.benchOpened);
        width = await page.evaluate(() => globalThis.benchReader.pageWidth());
        if (!last) {
          await back(page);
          await back(page);
        }
        return open;
      },
      floorOnce() {
        if (fileUrl === null) throw new BenchError('the reader fetched no PDF from the backend');
        return page.evaluate(([url, w]) => globalThis.benchReader.floorOnce(url, w), [fileUrl, width]);
      },
    });
    report('Chromium, 1280 by 820', measured);

    const frame = await viewerFrame(page);
    const total = await frame.evaluate(() => globalThis.document.querySelectorAll('[data-page]').length);
    for (const stop of [1, 10, 25, total]) {
      for (let p = 1; p <= stop; p += 1) {
        await frame.evaluate((n) => {
          globalThis.document.getElementById(`p${String(n)}`)?.scrollIntoView();
        }, p);
        await page.waitForTimeout(15);
      }
      await page.waitForTimeout(600);
      const figures = await canvasFigures(frame);
      console.log(`  at page ${String(stop)} of ${String(total)}: ${String(figures.canvases)} canvases, ${figures.megabytes.toFixed(1)} MB of canvas pixels, JS heap ${(await heap()).toFixed(1)} MB`);
    }
  } finally {
    await browser?.close().catch(() => undefined);
    await site?.stop();
    await rm(dist, { recursive: true, force: true });
  }
}

// --- The desktop window ----------------------------------------------------------------------

/**
 * The benchmark's server in front of the backend: the page reaches only the backend's origin, so
 * the steps for the agent in the window and their results go through here, and everything else
 * goes on to the backend as it came.
 */
async function benchServer(backendUrl) {
  const backend = new URL(backendUrl);
  const queue = [];
  const polls = [];
  const pending = new Map();
  let nextId = 1;
  let fileUrl = null;
  let url = '';
  const answer = (res, body) => {
    res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' });
    res.end(JSON.stringify(body));
  };
  const server = http.createServer((req, res) => {
    if (req.url === '/bench/next') {
      const step = queue.shift();
      if (step) return answer(res, step);
      const poll = { res, timer: setTimeout(() => answer(res, null), 20_000) };
      polls.push(poll);
      res.on('close', () => {
        clearTimeout(poll.timer);
        const at = polls.indexOf(poll);
        if (at >= 0) polls.splice(at, 1);
      });
      return undefined;
    }
    if (req.url === '/bench/done') {
      let body = '';
      req.on('data', (chunk) => (body += chunk));
      req.on('end', () => {
        answer(res, {});
        const result = JSON.parse(body);
        pending.get(result.id)?.(result);
        pending.delete(result.id);
      });
      return undefined;
    }
    if (fileUrl === null && /^\/media\/[^?#]+\.pdf/.test(req.url ?? '')) fileUrl = `${url}${req.url}`;
    const upstream = http.request({ host: backend.hostname, port: backend.port, method: req.method, path: req.url, headers: req.headers }, (reply) => {
      res.writeHead(reply.statusCode ?? 502, reply.headers);
      reply.pipe(res);
    });
    upstream.on('error', () => res.writeHead(502).end());
    req.pipe(upstream);
    return undefined;
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  url = `http://127.0.0.1:${String(server.address().port)}`;
  const give = (step) => {
    const poll = polls.shift();
    if (poll) {
      clearTimeout(poll.timer);
      answer(poll.res, step);
    } else {
      queue.push(step);
    }
  };
  return {
    url,
    fileUrl: () => fileUrl,
    /** Has the window do a step and answers its value; `answered: false` for a step that ends its page. */
    step(name, args = {}, { answered = true } = {}) {
      const id = nextId++;
      give({ id, do: name, ...args });
      if (!answered) return Promise.resolve(null);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          pending.delete(id);
          reject(new BenchError(`the desktop window did not answer the step "${name}"`));
        }, STEP_MS * 2);
        pending.set(id, (result) => {
          clearTimeout(timer);
          if (result.ok) resolve(result.value);
          else reject(new BenchError(`the step "${name}" failed in the window: ${result.error}`));
        });
      });
    },
    async stop() {
      for (const poll of polls.splice(0)) answer(poll.res, null);
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

const NEEDED = [
  ['Xvfb', 'xvfb'],
  ['openbox', 'openbox'],
  ['xprop', 'x11-utils'],
  ['xdotool', 'xdotool'],
  ['cmake', 'cmake'],
  ['ninja', 'ninja-build'],
];
const has = (command) => spawnSync('sh', ['-c', `command -v ${command}`], { stdio: 'ignore' }).status === 0;

/** The host around the benchmark's build of the front end, built in build/bench-library/host. */
function buildHost(dist) {
  const folder = path.join(BUILD_DIR, 'bench-library', 'host');
  const steps = [
    ['cmake', ['-S', ROOT, '-B', folder, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=RelWithDebInfo', `-DMENTORVALE_DIST_DIR=${dist}`, '-DMENTORVALE_BUILD_TESTS=OFF']],
    ['cmake', ['--build', folder, '--target', 'mentorvale']],
  ];
  for (const [command, args] of steps) {
    const built = spawnSync(command, args, { encoding: 'utf8' });
    if (built.status !== 0) throw new BenchError(`building the host failed:\n${(built.stdout + built.stderr).split('\n').slice(-30).join('\n')}`);
  }
  return path.join(folder, 'src', 'mentorvale');
}

async function inDesktopWindow(backend, account) {
  const missing = NEEDED.filter(([command]) => !has(command)).map(([command, pkg]) => `${command} (Debian package ${pkg})`);
  if (missing.length > 0) throw new BenchError(`the desktop window cannot be measured here: missing ${missing.join(', ')}. Install them (the test command's set-up does) and run again.`);
  const { startDisplay, startHost, tempDir } = await import('../../e2e/desktop/harness.mjs');
  const server = await benchServer(backend.url);
  await mkdir(BUILD_DIR, { recursive: true });
  const dist = await mkdtemp(path.join(BUILD_DIR, 'bench-library-window-dist-'));
  const home = tempDir('mv-bench-library-');
  let display;
  let host;
  try {
    await buildFrontend(dist, server.url);
    // The agent and the measures ride in the build as the application's own files, so the page's
    // content policy stays as it is.
    await copyFile(new URL('./page.js', import.meta.url), path.join(dist, 'bench-page.js'));
    await writeFile(path.join(dist, 'bench-agent.js'), (await readFile(new URL('./agent.js', import.meta.url), 'utf8')).replace('__BENCH_SERVER__', server.url));
    const index = path.join(dist, 'index.html');
    await writeFile(index, (await readFile(index, 'utf8')).replace('</body>', '  <script src="/bench-page.js" defer></script>\n    <script src="/bench-agent.js" defer></script>\n  </body>'));
    console.error('bench/library: building the host around the benchmark\'s front end');
    const binary = buildHost(dist);

    display = await startDisplay();
    // A private session bus with an unlocked keyring, as a desktop session has, for the tokens.
    const wrap = has('dbus-run-session') && has('gnome-keyring-daemon') ? ['dbus-run-session', '--', 'sh', '-c', 'printf mentorvale-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$0"'] : [];
    const env = { XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'), XDG_CONFIG_HOME: path.join(home, 'config') };
    host = startHost(binary, { display: display.display, env, wrap });
    await host.window().catch((error) => {
      throw new BenchError(`the desktop window did not open: ${error.message}\n${host.stderr()}`);
    });

    let width = 0;
    const measured = await sessions({
      async start(session) {
        if (session === 0) await server.step('prepare');
        await server.step('reload', {}, { answered: false });
        if (session === 0) await server.step('signIn', { email: account.email, password: account.password });
        await server.step('floorStart', { base: `/${PDFJS}` });
      },
      viewerReady: () => server.step('viewerReady'),
      async openReader(last) {
        await server.step('openList');
        const open = await server.step('open');
        width = await server.step('pageWidth');
        if (!last) {
          await server.step('back');
          await server.step('back');
        }
        return open;
      },
      floorOnce() {
        const fileUrl = server.fileUrl();
        if (fileUrl === null) throw new BenchError('the reader in the window fetched no PDF from the backend');
        return server.step('floorOnce', { url: fileUrl, width });
      },
    });
    report('Desktop window (WebKitGTK under Xvfb), 1280 by 820', measured);
  } finally {
    await host?.kill();
    await display?.stop();
    await server.stop();
    await rm(dist, { recursive: true, force: true });
    await rm(home, { recursive: true, force: true });
  }
}

// --- The run ---------------------------------------------------------------------------------

const backend = await startBackend();
try {
  const account = await createAccount(backend, { name: 'Bench Reader' });
  if (only !== 'desktop') await inChromium(backend, account);
  if (only !== 'chromium') await inDesktopWindow(backend, account);
} catch (error) {
  console.error(`bench/library: ${error instanceof BenchError ? error.message : (error?.stack ?? String(error))}`);
  process.exitCode = 1;
} finally {
  await backend.stop();
}
