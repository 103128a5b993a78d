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

/**
 * Runs the checks over what the page shows now (`exclude`: selectors of parts left out, each
 * with the reason beside it where it is given) and answers each fault as a line: the rule, the
 * element and what axe says of it.
 */
export async function accessibilityFaults(page, { exclude = [] } = {}) {
  if (!(await page.evaluate(() => 'axe' in globalThis))) await page.addScriptTag({ url: AXE_PATH });
  const violations = await page.evaluate(
    async ({ rules, exclude: left }) => {
      const result = await globalThis.axe.run(
        { include: [globalThis.document], exclude: left.map((selector) => [selector]) },
        { runOnly: { type: 'rule', values: rules }, resultTypes: ['violations'] },
      );
      return result.violations.map((violation) => ({
        id: violation.id,
        nodes: violation.nodes.map((node) => ({ target: node.target.join(' '), html: node.html.slice(0, 160), summary: node.failureSummary ?? '' })),
      }));
    },
    { rules: RULES, exclude },
  );
  return violations.flatMap((violation) =>
    violation.nodes.map((node) => `${violation.id}: ${node.html}\n    ${node.summary.replace(/\s*\n\s*/g, ' ')}`),
  );
}

/** Fails listing every fault that the checks find in what the page shows now. */
export async function assertAccessible(page, where, options) {
  assert.deepEqual(await accessibilityFaults(page, options), [], `accessibility faults in ${where}`);
}
