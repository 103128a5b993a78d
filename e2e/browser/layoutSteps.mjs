// Steps that check how a screen is drawn: rows that scroll sideways kept at their full height, and
// the way back to the side navigation from any stacked screen.
import assert from 'node:assert/strict';
import { waitFor } from '../budget.mjs';

export const SIDE_NAV = 'nav[aria-label="Main"]';

/**
 * Every shown element that scrolls sideways but not down, with its drawn inner height, its
 * content's height and its tallest child's. A column that scrolls down computes a sideways
 * overflow of "auto" too: what the element itself declares tells the two apart. Runs in the page.
 */
function sidewaysRows() {
  const scrolling = new Set(['auto', 'scroll']);
  const nameOf = (element) => {
    const labelledBy = element.getAttribute('aria-labelledby');
    const label = element.getAttribute('aria-label') ?? (labelledBy ? globalThis.document.getElementById(labelledBy)?.textContent : null);
    return label ? `"${label}"` : `the row starting "${(element.textContent ?? '').trim().slice(0, 24)}"`;
  };
  const rows = [];
  for (const element of globalThis.document.querySelectorAll('body *')) {
    const computed = globalThis.getComputedStyle(element);
    // Content that the browser skips drawing (off screen under content-visibility) has no size yet.
    if (!scrolling.has(computed.overflowX) || !element.checkVisibility({ contentVisibilityAuto: true })) continue;
    const own = element.style;
    const scrollsDown = own.overflowX ? scrolling.has(own.overflowY) : scrolling.has(computed.overflowY);
    if (scrollsDown) continue;
    const children = [...element.children].filter((child) => child.checkVisibility({ contentVisibilityAuto: true }));
    rows.push({
      name: nameOf(element),
      drawn: element.clientHeight,
      content: element.scrollHeight,
      tallestChild: Math.max(0, ...children.map((child) => Math.round(child.getBoundingClientRect().height))),
    });
  }
  return rows;
}

/**
 * Fails naming each row that scrolls sideways drawn shorter than what it holds: a box that scrolls
 * has no minimum height of its own in a flex column, so a column short of room can squeeze such a
 * row into a strip that a click by role still finds but a student can neither read nor aim at.
 * Answers the names of the rows found.
 */
export async function assertRowsWhole(page, where) {
  const rows = await page.evaluate(sidewaysRows);
  const squashed = rows.filter((row) => row.content > row.drawn + 1 || row.tallestChild > row.drawn + 1);
  assert.deepEqual(
    squashed.map((row) => `${row.name}: drawn ${String(row.drawn)} px high for ${String(Math.max(row.content, row.tallestChild))} px of content`),
    [],
    `rows squashed in ${where}`,
  );
  return rows.map((row) => row.name);
}

/** Goes back screen by screen until the side navigation shows. */
export async function backToSideNav(page) {
  const nav = page.locator(SIDE_NAV);
  await waitFor('the side navigation', async () => {
    if (await nav.isVisible()) return true;
    // Screens under the top one keep their own back buttons, hidden.
    const back = page.getByRole('button', { name: /^(Back|Go back|Back to games)$/ }).filter({ visible: true }).first();
    if ((await back.count()) > 0) await back.click();
    return false;
  });
  return nav;
}

/** Goes back until the side navigation shows, then follows its link. */
export async function sideLink(page, name) {
  const nav = await backToSideNav(page);
  await nav.getByRole('link', { name, exact: true }).click();
}
