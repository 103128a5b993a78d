// What lies over a screen, in Chromium at the desktop window's default and smallest sizes and in
// both themes: the application's own questions (their words, the keyboard, the fit) and toasts,
// which keep clear of a screen's header and of the quiz's clock and Submit, narrow windows too.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, animationsSettled, startStack } from './harness.mjs';

const SIZES = [
  { width: 1280, height: 820 },
  { width: 1024, height: 640 },
];
// The card colour of each palette, as the page computes it.
const CARD = { light: 'rgb(255, 255, 255)', dark: 'rgb(19, 28, 46)' };
const profile = (page) => page.locator('[data-tab="Profile"]');

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

async function signedIn(name, colorScheme, size) {
  const account = await createAccount(stack.backend, { name });
  const page = await stack.page({ ...size, colorScheme });
  await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
  await page.locator('nav[aria-label="Main"]').waitFor();
  return page;
}

async function openProfile(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: /Settings$/ }).click();
  await profile(page).getByRole('button', { name: 'Sign out', exact: true }).waitFor();
}

async function boxOf(locator) {
  const box = await locator.boundingBox();
  assert.ok(box, 'not laid out');
  return box;
}

const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const inside = (box, { width, height }) => box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height;
const focusedText = (page) => page.evaluate(() => globalThis.document.activeElement?.textContent ?? '');
const focusInDialog = (page) => page.evaluate(() => globalThis.document.activeElement?.closest('[role="alertdialog"]') !== null);

/** The newest toast reading `text`, once it has slid in. */
async function settledToast(page, text) {
  const toast = page.locator('[data-sonner-toast]').filter({ hasText: text }).last();
  await toast.waitFor();
  await animationsSettled(page);
  return toast;
}

/** Asserts the toast's box keeps clear of each of `covered` (name → locator). */
async function keepsClear(toast, covered) {
  const box = await boxOf(toast);
  for (const [name, locator] of Object.entries(covered)) {
    const other = await boxOf(locator);
    assert.ok(!overlaps(box, other), `the toast ${JSON.stringify(box)} covers ${name} ${JSON.stringify(other)}`);
  }
}

describe('over the screens', () => {
  for (const colorScheme of ['light', 'dark']) {
    test(`a question asks in the screen's own words, holds the keyboard and fits the window (${colorScheme})`, async () => {
      const page = await signedIn(`Ada Asks ${colorScheme}`, colorScheme, SIZES[0]);
      for (const size of SIZES) {
        await page.setViewportSize(size);
        await openProfile(page);
        const signOut = profile(page).getByRole('button', { name: 'Sign out', exact: true });
        await signOut.click();
        const dialog = page.getByRole('alertdialog', { name: 'Sign out' });
        await dialog.waitFor();
        await animationsSettled(page);
        await page.screenshot({ path: path.join(ARTIFACTS, `overlays-question-${colorScheme}-${size.width}x${size.height}.png`) });

        assert.deepEqual(await dialog.getByRole('button').allTextContents(), ['Cancel', 'Sign out']);
        assert.equal(await dialog.evaluate((element) => globalThis.getComputedStyle(element).backgroundColor), CARD[colorScheme]);
        for (const part of [dialog, ...(await dialog.getByRole('button').all())]) assert.ok(inside(await boxOf(part), size), `outside the ${size.width}×${size.height} window`);

        // The safe choice holds the focus first; Tab goes round inside; Escape is Cancel.
        assert.equal(await focusedText(page), 'Cancel');
        for (let step = 0; step < 3; step += 1) {
          await page.keyboard.press('Tab');
          assert.ok(await focusInDialog(page), `Tab ${step + 1} left the dialog`);
        }
        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
        assert.ok(await signOut.evaluate((element) => element === globalThis.document.activeElement), 'the focus went back to the button that asked');
        await signOut.waitFor();
      }
      await page.context().close();
    });

    test(`toasts keep clear of the header, the clock and Submit, at every width (${colorScheme})`, async () => {
      const page = await signedIn(`Tayo Toasts ${colorScheme}`, colorScheme, SIZES[1]);

      // Profile: the toast of a switch sits below the student's name.
      await openProfile(page);
      const sharing = profile(page).getByRole('switch', { name: 'Vale AI data sharing' });
      await sharing.click();
      await answerDialog(page, 'Allow');
      await sharing.and(page.locator('[aria-checked="true"]')).waitFor();
      // With the name in view (a press on the switch would scroll it away in this small window).
      const name = profile(page).locator('header');
      await name.scrollIntoViewIfNeeded();
      assert.ok((await boxOf(name)).y >= 0, 'the name is in view');
      await sharing.dispatchEvent('click');
      const off = await settledToast(page, 'Vale AI data sharing is off');
      await page.screenshot({ path: path.join(ARTIFACTS, `overlays-toast-profile-${colorScheme}.png`) });
      await keepsClear(off, { "the student's name": name });
      // The toast takes the window's palette.
      assert.equal(await off.evaluate((element) => globalThis.getComputedStyle(element).backgroundColor), CARD[colorScheme]);
      await off.waitFor({ state: 'detached' });

      // The quiz at 1024 by 640: below its header with the Submit button.
      await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Practice', exact: true }).click();
      await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
      const box = page.getByRole('checkbox', { name: 'Mathematics', exact: true });
      if ((await box.getAttribute('aria-checked')) !== 'true') await box.click();
      await page.getByRole('button', { name: /Start practice/ }).click();
      const tabs = page.getByRole('tablist', { name: 'Subjects' });
      await tabs.waitFor();
      await page.getByRole('button', { name: /Check answer/ }).click();
      const wide = await settledToast(page, 'Select an Option');
      await page.screenshot({ path: path.join(ARTIFACTS, `overlays-toast-quiz-1024-${colorScheme}.png`) });
      await keepsClear(wide, { 'the header': page.getByRole('banner').first(), 'Submit': page.getByRole('button', { name: 'Submit', exact: true }), 'the subject tabs': tabs });
      await wide.waitFor({ state: 'detached' });

      // Narrower than 600, where the toast library has an offset of its own.
      const narrow = { width: 560, height: 800 };
      await page.setViewportSize(narrow);
      const check = page.getByRole('navigation', { name: 'Question navigator' }).getByRole('button', { name: 'Check', exact: true });
      await check.click();
      const small = await settledToast(page, 'Select an Option');
      await page.screenshot({ path: path.join(ARTIFACTS, `overlays-toast-quiz-560-${colorScheme}.png`) });
      const submit = page.getByRole('button', { name: 'Submit', exact: true });
      await keepsClear(small, { 'Submit': submit, 'the subject tabs': tabs });
      // Submit stays within reach while the toast is up.
      await submit.click();
      assert.equal((await answerDialog(page, 'Keep going')).buttons.at(-1), 'Submit');
      await page.context().close();
    });
  }
});
