// The PDF reader's viewer page in Chromium, alone: the page the reader generates, in a frame with
// the reader's sandbox and bridge under the application page's content policy, drawing a local
// ten-page PDF with the application's own pdf.js, one document after another in the same frame.
import assert from 'node:assert/strict';
import { copyFile, mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { runnerImport } from 'vite';
import { tenPagePdf } from './fixture/tenPages.mjs';
import { waitFor } from '../budget.mjs';
import { BUILD_DIR, ROOT, STEP_MS, launchBrowser, openPage, policyViolations, serveStatic } from './harness.mjs';

const PDFJS = 'pdfjs/3.11.174';
const FRAME_ID = 'mvwv1';

// The host page: one frame as the reader's WebView makes it, and the messages it hears from it.
// Its own script comes first; the application's content policy governs all that follows, and the
// frame takes it.
const hostPage = (policy) => `<!doctype html><html><head><meta charset="utf-8">
<script>
  window.messages = [];
  window.addEventListener('message', (event) => {
    const frame = document.querySelector('iframe');
    if (!frame || event.source !== frame.contentWindow) return;
    const data = event.data;
    window.messages.push(data && data.__mvWebView === ${JSON.stringify(FRAME_ID)} ? JSON.parse(data.data) : { raw: String(data) });
  });
  window.openViewer = (html, sandbox) => {
    document.querySelector('iframe')?.remove();
    window.messages = [];
    const frame = document.createElement('iframe');
    frame.setAttribute('sandbox', sandbox);
    frame.style.cssText = 'display:block;border:0;width:800px;height:600px';
    document.body.style.margin = '0';
    frame.srcdoc = html;
    document.body.appendChild(frame);
  };
  window.callPage = (name, args) => {
    document.querySelector('iframe').contentWindow.postMessage({ __mvCall: ${JSON.stringify(FRAME_ID)}, name, args }, '*');
  };
</script>
<meta http-equiv="Content-Security-Policy" content="${policy.replace(/"/g, '&quot;')}">
</head><body></body></html>`;

let folder;
let site;
let browser;
let page;
let viewer;
let bridge;

before(async () => {
  await mkdir(BUILD_DIR, { recursive: true });
  folder = await mkdtemp(path.join(BUILD_DIR, 'e2e-pdf-viewer-'));
  await mkdir(path.join(folder, PDFJS), { recursive: true });
  for (const file of ['pdf.min.js', 'pdf.worker.min.js']) await copyFile(path.join(ROOT, 'node_modules/pdfjs-dist/build', file), path.join(folder, PDFJS, file));
  await writeFile(path.join(folder, 'ten-pages.pdf'), tenPagePdf());
  await writeFile(
    path.join(folder, PDFJS, 'eval-probe.js'),
    'try { parent.postMessage("eval ran: " + eval("6 * 7"), "*"); } catch (error) { parent.postMessage("eval refused: " + error.name, "*"); }',
  );
  const load = async (file) => (await runnerImport(path.join(ROOT, file), { configFile: false, root: path.join(ROOT, 'frontend') })).module;
  viewer = await load('frontend/library/reader/viewerPage.ts');
  bridge = await load('frontend/shell/widgets/frameBridge.ts');
  const { pagePolicy } = await load('frontend/app/pagePolicy.ts');
  await writeFile(path.join(folder, 'index.html'), hostPage(pagePolicy({}, [])));
  site = await serveStatic(folder);
  browser = await launchBrowser();
  page = await openPage(browser, { viewport: { width: 800, height: 600 } });
  // The frame's origin is opaque, so its file requests are cross-origin: the media server answers
  // them with "Access-Control-Allow-Origin: *", and so does this stand-in for it.
  await page.route(
    (url) => url.pathname.endsWith('.pdf'),
    async (route) => {
      const response = await route.fetch();
      await route.fulfill({ response, headers: { ...response.headers(), 'access-control-allow-origin': '*' } });
    },
  );
  await page.goto(site.url);
});

after(async () => {
  await browser?.close();
  await site?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

/** A fresh viewer frame, once its page takes calls. */
async function newViewer() {
  const html = bridge.prepareHtml(viewer.buildPdfViewerHtml({ filesFrom: site.url, pdfjsBase: `${site.url}/${PDFJS}/` }), undefined, FRAME_ID);
  await page.evaluate(([text, sandbox]) => globalThis.openViewer(text, sandbox), [html, bridge.HTML_FRAME_SANDBOX]);
  await heard((m) => m.type === 'ready', '"ready"');
}

/** Document `doc` in the viewer frame, as the reader asks for it. */
const openDocument = (doc, url, startPage) => page.evaluate((args) => globalThis.callPage('mentorvaleOpen', args), [doc, url, startPage, '#E2E8F0', 800]);

async function openViewer(url, startPage) {
  await newViewer();
  await openDocument(1, url, startPage);
}

const viewerFrame = () => page.frames().find((frame) => frame !== page.mainFrame());

/** Waits for a message from the frame that passes `check`, and answers it. */
async function heard(check, what) {
  const deadline = Date.now() + STEP_MS;
  while (Date.now() < deadline) {
    const found = (await page.evaluate(() => globalThis.messages)).find(check);
    if (found) return found;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no ${what} message; heard ${JSON.stringify(await page.evaluate(() => globalThis.messages))}`);
}

const drawnPages = () =>
  viewerFrame().evaluate(() =>
    [...globalThis.document.querySelectorAll('canvas')].filter((canvas) => canvas.width > 0).map((canvas) => Number(canvas.parentElement.dataset.page)).sort((a, b) => a - b),
  );

test('opens at the start page, keeps at most seven drawn pages while scrolling, reads a page’s text, and opens the next document in the same worker', async () => {
  const workers = [];
  const started = (worker) => workers.push(worker.url());
  page.on('worker', started);
  await openViewer(`${site.url}/ten-pages.pdf`, 4);
  assert.deepEqual(await heard((m) => m.type === 'loaded', '"loaded"'), { type: 'loaded', total: 10, doc: 1 });
  assert.deepEqual(await heard((m) => m.type === 'page', '"page"'), { type: 'page', page: 4, total: 10, doc: 1 });
  const top = await viewerFrame().evaluate(() => globalThis.document.getElementById('p4').getBoundingClientRect().top);
  assert.ok(Math.abs(top) < 2, `page 4 starts ${top} px from the top`);
  await viewerFrame().waitForFunction(() => globalThis.document.querySelectorAll('canvas').length === 7);
  assert.deepEqual(await drawnPages(), [1, 2, 3, 4, 5, 6, 7]);

  await viewerFrame().evaluate(() => globalThis.scrollTo(0, globalThis.document.getElementById('p7').offsetTop));
  await heard((m) => m.type === 'page' && m.page === 7, 'page 7');
  await viewerFrame().waitForFunction(() => !globalThis.document.querySelector('#p1 canvas, #p2 canvas, #p3 canvas'));
  await viewerFrame().waitForFunction(() => globalThis.document.querySelectorAll('#p10 canvas').length === 1);
  assert.deepEqual(await drawnPages(), [4, 5, 6, 7, 8, 9, 10]);

  await page.evaluate(() => globalThis.callPage('mentorvalePageText', [2, 1]));
  const { text, ...reply } = await heard((m) => m.type === 'text', '"text"');
  assert.deepEqual(reply, { type: 'text', id: 1, page: 2, doc: 1 });
  assert.equal(text.length, 3000);
  assert.ok(text.startsWith('Page 2 line 01 alpha beta gamma'), text.slice(0, 60));
  assert.doesNotMatch(text, /\s\s/);

  // The next document opens in the same frame and the same worker, with nothing of the first left.
  await openDocument(2, `${site.url}/ten-pages.pdf?again`, 9);
  assert.deepEqual(await heard((m) => m.type === 'page' && m.doc === 2, 'page 9'), { type: 'page', page: 9, total: 10, doc: 2 });
  await viewerFrame().waitForFunction(() => globalThis.document.querySelectorAll('canvas[data-drawn]').length === 5);
  assert.deepEqual(await drawnPages(), [6, 7, 8, 9, 10]);
  assert.equal(await viewerFrame().evaluate(() => globalThis.document.querySelectorAll('.slot').length), 10);
  page.off('worker', started);
  assert.equal(workers.length, 1, `pdf.js workers started: ${JSON.stringify(workers)}`);
  assert.deepEqual(policyViolations(page), []);
});

test('an address that tries to close the script stays an address: the page reports an error and gains no markup', async () => {
  await openViewer(`${site.url}/missing</script><b id="injected">x</b><script>parent.postMessage("injected", "*")</script>.pdf`, 1);
  const error = await heard((m) => m.type === 'error', '"error"');
  assert.equal(typeof error.message, 'string');
  const facts = await viewerFrame().evaluate(() => ({
    injected: globalThis.document.getElementById('injected') !== null,
    scripts: globalThis.document.scripts.length,
    hooks: typeof globalThis.mentorvaleGoTo,
  }));
  // The bridge, the settings block, the page's own script and its pdf.js loader.
  assert.deepEqual(facts, { injected: false, scripts: 4, hooks: 'function' });
  assert.deepEqual(
    (await page.evaluate(() => globalThis.messages)).filter((m) => m.raw !== undefined),
    [],
  );
});

test('the viewer page evaluates no text as code: its policy refuses eval even to a script it allows', async () => {
  await openViewer(`${site.url}/ten-pages.pdf`, 1);
  await heard((m) => m.type === 'loaded', '"loaded"');
  assert.deepEqual(policyViolations(page), []);
  // pdf.js compiles font programs with eval where it may; a script from pdf.js's own folder tries.
  await viewerFrame().evaluate((src) => {
    const script = globalThis.document.createElement('script');
    script.src = src;
    globalThis.document.head.appendChild(script);
  }, `${site.url}/${PDFJS}/eval-probe.js`);
  assert.deepEqual(await heard((m) => m.raw?.startsWith('eval '), 'an eval probe'), { raw: 'eval refused: EvalError' });
  // Both the application's policy, which the frame takes, and the viewer page's own refuse it; the
  // frame reports it a moment after the probe hears.
  await waitFor('the refusals to be reported', () => policyViolations(page).length >= 2);
  assert.deepEqual(new Set(policyViolations(page)), new Set(["script-src blocked eval in about by the policy of default-src 'self'", "script-src blocked eval in about by the policy of default-src 'none'"]));
});
