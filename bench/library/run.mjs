// PDF reader benchmark, run on demand: node bench/library/run.mjs
// In headless Chromium against the stand-in backend, with the real built front end at 1280 by 820:
// the time from opening the reader on the stand-in's 50-page document to its first page drawn
// (the first open of the session, and later ones), and the drawn canvases and their pixel memory,
// with the page's JavaScript heap, as the student scrolls to the end: the canvas limit must hold
// memory flat.
import path from 'node:path';
import { mkdtemp, rm } from 'node:fs/promises';
import { createAccount, signInThroughLogin } from '../../e2e/browser/accountSteps.mjs';
import { BUILD_DIR, buildFrontend, launchBrowser, serveStatic, startBackend } from '../../e2e/browser/harness.mjs';
import { failLoudly, median } from '../report.mjs';

const OPENS = 5;

failLoudly('Library benchmark');
const DOCUMENT = /fifty passages/i;

async function openDocumentList(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Notes', exact: true }).click();
  await page.getByRole('button', { name: /^Use of English/ }).first().click();
  await page.getByRole('button', { name: DOCUMENT }).waitFor({ timeout: 15_000 });
}

/** Opens the document and answers the milliseconds from the click to its first canvas drawn. */
async function openOnce(page) {
  const clicked = Date.now();
  await page.getByRole('button', { name: DOCUMENT }).click();
  const frame = await (await page.locator('iframe').first().elementHandle({ timeout: 20_000 })).contentFrame();
  await frame.waitForFunction(() => {
    const canvas = globalThis.document.querySelector('[data-page] canvas');
    return canvas !== null && canvas.width > 0;
  }, null, { timeout: 20_000, polling: 'raf' });
  return { ms: Date.now() - clicked, frame };
}

async function canvasFigures(frame) {
  return frame.evaluate(() => {
    const canvases = [...globalThis.document.querySelectorAll('canvas')];
    return { canvases: canvases.length, megabytes: canvases.reduce((sum, c) => sum + c.width * c.height * 4, 0) / 1048576 };
  });
}

const backend = await startBackend();
const dist = await mkdtemp(path.join(BUILD_DIR, 'bench-library-dist-'));
let browser;
let site;
try {
  await buildFrontend(dist, backend.url);
  site = await serveStatic(dist);
  const account = await createAccount(backend, { name: 'Bench Reader' });
  browser = await launchBrowser();
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const heap = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return (metrics.find((metric) => metric.name === 'JSHeapUsedSize')?.value ?? 0) / 1048576;
  };
  await signInThroughLogin(page, { email: account.email, password: account.password, url: site.url });

  const times = [];
  let frame;
  for (let i = 0; i < OPENS; i += 1) {
    await openDocumentList(page);
    ({ ms: times[i], frame } = await openOnce(page));
    if (i < OPENS - 1) {
      // Back to page 1 for the next open, so each starts at the same place.
      await frame.evaluate(() => { globalThis.mentorvaleGoTo?.(1); });
      await page.waitForTimeout(400);
      await page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
      await page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
    }
  }
  console.log(`reader open to first page drawn (50 pages): first ${String(times[0])} ms, median of later ${String(median(times.slice(1)))} ms`);

  const total = await frame.evaluate(() => globalThis.document.querySelectorAll('[data-page]').length);
  for (const stop of [1, 10, 25, total]) {
    for (let p = 1; p <= stop; p += 1) {
      await frame.evaluate((n) => { globalThis.document.getElementById(`p${String(n)}`)?.scrollIntoView(); }, p);
      await page.waitForTimeout(15);
    }
    await page.waitForTimeout(600);
    const figures = await canvasFigures(frame);
    console.log(`at page ${String(stop)} of ${String(total)}: ${String(figures.canvases)} canvases, ${figures.megabytes.toFixed(1)} MB of canvas pixels, JS heap ${(await heap()).toFixed(1)} MB`);
  }
} finally {
  await browser?.close().catch(() => undefined);
  await site?.stop();
  await backend.stop();
  await rm(dist, { recursive: true, force: true });
}
