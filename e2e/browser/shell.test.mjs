// The shell in Chromium, as a student meets it: the splash, the two arrangements of the main tabs,
// the kept theme and the error boundary, against the real stand-in backend.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, animationsSettled, getStoredItem, ownedKey, setStoredItem, startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const LOGO = 'role=img[name="Mentorvale UTME"]';
const SIDE_NAV = 'nav[aria-label="Main"]';
const BOTTOM_BAR = 'nav[aria-label="Tabs"]';

// A guest who has been through onboarding: the splash goes on to the main tabs.
async function openAsGuest(page) {
  await page.goto(stack.site.url);
  await setStoredItem(page, 'mentorvale_guest_mode', 'true');
  await setStoredItem(page, 'onboarding_profile', JSON.stringify({ completed: true, completedAt: new Date().toISOString(), motivation: null, weakSubjects: [], valeCharacter: null, syncedToProfile: true }));
  await page.reload();
  return page;
}

async function openApp(options) {
  return openAsGuest(await stack.page(options));
}

const background = (page, selector) => page.locator(selector).evaluate((element) => globalThis.getComputedStyle(element).backgroundColor);

// Notes, on the page's own clock, when the logo and the side navigation first appear: the test's
// own readings lag behind the page by a varying amount on a busy machine.
async function watchSplash(page) {
  await page.addInitScript(() => {
    const seen = {};
    globalThis.__splashSeen = seen;
    const look = () => {
      seen.logo ??= globalThis.document.querySelector('[aria-label="Mentorvale UTME"]') ? performance.now() : undefined;
      seen.nav ??= globalThis.document.querySelector('nav[aria-label="Main"]') ? performance.now() : undefined;
    };
    new globalThis.MutationObserver(look).observe(globalThis.document, { childList: true, subtree: true, attributes: true });
  });
  return page;
}

async function splashShownFor(page) {
  await page.locator(SIDE_NAV).waitFor();
  const seen = await page.evaluate(() => globalThis.__splashSeen);
  assert.ok(seen.logo !== undefined && seen.nav !== undefined, 'the logo and then the main tabs were seen');
  return seen.nav - seen.logo;
}

describe('splash screen', () => {
  for (const colorScheme of ['light', 'dark']) {
    test(`shows the logo for 3.1 seconds, then the main tabs (${colorScheme})`, async () => {
      const page = await openAsGuest(await watchSplash(await stack.page({ colorScheme })));
      await page.locator(LOGO).waitFor();
      assert.equal(await page.getByText('Mentorvale UTME 2027').count(), 1);
      // Drawn in: the finished picture has begun to show over the drawing (or the splash is gone).
      await page.waitForFunction(() => Number(globalThis.document.querySelector('[data-part="finished"]')?.style.opacity ?? 1) > 0);
      await page.screenshot({ path: path.join(ARTIFACTS, `splash-${colorScheme}.png`) });
      const shown = await splashShownFor(page);
      assert.ok(shown >= 3000, `the splash left after ${shown} ms`);
      assert.equal(await page.locator(LOGO).count(), 0);
      await animationsSettled(page);
      await page.screenshot({ path: path.join(ARTIFACTS, `main-tabs-${colorScheme}.png`) });
      await page.context().close();
    });
  }
});

describe('splash screen with reduced motion', () => {
  test('shows the finished logo at once and still waits the full 3.1 seconds', async () => {
    const page = await openAsGuest(await watchSplash(await stack.page({ reducedMotion: 'reduce' })));
    await page.locator(LOGO).waitFor();
    assert.equal(await page.locator('[data-part="finished"]').evaluate((element) => element.style.opacity), '1');
    const shown = await splashShownFor(page);
    assert.ok(shown >= 3000, `the splash left after ${shown} ms`);
    await page.context().close();
  });
});

describe('main tabs', () => {
  test('at 1024 pixels the side navigation shows, at 1023 the bottom bar', async () => {
    // Signed in, so that every tab shows (a guest has no Study tab).
    const page = await stack.page({ width: 1024, height: 800 });
    await signInThroughLogin(page, { ...(await createAccount(stack.backend)), url: stack.site.url });
    await page.locator(SIDE_NAV).waitFor();
    assert.equal(await page.locator(BOTTOM_BAR).count(), 0);
    await page.setViewportSize({ width: 1023, height: 800 });
    await page.locator(BOTTOM_BAR).waitFor();
    assert.equal(await page.locator(SIDE_NAV).count(), 0);
    assert.deepEqual(await page.locator(`${BOTTOM_BAR} [role="tab"]`).allTextContents(), ['Home', 'Videos', 'Study', 'Profile']);
    await page.context().close();
  });

  test('the shown tab is kept for the next start', async () => {
    const page = await openApp();
    await page.locator(SIDE_NAV).waitFor();
    const settings = page.locator(SIDE_NAV).getByRole('link', { name: /Settings$/ });
    await settings.click();
    assert.equal(await settings.getAttribute('aria-current'), 'page');
    await waitUntil(async () => JSON.parse((await getStoredItem(page, await ownedKey(page, 'resume.tab'))) ?? 'null')?.name === 'Profile', 'the shown tab to be kept');
    await page.reload();
    await page.locator(SIDE_NAV).waitFor();
    await settings.and(page.locator('[aria-current="page"]')).waitFor();
    await page.context().close();
  });
});

describe('theme', () => {
  test('a stored choice wins over the system scheme and is kept after a reload', async () => {
    const page = await openApp({ colorScheme: 'light' });
    await page.locator(SIDE_NAV).waitFor();
    assert.equal(await background(page, SIDE_NAV), 'rgb(255, 255, 255)');
    await setStoredItem(page, 'theme', 'dark');
    await page.reload();
    await page.locator(SIDE_NAV).waitFor();
    assert.equal(await background(page, SIDE_NAV), 'rgb(19, 28, 46)');
    await page.reload();
    await page.locator(SIDE_NAV).waitFor();
    assert.equal(await background(page, SIDE_NAV), 'rgb(19, 28, 46)');
    await setStoredItem(page, 'theme', 'sepia');
    await page.reload();
    await page.locator(SIDE_NAV).waitFor();
    assert.equal(await background(page, SIDE_NAV), 'rgb(255, 255, 255)', 'any other value follows the system');
    await page.context().close();
  });
});

describe('error boundary', () => {
  test('a screen that fails to draw shows the fallback, is reported, and "Try again" draws again', async () => {
    const page = await stack.page();
    // The main tabs' code fails as it loads, so drawing the route fails.
    await page.route('**/assets/js/MainTabs-*.js', (route) => route.fulfill({ contentType: 'text/javascript', body: 'throw new Error("the tabs could not load");' }));
    const reported = page.waitForRequest((request) => request.url().endsWith('/api/crash-reports') && request.method() === 'POST');
    await openAsGuest(page);
    await page.getByRole('heading', { name: 'Something went wrong' }).waitFor();
    assert.equal(await page.getByText('Mentorvale hit a problem on this screen. It has been reported, so we can fix it.').count(), 1);
    const report = JSON.parse((await reported).postData() ?? '{}');
    assert.equal(report.source, 'render');
    assert.equal(report.screen, 'MainTabs');
    await page.getByRole('button', { name: 'Try again' }).click();
    // A fresh tree starts again at the splash.
    await page.locator(LOGO).waitFor();
    assert.equal(await page.getByRole('heading', { name: 'Something went wrong' }).count(), 0);
    await page.context().close();
  });
});
