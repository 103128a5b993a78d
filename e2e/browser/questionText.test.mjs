// Question text in Chromium: maths is typeset as MathML and markup from the content stays text.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { BUILD_DIR, buildQuestionTextFixture, launchBrowser, openPage, serveStatic } from './harness.mjs';

let site;
let browser;
let page;

before(async () => {
  site = await serveStatic(await buildQuestionTextFixture(path.join(BUILD_DIR, 'e2e-question-text')));
  browser = await launchBrowser();
  page = await openPage(browser);
  await page.goto(site.url);
  await page.waitForFunction(() => globalThis.fixtureReady === true);
});

after(async () => {
  await browser?.close();
  await site?.stop();
});

test('maths in a question renders as MathML', async () => {
  await page.evaluate(() => globalThis.renderPaper(['Solve $x^2 - 5x + 6 = 0$ for $x$.', 'Evaluate $$\\int_0^1 \\frac{1}{1+x^2}\\,dx$$']));
  const facts = await page.evaluate(() => {
    const doc = globalThis.document;
    const maths = [...doc.querySelectorAll('math')];
    return {
      count: maths.length,
      mathml: maths.every((element) => element.namespaceURI === 'http://www.w3.org/1998/Math/MathML'),
      display: maths.filter((element) => element.getAttribute('display') === 'block').length,
      text: doc.querySelector('[data-question="0"]')?.textContent ?? '',
      // Drawn by the browser's MathML engine: the fraction has a real height.
      fractionHeight: doc.querySelector('mfrac')?.getBoundingClientRect().height ?? 0,
    };
  });
  assert.equal(facts.count, 3);
  assert.equal(facts.mathml, true);
  assert.equal(facts.display, 1);
  assert.ok(!facts.text.includes('$'), facts.text);
  assert.ok(facts.fractionHeight > 10, `the fraction is ${facts.fractionHeight} px high`);
});

test('markup in a question is shown as text, never run', async () => {
  await page.evaluate(() => globalThis.renderPaper(['<img src=x onerror="globalThis.ran=1"> and <b>bold</b>']));
  const facts = await page.evaluate(() => ({ images: globalThis.document.querySelectorAll('[data-question] img').length, ran: globalThis.ran ?? 0 }));
  assert.deepEqual(facts, { images: 0, ran: 0 });
});
