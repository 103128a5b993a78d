// The screens sweep's backend-failure cases: with the one request a screen needs failing, the
// screen says what failed, where the student is looking, with a way on, and recovers once the
// backend answers again. Each case is saved as a picture beside the sweep's own.
import path from 'node:path';
import { waitFor } from '../budget.mjs';
import { accessibilityFaultsThroughout } from './a11ySteps.mjs';
import { backToSideNav } from './layoutSteps.mjs';

const down = { status: 503, contentType: 'application/json', body: JSON.stringify({ message: 'Mentorvale is being updated. Try again in a minute.', code: 'UNAVAILABLE' }) };

/** Fails the backend's answers to `method` on paths ending in `tail`, until the returned undo. */
async function failing(page, method, tail, reply = down) {
  const matches = (url) => new URL(url).pathname.endsWith(`/api${tail}`);
  const handler = (route) => (route.request().method() === method ? route.fulfill(reply) : route.fallback());
  await page.route(matches, handler);
  return () => page.unroute(matches, handler);
}

/** Whether the element is drawn where the student can see it: in the window and not scrolled out of its box. Runs in the page. */
function inView(element) {
  const box = element.getBoundingClientRect();
  if (box.height === 0 || box.top < 0 || box.bottom > globalThis.innerHeight) return false;
  const hit = globalThis.document.elementFromPoint(box.left + box.width / 2, box.top + Math.min(box.height / 2, 12));
  return hit !== null && element.contains(hit);
}

async function openFromNav(page, name) {
  const nav = await backToSideNav(page);
  await nav.getByRole('link', typeof name === 'string' ? { name, exact: true } : { name }).click();
}

async function openProfileRow(page, name) {
  const nav = await backToSideNav(page);
  await nav.getByRole('link', { name: /Settings$/ }).click();
  await page.locator('[data-tab="Profile"]').getByRole('button', { name: new RegExp(`^${name}`) }).first().click();
}

const CASES = [
  {
    name: 'My quizzes',
    async run(page) {
      const undo = await failing(page, 'GET', '/ai-quiz');
      await openFromNav(page, 'Notes to quiz');
      const failed = page.locator('[data-route="MakeQuiz"]').getByRole('heading', { name: 'Could not load your quizzes.' });
      await failed.waitFor();
      const faults = (await page.locator('[data-route="MakeQuiz"]').getByText('The quizzes Vale makes for you are kept here').count()) > 0 ? ['says the student has no quizzes'] : [];
      // The list stands under the form: the student scrolls to it.
      await failed.scrollIntoViewIfNeeded();
      return { faults, shown: failed, recover: async () => { await undo(); await page.locator('[data-route="MakeQuiz"]').getByRole('button', { name: 'Try again' }).click(); await failed.waitFor({ state: 'detached' }); } };
    },
  },
  {
    name: 'voices',
    async run(page) {
      const undo = await failing(page, 'GET', '/vale/characters');
      await openProfileRow(page, 'How Vale talks to you');
      const screen = page.locator('[data-route="ValeCharacter"]');
      const failed = screen.getByRole('heading', { name: "Could not load Vale's voices." });
      await failed.waitFor();
      return { faults: [], shown: failed, recover: async () => { await undo(); await screen.getByRole('button', { name: 'Try again' }).click(); await screen.getByRole('radio').first().waitFor(); } };
    },
  },
  {
    name: 'the chat',
    async run(page) {
      await openFromNav(page, 'Ask Vale');
      const screen = page.locator('[data-route="ValeChat"]');
      const composer = screen.getByRole('textbox', { name: 'Message to Vale' });
      const send = async (text) => {
        await composer.fill(text);
        await screen.getByRole('button', { name: 'Send' }).click();
        // The first message of an account asks for consent.
        const consent = page.getByRole('alertdialog').getByRole('button', { name: 'Allow', exact: true });
        await waitFor(`"${text}" to be on its way`, async () => {
          if (await consent.isVisible()) await consent.click();
          return (await composer.inputValue()) === '' || (await screen.getByRole('alert').count()) > 0;
        });
      };
      // A conversation longer than the window, so that the list's top is out of view.
      const answered = screen.locator('[data-from="vale"]');
      for (const question of ['What is osmosis?', 'How do I balance a chemical equation?', 'What is the formula for the area of a circle?']) {
        const before = await answered.count();
        await send(question);
        await waitFor('Vale to answer', async () => (await answered.count()) > before);
      }
      const undo = await failing(page, 'POST', '/vale/message');
      await send('And what is diffusion?');
      const banner = screen.getByRole('alert').filter({ hasText: 'Vale could not answer' });
      await banner.waitFor();
      const faults = [];
      if ((await composer.inputValue()) !== 'And what is diffusion?') faults.push('the failed message is not back in the composer');
      const recover = async () => {
        await undo();
        await screen.getByRole('button', { name: 'Try again' }).click();
        await banner.waitFor({ state: 'detached' });
        // The consent given here is turned off again: the rest of the sweep finds it as it was. The
        // Profile tab is opened afresh (from Home), so that it reads the answer given here.
        await openFromNav(page, 'Home');
        await page.locator('[data-tab="Home"]').waitFor();
        await openFromNav(page, /Settings$/);
        const sharing = page.locator('[data-tab="Profile"]').getByRole('switch', { name: 'Vale AI data sharing', exact: true });
        // It was given to send: the switch shows it once the stored answer is read.
        await waitFor('the AI data sharing to show as on', async () => (await sharing.getAttribute('aria-checked')) === 'true');
        await sharing.click();
        await waitFor('the AI data sharing to be off again', async () => (await sharing.getAttribute('aria-checked')) === 'false');
      };
      return { faults, shown: banner, recover };
    },
  },
  {
    name: 'Edit Profile',
    async run(page) {
      const reason = 'Your name can be at most 200 characters.';
      const undo = await failing(page, 'PUT', '/users/profile', { status: 400, contentType: 'application/json', body: JSON.stringify({ message: reason, code: 'VALIDATION_ERROR', field: 'name' }) });
      await openProfileRow(page, 'Edit profile');
      const screen = page.locator('[data-route="EditProfile"]');
      await screen.getByRole('button', { name: 'Save Changes' }).click();
      const said = page.locator('[data-sonner-toast]').filter({ hasText: reason });
      await said.first().waitFor();
      return { faults: [], shown: said.first(), recover: undo };
    },
  },
];

/**
 * Runs every case at the page's present size; answers the faults found as lines. `shots` is the
 * folder of pictures, `prefix` names this theme and size in them.
 */
export async function backendFailureFaults(page, { shots, prefix }) {
  const faults = [];
  for (const failure of CASES) {
    const where = `with the backend failing, ${failure.name}`;
    let outcome;
    try {
      outcome = await failure.run(page);
    } catch (error) {
      faults.push(`${where}: ${error.message.split('\n')[0]}`);
      await page.unrouteAll({ behavior: 'ignoreErrors' });
      continue;
    }
    for (const fault of outcome.faults) faults.push(`${where}: ${fault}`);
    await page.screenshot({ path: path.join(shots, `${prefix}-backend-down-${failure.name.replace(/[^A-Za-z0-9]+/g, '_')}.png`) });
    if (!(await outcome.shown.evaluate(inView))) faults.push(`${where}: what failed is out of view`);
    for (const fault of await accessibilityFaultsThroughout(page)) faults.push(`${where}: ${fault}`);
    try {
      await outcome.recover();
    } catch (error) {
      faults.push(`${where}: did not recover once the backend answered (${error.message.split('\n')[0]})`);
    }
    await page.unrouteAll({ behavior: 'ignoreErrors' });
  }
  // The last case's toasts would lie over the next screens.
  await waitFor('the toasts to go', async () => (await page.locator('[data-sonner-toast]').count()) === 0);
  return faults;
}
