// Long unbroken texts (a 60-letter name, a school or group name with no spaces) stay inside their
// rows, wrapped or cut with an ellipsis, at the desktop window's default and smallest sizes; and
// the banner's arrows sit clear of its pictures, so they hide none of their words.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createAccount, onboardingDone, signInThroughLogin } from './accountSteps.mjs';
import { startApp, startStack } from './harness.mjs';
import { sideLink } from './layoutSteps.mjs';
import { answer, startMathematics, submitFromDialog } from './quizSteps.mjs';

const SIZES = [
  { width: 1280, height: 820 },
  { width: 1024, height: 640 },
];
const LONG_NAME = 'Oluwaseyifunmilayo'.repeat(4).slice(0, 60);
const LONG_SCHOOL = 'FederalUniversityofAgricultureandEnvironmentalTechnologyAbeokutaCampus';
const LONG_WORD = 'Interdisciplinarystudyforengineeringandphysicalsciencesaspirants2027';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

/**
 * Every shown box whose content is wider than the box and spills out of it: a box that scrolls
 * sideways, or cuts its text with an ellipsis, holds its content by design.
 */
function spilling() {
  const found = [];
  for (const element of globalThis.document.querySelectorAll('body *')) {
    if (!element.checkVisibility({ contentVisibilityAuto: true })) continue;
    const style = globalThis.getComputedStyle(element);
    if (style.display === 'inline' || element.clientWidth === 0) continue;
    if (['auto', 'scroll'].includes(style.overflowX)) continue;
    if (style.overflowX === 'hidden' && style.textOverflow === 'ellipsis') continue;
    if (element.scrollWidth > element.clientWidth + 1) {
      found.push(`${element.tagName.toLowerCase()} "${(element.textContent ?? '').trim().slice(0, 40)}": ${String(element.scrollWidth)} px of content in ${String(element.clientWidth)}`);
    }
  }
  return found;
}

async function assertNothingSpills(page, where) {
  assert.deepEqual(await page.evaluate(spilling), [], `texts spill out of their rows on ${where}`);
}

/** Replies with long names for the lists whose texts come from the backend. */
async function serveLongTexts(page) {
  await page.route('**/api/notifications', (route) =>
    route.fulfill({
      json: { data: [{ id: 'n-1', title: LONG_WORD, message: `${LONG_WORD} ${LONG_WORD}`, type: 'info', isRead: false, createdAt: '2026-12-17T10:00:00Z' }] },
    }),
  );
  await page.route('**/api/study-groups', (route) =>
    route.fulfill({
      json: { groups: [{ id: 'g-1', name: LONG_WORD, description: LONG_WORD, category: 'science', link: 'https://chat.whatsapp.com/abc' }], categories: [{ key: 'science', label: 'Science' }] },
    }),
  );
  await page.route('**/api/admission/goal', (route) =>
    route.request().method() === 'GET' ? route.fulfill({ json: { data: { universityName: LONG_SCHOOL, courseName: LONG_WORD, targetYear: 2027 } } }) : route.fallback(),
  );
}

describe('long texts', () => {
  for (const size of SIZES) {
    test(`a long name and long school and group names stay inside their rows at ${String(size.width)}×${String(size.height)}`, async () => {
      const account = await createAccount(stack.backend, { name: LONG_NAME });
      const page = await stack.page(size);
      await serveLongTexts(page);
      const day = new Date();
      // The daily visit is marked as come, so that it covers nothing measured here.
      await startApp(page, stack.site.url, { ...onboardingDone(), 'valeVisit:lastDay': `${String(day.getFullYear())}-${String(day.getMonth() + 1)}-${String(day.getDate())}` });
      await signInThroughLogin(page, { email: account.email, password: account.password });
      const home = page.locator('[data-tab="Home"]');
      await home.getByRole('heading', { name: 'Ready for a mock exam?' }).waitFor();
      await assertNothingSpills(page, 'Home');
      assert.equal(await home.getByRole('heading', { level: 1 }).getAttribute('title'), LONG_NAME, 'the whole name is there to read');

      // A finished practice puts the student on the board.
      await startMathematics(page, 'practice');
      await answer(page, 2, 'practice');
      await submitFromDialog(page);
      await home.getByText('CONTINUE WHERE YOU STOPPED').waitFor();
      await assertNothingSpills(page, 'Home after a practice');

      await sideLink(page, 'Leaderboard');
      await page.locator('li[aria-current="true"]').waitFor();
      await assertNothingSpills(page, 'the leaderboard');

      await sideLink(page, 'Home');
      await home.getByRole('button', { name: 'Notifications', exact: true }).click();
      await page.getByText(LONG_WORD, { exact: true }).first().waitFor();
      await assertNothingSpills(page, 'the notifications');

      await sideLink(page, `${LONG_NAME} · Settings`);
      await page.getByRole('button', { name: /^Study groups/ }).waitFor();
      await assertNothingSpills(page, 'the Profile tab');

      await page.getByRole('button', { name: /^Study groups/ }).click();
      await page.getByText(LONG_WORD, { exact: true }).first().waitFor();
      await assertNothingSpills(page, 'the study groups');

      await sideLink(page, `${LONG_NAME} · Settings`);
      await page.getByRole('button', { name: /^My admission goal/ }).click();
      await page.getByText(LONG_SCHOOL).first().waitFor();
      await assertNothingSpills(page, 'the admission target');
      await page.context().close();
    });
  }
});

describe('the banner strip', () => {
  for (const size of SIZES) {
    test(`its arrows cover no picture at ${String(size.width)}×${String(size.height)}`, async () => {
      const account = await createAccount(stack.backend, { name: 'Bola Banner' });
      const page = await stack.page(size);
      // Without the backend's banners the strip shows the built-in pictures, whose words reach their left edge.
      await page.route('**/api/banners', (route) => route.abort());
      await startApp(page, stack.site.url, onboardingDone());
      await signInThroughLogin(page, { email: account.email, password: account.password });
      const strip = page.getByTestId('banner-strip');
      await strip.getByRole('link', { name: 'Learn, excel and achieve with Mentorvale' }).waitFor();
      const [pictures, previous, next] = await Promise.all([strip.boundingBox(), page.getByRole('button', { name: 'Previous banner' }).boundingBox(), page.getByRole('button', { name: 'Next banner' }).boundingBox()]);
      for (const [name, arrow] of [
        ['previous', previous],
        ['next', next],
      ]) {
        const apart = arrow.y >= pictures.y + pictures.height || arrow.y + arrow.height <= pictures.y || arrow.x >= pictures.x + pictures.width || arrow.x + arrow.width <= pictures.x;
        assert.ok(apart, `the ${name} arrow (${JSON.stringify(arrow)}) lies over the pictures (${JSON.stringify(pictures)})`);
      }
      await page.context().close();
    });
  }
});
