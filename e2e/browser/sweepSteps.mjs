// Walks every screen a signed-in student reaches from the side navigation, from Home's tools and
// from the Profile tab's rows, in the desktop window's default and smallest sizes, in one theme.
// On each it checks that the control pressed opened what it names (no control that does
// nothing), that no row that scrolls sideways is squashed, and that text is readable and every
// control named (axe-core); each screen is saved as a picture under MV_SWEEP_SHOTS.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { waitFor } from '../budget.mjs';
import { accessibilityFaultsThroughout, serveAxe } from './a11ySteps.mjs';
import { createAccount, onboardingDone, signInThroughLogin } from './accountSteps.mjs';
import { animationsSettled, ARTIFACTS, startApp, startStack } from './harness.mjs';
import { assertRowsWhole, backToSideNav, SIDE_NAV } from './layoutSteps.mjs';
import { answer, startMathematics, submitFromDialog } from './quizSteps.mjs';

const SIZES = [
  { width: 1280, height: 820 },
  { width: 1024, height: 640 },
];
const SHOTS = process.env.MV_SWEEP_SHOTS ?? path.join(ARTIFACTS, 'sweep');

const localDay = () => {
  const day = new Date();
  return `${String(day.getFullYear())}-${String(day.getMonth() + 1)}-${String(day.getDate())}`;
};

/**
 * What the page shows: the stacked screen on top, the main tab under it, the dialogs open over
 * them. Runs in the page.
 */
function shownState() {
  const document = globalThis.document;
  const route = document.querySelector('[data-route]:not([aria-hidden="true"])');
  // Tabs opened before stay mounted, hidden.
  const tab = route?.querySelector('[data-tab]:not([hidden])');
  const dialogs = [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')]
    .filter((dialog) => dialog.checkVisibility())
    .map((dialog) => {
      const labelledBy = dialog.getAttribute('aria-labelledby');
      return (dialog.getAttribute('aria-label') ?? (labelledBy ? document.getElementById(labelledBy)?.textContent : null) ?? dialog.querySelector('h1, h2')?.textContent ?? '').trim();
    });
  return { route: route?.getAttribute('data-route') ?? null, tab: tab?.getAttribute('data-tab') ?? null, dialogs };
}

const describeState = (state) => [state.route, state.tab, ...state.dialogs.map((name) => `dialog "${name}"`)].filter(Boolean).join(' / ');

/** Whether what is shown is what `target` names: a stacked route, a main tab or a dialog. */
function reached(state, target) {
  if (target.route) return state.route === target.route;
  if (target.tab) return state.route === 'MainTabs' && state.tab === target.tab;
  return state.dialogs.some((name) => target.dialog.test(name));
}

/**
 * Whether the focused screen (or the dialog over it) has drawn its content: a heading, and no
 * spinner (a progress bar without a value) left in it. Answers true, or what it still waits for. Runs in the page.
 */
function contentDrawn() {
  const document = globalThis.document;
  const open = [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].filter((dialog) => dialog.checkVisibility());
  const scope = open.at(-1) ?? document.querySelector('[data-route]:not([aria-hidden="true"])');
  if (!scope) return 'no screen';
  const spinning = [...scope.querySelectorAll('[role="progressbar"]:not([aria-valuenow])')].filter((spinner) => spinner.checkVisibility()).map((spinner) => spinner.getAttribute('aria-label'));
  if (spinning.length > 0) return `spinners: ${spinning.join(', ')}`;
  return scope.querySelector('h1, h2, [role="heading"]') !== null || 'no heading';
}

async function settled(page, where) {
  let last = '';
  try {
    await waitFor(`${where} to finish loading`, async () => (last = await page.evaluate(contentDrawn)) === true);
  } catch {
    throw new Error(`${where} never finished loading (${String(last)})`);
  }
  await animationsSettled(page);
}

/** The sweep of one theme: "light" or "dark", as the system's colour scheme. */
export function sweepScreens(colorScheme) {
  let stack;
  let page;

  before(async () => {
    stack = await startStack();
    await mkdir(SHOTS, { recursive: true });
    const account = await createAccount(stack.backend, { name: `Temi ${colorScheme === 'dark' ? 'Night' : 'Day'}` });
    page = await stack.page({ ...SIZES[0], colorScheme, reducedMotion: 'reduce' });
    await serveAxe(page, stack.site.url);
    // Vale's daily visit and cameos come at times of their own; they are not what is swept.
    await startApp(page, stack.site.url, { ...onboardingDone(), 'valeVisit:lastDay': localDay(), 'valeCameo:off': '1' });
    await signInThroughLogin(page, { email: account.email, password: account.password });
    // Some history, so that Home, progress and the leaderboard show what a student's would.
    await startMathematics(page, 'practice');
    await answer(page, 3, 'practice');
    await submitFromDialog(page);
    await page.locator('[data-tab="Home"]').getByText('CONTINUE WHERE YOU STOPPED').waitFor();
  });

  after(async () => {
    await page?.context().close();
    await stack?.stop();
  });

  for (const size of SIZES) {
    const sizeName = `${String(size.width)}×${String(size.height)}`;
    describe(`every screen at ${sizeName} in the ${colorScheme} theme`, () => {
      // The screens already checked at this size: a screen reached twice is checked once.
      const checked = new Set();

      before(async () => {
        await page.setViewportSize(size);
        // The last size's switches leave their toasts, which would lie over this size's first screens.
        await waitFor('the toasts to go', async () => (await page.locator('[data-sonner-toast]').count()) === 0);
      });

      /**
       * Presses `control` (a locator, from the screen shown now), then waits for `target` (and
       * what it `shows`) and checks the screen; answers the faults found as lines.
       */
      async function pressAndCheck(name, control, target) {
        const was = await page.evaluate(shownState);
        assert.ok(!reached(was, target), `${name}: its target is not shown before it is pressed (${describeState(was)})`);
        await control.click();
        let state = was;
        try {
          await waitFor(`${name} to open its screen`, async () => reached((state = await page.evaluate(shownState)), target), { everyMs: 200 });
        } catch {
          return [`${name} opened nothing it names: still ${describeState(state)}`];
        }
        const key = describeState(state);
        if (target.shows) {
          const shown = await target.shows(page).waitFor().then(() => true, () => false);
          if (!shown) return [`${name} opened ${key}, but not as it names`];
        }
        try {
          await settled(page, key);
        } catch (error) {
          await page.screenshot({ path: path.join(SHOTS, `${colorScheme}-${String(size.width)}-unsettled.png`) });
          return [error.message];
        }
        if (checked.has(key)) return [];
        checked.add(key);
        const shot = `${colorScheme}-${String(size.width)}-${key.replace(/[^A-Za-z0-9]+/g, '_')}.png`;
        await page.screenshot({ path: path.join(SHOTS, shot) });
        const faults = [];
        try {
          await assertRowsWhole(page, key);
        } catch (error) {
          faults.push(error.message);
        }
        for (const fault of await accessibilityFaultsThroughout(page)) faults.push(`${key}: ${fault}`);
        return faults;
      }

      const nav = () => page.locator(SIDE_NAV);
      const home = () => page.locator('[data-tab="Home"]');
      const profile = () => page.locator('[data-tab="Profile"]');

      async function openTab(link, tab) {
        await backToSideNav(page);
        if (!reached(await page.evaluate(shownState), { tab })) await nav().getByRole('link', { name: link, exact: true }).click();
        await page.locator(`[data-tab="${tab}"]`).waitFor();
        await settled(page, `the ${tab} tab`);
      }

      test('each side navigation entry opens its screen, whole, readable and with every control named', async () => {
        const faults = [];
        for (const [label, target] of SIDE_ENTRIES) {
          await backToSideNav(page);
          // A tab entry is pressed from another tab, so that it has something to change.
          if (target.tab && reached(await page.evaluate(shownState), target)) await nav().getByRole('link', { name: target.tab === 'Home' ? /Settings$/ : 'Home', exact: target.tab !== 'Home' }).click();
          const link = typeof label === 'string' ? nav().getByRole('link', { name: label, exact: true }) : nav().getByRole('link', { name: label });
          faults.push(...(await pressAndCheck(`the side navigation's "${String(label)}"`, link, target)));
        }
        assert.deepEqual(faults, []);
      });

      test("each of Home's tools and buttons opens what it names", async () => {
        const faults = [];
        for (const [name, target] of HOME_CONTROLS) {
          await openTab('Home', 'Home');
          faults.push(...(await pressAndCheck(`Home's "${name}"`, home().getByRole('button', { name, exact: true }).first(), target)));
        }
        assert.deepEqual(faults, []);
      });

      test('each Profile row opens its screen or question, and each switch switches', async () => {
        const faults = [];
        for (const [group, name, target] of PROFILE_ROWS) {
          await openTab(/Settings$/, 'Profile');
          // A row is named by its title and subtitle; the identity's pencil by its label alone.
          const row = group === null ? profile().getByRole('button', { name, exact: true }) : profile().getByRole('region', { name: group }).getByRole('button', { name: new RegExp(`^${name}`) });
          const what = `the Profile's "${name}"`;
          if (target.popup) {
            const [opened] = await Promise.all([page.waitForEvent('popup'), row.click()]);
            await opened.waitForURL(target.popup).catch(() => faults.push(`${what} opened ${opened.url()}`));
            await opened.close();
            continue;
          }
          faults.push(...(await pressAndCheck(what, row, target)));
          if (target.dialog) {
            const dialog = page.getByRole('alertdialog');
            await dialog.getByRole('button', { name: target.cancel, exact: true }).click();
            await dialog.waitFor({ state: 'detached' });
          }
        }
        // What is only said, not done, is no control.
        await profile().getByText(/^Mentorvale UTME · version /).waitFor();
        if ((await profile().getByRole('button', { name: /^About/ }).count()) > 0) faults.push('the Profile\'s "About" is drawn as a control');
        for (const [name, consent] of PROFILE_SWITCHES) {
          await openTab(/Settings$/, 'Profile');
          const toggle = profile().getByRole('switch', { name, exact: true });
          const was = await toggle.getAttribute('aria-checked');
          if (consent) {
            // Turning sharing on asks first; declining leaves it as it was.
            faults.push(...(await pressAndCheck(`the switch "${name}"`, toggle, { dialog: consent.dialog })));
            await page.getByRole('alertdialog').getByRole('button', { name: consent.decline, exact: true }).click();
            await waitFor(`"${name}" to stay as it was`, async () => (await toggle.getAttribute('aria-checked')) === was);
            continue;
          }
          await toggle.click();
          await waitFor(`"${name}" to switch`, async () => (await toggle.getAttribute('aria-checked')) !== was).catch(() => faults.push(`the switch "${name}" did not switch`));
          await toggle.click();
          await waitFor(`"${name}" to switch back`, async () => (await toggle.getAttribute('aria-checked')) === was);
        }
        assert.deepEqual(faults, []);
      });
    });
  }
}

// The test set-up opened in the mode named.
const inMode = (mode) => (page) => page.locator('[data-route="ExamConfig"]').getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: mode, exact: true, checked: true });

// The side navigation's entries and what each opens (and, where one screen serves two, what
// shows that it opened as named).
const SIDE_ENTRIES = [
  ['Home', { tab: 'Home' }],
  ['Practice', { route: 'ExamConfig', shows: inMode('Practice') }],
  ['Mock exam (CBT)', { route: 'ExamConfig', shows: inMode('Mock exam') }],
  ['Notes', { tab: 'Study' }],
  ['Video lessons', { tab: 'Videos' }],
  ['Flashcards', { route: 'FlashCard' }],
  ['Literature text', { route: 'Literature' }],
  ['Ask Vale', { route: 'ValeChat' }],
  ['Notes to quiz', { route: 'MakeQuiz' }],
  ['Weekly challenge', { route: 'WeeklyChallenge' }],
  ['Quiz duel', { route: 'Duel' }],
  ['Leaderboard', { route: 'Leaderboard' }],
  ['Games', { route: 'Games' }],
  ['My progress', { route: 'Performance' }],
  ['Help & support', { route: 'HelpSupport' }],
  [/ · Settings$/, { tab: 'Profile' }],
];

// Home's study tools (all nine show at these widths), its header buttons, the mock-exam panel and
// the community cards, each with what it opens.
const HOME_CONTROLS = [
  ['Practice UTME', { route: 'ExamCategory' }],
  ['Flashcards', { route: 'FlashCard' }],
  ['Notes & PDFs', { tab: 'Study' }],
  ['Videos', { tab: 'Videos' }],
  ['Notes to quiz', { route: 'MakeQuiz' }],
  ['Ask Vale', { route: 'ValeChat' }],
  ['Literature text', { route: 'Literature' }],
  ['Leaderboard', { route: 'Leaderboard' }],
  ['My progress', { route: 'Performance' }],
  ['Help and support', { route: 'HelpSupport' }],
  ['Notifications', { route: 'Notification' }],
  ['Start mock exam', { route: 'ExamConfig', shows: inMode('Mock exam') }],
  ['Practice instead', { route: 'ExamConfig', shows: inMode('Practice') }],
  ['Quiz duel: battle a friend with an invite link, or anyone online', { route: 'Duel' }],
  ['Games: Beat the Clock, Survival and more', { route: 'Games' }],
  ['Study groups: join students in your field on WhatsApp', { route: 'StudyGroups' }],
];

// The Profile tab's pressable rows by group (null: the identity at the top) and what each opens;
// a question is answered with its cancel.
const PROFILE_ROWS = [
  [null, 'Edit profile', { route: 'EditProfile' }],
  ['STUDY', 'My performance', { route: 'Performance' }],
  ['STUDY', 'My admission goal', { route: 'AdmissionGoal' }],
  ['STUDY', 'How Vale talks to you', { route: 'ValeCharacter' }],
  ['STUDY', 'Offline downloads', { route: 'OfflineDownloads' }],
  ['STUDY', 'Study groups', { route: 'StudyGroups' }],
  ['STUDY', 'Earn with Mentorvale', { route: 'ReferralProgram' }],
  ['ACCOUNT', 'Edit profile', { route: 'EditProfile' }],
  ['ACCOUNT', 'Change password', { route: 'ChangePassword' }],
  ['ACCOUNT', 'Delete my account', { dialog: /^Delete your account\?$/, cancel: 'Cancel' }],
  ['SUPPORT', 'Privacy Policy', { popup: /\/privacy$/ }],
  ['SUPPORT', 'Terms of Use', { popup: /\/terms$/ }],
  ['SUPPORT', 'Help & support', { route: 'HelpSupport' }],
  [null, 'Sign out', { dialog: /^Sign out$/, cancel: 'Cancel' }],
];

// The Profile tab's switches; the AI one asks for consent before it turns on.
const PROFILE_SWITCHES = [
  ['News and offers notifications', null],
  ['Vale AI data sharing', { dialog: /./, decline: 'Not now' }],
  ['Vale drops by now and then', null],
  ['Dark mode', null],
];
