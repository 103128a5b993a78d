// The application page's content policy in Chromium, on the shared build: markup that a fault in
// text rendering let into the page runs nothing and restyles nothing. (Every browser test file also fails when the
// policy refuses anything on the screens it walks through: see startStack's stop.)
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { waitUntil } from './accountSteps.mjs';
import { policyViolations, startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

// What text rendering must never let through, each trying to note that it ran.
const HOSTILE = [
  ['an error handler', `<img src="data:," onerror="globalThis.ran.push('img')">`, 'script-src-attr'],
  ['a toggle handler', `<details open ontoggle="globalThis.ran.push('details')"></details>`, 'script-src-attr'],
  ['a frame of inline script', `<iframe srcdoc="<script>parent.ran.push('frame')</script>"></iframe>`, 'script-src-elem'],
  ['a script address', `<a id="hostile-link" href="javascript:globalThis.ran.push('link')">link</a>`, 'script-src-elem'],
];

test('markup set into the page as QuestionText sets its HTML runs no script', async () => {
  const page = await stack.page();
  await page.goto(stack.site.url);
  await page.locator('#root > *').first().waitFor({ state: 'attached' });
  // The worst a fault in the renderer could do: a question's own markup as an element's HTML.
  await page.evaluate((html) => {
    globalThis.ran = [];
    const box = globalThis.document.createElement('div');
    globalThis.document.body.append(box);
    box.innerHTML = html;
  }, HOSTILE.map(([, markup]) => markup).join(''));
  await page.locator('#hostile-link').click();

  try {
    // Each either runs or is refused; wait until every one has done one or the other.
    const settled = async () => (await page.evaluate(() => globalThis.ran.length)) + policyViolations(page).length >= HOSTILE.length;
    await waitUntil(settled, 'every piece of markup run or refused');
    assert.deepEqual(await page.evaluate(() => globalThis.ran), []);
    const refused = policyViolations(page).map((text) => text.split(' ')[0]);
    assert.deepEqual(refused.sort(), HOSTILE.map(([, , directive]) => directive).sort());
  } finally {
    // Refused on purpose here: the stack's own check is for the screens.
    policyViolations(page).length = 0;
  }
  await page.context().close();
});

test('markup set into the page cannot restyle it: no inline style attribute or element applies', async () => {
  const page = await stack.page();
  await page.goto(stack.site.url);
  await page.locator('#root > *').first().waitFor({ state: 'attached' });
  await page.evaluate(() => {
    const box = globalThis.document.createElement('div');
    globalThis.document.body.append(box);
    box.innerHTML = '<p id="by-attribute" style="color: rgb(1, 2, 3)">a</p><style>#by-element { color: rgb(4, 5, 6) }</style><p id="by-element">b</p>';
  });
  try {
    await waitUntil(async () => policyViolations(page).length >= 2, 'both inline styles refused');
    const colours = await page.evaluate(() => ['by-attribute', 'by-element'].map((id) => globalThis.getComputedStyle(globalThis.document.getElementById(id)).color));
    assert.ok(!colours.includes('rgb(1, 2, 3)') && !colours.includes('rgb(4, 5, 6)'), colours.join(', '));
    // Chromium may report one refused attribute twice.
    const refused = new Set(policyViolations(page).map((text) => text.split(' ')[0]));
    assert.deepEqual([...refused].sort(), ['style-src-attr', 'style-src-elem']);
  } finally {
    policyViolations(page).length = 0;
  }
  await page.context().close();
});
