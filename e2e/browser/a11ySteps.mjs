// Steps that check a screen as a student who reads small text or uses a screen reader meets it,
// with axe-core: text contrast, and controls, fields and pictures that say what they are.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';

const AXE_FILE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
// Served from the app's own origin, so the page's content policy lets it run as it stands.
const AXE_PATH = '/__checks__/axe.min.js';

// What is checked: contrast of text against what is drawn under it, and every control, field,
// frame and picture having a name; ARIA used as its roles and states allow.
const RULES = [
  'color-contrast',
  'button-name',
  'link-name',
  'label',
  'select-name',
  'input-button-name',
  'image-alt',
  'svg-img-alt',
  'role-img-alt',
  'frame-title',
  'aria-command-name',
  'aria-input-field-name',
  'aria-toggle-field-name',
  'aria-progressbar-name',
  'aria-meter-name',
  'aria-dialog-name',
  'aria-allowed-attr',
  'aria-required-attr',
  'aria-required-children',
  'aria-required-parent',
  'aria-valid-attr',
  'aria-valid-attr-value',
  'aria-roles',
  'aria-hidden-focus',
  'nested-interactive',
];

/** Makes axe-core available to the pages of `page`'s context, at every load. */
export async function serveAxe(page, siteUrl) {
  const source = await readFile(AXE_FILE);
  await page.context().route(new URL(AXE_PATH, siteUrl).href, (route) => route.fulfill({ contentType: 'text/javascript', body: source }));
}

// Layers fixed over the page's edge (the desktop scroll buttons) lie over the text beneath, where
// axe then leaves the contrast unmeasured: they are lifted for that one rule, and their own names
// are checked with the others.
const OVERLAYS = ['#mv-scroll-buttons'];

async function run(page, rules, exclude) {
  return page.evaluate(
    async ({ rules: values, exclude: left }) => {
      const result = await globalThis.axe.run(
        { include: [globalThis.document], exclude: left.map((selector) => [selector]) },
        { runOnly: { type: 'rule', values }, resultTypes: ['violations'] },
      );
      return result.violations.map((violation) => ({
        id: violation.id,
        nodes: violation.nodes.map((node) => ({ html: node.html.slice(0, 160), summary: node.failureSummary ?? '' })),
      }));
    },
    { rules, exclude },
  );
}

const liftOverlays = (page, lifted) =>
  page.evaluate(
    ({ selectors, hidden }) => {
      for (const selector of selectors) {
        const layer = globalThis.document.querySelector(selector);
        if (layer instanceof globalThis.HTMLElement) layer.style.visibility = hidden ? 'hidden' : '';
      }
    },
    { selectors: OVERLAYS, hidden: lifted },
  );

/**
 * Runs the checks over what the page shows now (`exclude`: selectors of parts left out) and
 * answers each fault as a line: the rule, the element and what axe says of it.
 */
export async function accessibilityFaults(page, { exclude = [] } = {}) {
  if (!(await page.evaluate(() => 'axe' in globalThis))) await page.addScriptTag({ url: AXE_PATH });
  const violations = await run(page, RULES.filter((rule) => rule !== 'color-contrast'), exclude);
  await liftOverlays(page, true);
  try {
    violations.push(...(await run(page, ['color-contrast'], exclude)));
  } finally {
    await liftOverlays(page, false);
  }
  return violations.flatMap((violation) =>
    violation.nodes.map((node) => `${violation.id}: ${node.html}\n    ${node.summary.replace(/\s*\n\s*/g, ' ')}`),
  );
}

/**
 * Scrolls the page's scrolling columns (those of the dialog on top, when one is open; the side
 * navigation's list too) from top to bottom a view at a time, then back to the top. Runs in the
 * page: `step` is 'first' (to the top; answers whether there is more below), 'next' (answers
 * whether any moved) or 'reset'.
 */
function scrollColumns(step) {
  const document = globalThis.document;
  const open = [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].filter((dialog) => dialog.checkVisibility());
  const scopes = open.length > 0 ? [open.at(-1)] : [document.body];
  const columns = scopes.flatMap((scope) => [scope, ...scope.querySelectorAll('*')]).filter((element) => {
    const overflow = globalThis.getComputedStyle(element).overflowY;
    return (overflow === 'auto' || overflow === 'scroll') && element.scrollHeight > element.clientHeight + 1 && element.checkVisibility();
  });
  if (step !== 'next') {
    for (const column of columns) column.scrollTop = 0;
    return columns.length > 0;
  }
  let moved = false;
  for (const column of columns) {
    const before = column.scrollTop;
    column.scrollTop = before + Math.max(1, Math.floor(column.clientHeight * 0.8));
    moved ||= column.scrollTop > before;
  }
  return moved;
}

/**
 * The faults in all of what the screen holds, not only what is in view: contrast is measured on
 * what is drawn, so the screen's columns are scrolled through and checked at each view.
 */
export async function accessibilityFaultsThroughout(page, options) {
  const faults = new Set();
  const more = await page.evaluate(scrollColumns, 'first');
  for (;;) {
    for (const fault of await accessibilityFaults(page, options)) faults.add(fault);
    if (!more || !(await page.evaluate(scrollColumns, 'next'))) break;
  }
  await page.evaluate(scrollColumns, 'reset');
  return [...faults];
}

/** Fails listing every fault that the checks find in what the page shows now. */
export async function assertAccessible(page, where, options) {
  assert.deepEqual(await accessibilityFaults(page, options), [], `accessibility faults in ${where}`);
}
