// The Profile tab and what it opens, walked in Chromium against the stand-in as students would:
// dark mode kept across a reload, offline downloads, the settings screens, AI data sharing
// switched off, notifications, the stand-in's terms and privacy pages, help on WhatsApp, a study group, the referral programme from
// application to a friend using the code, signing out, and deleting an account.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, BUILD_DIR, STEP_MS, aiConsentKey, getStoredItem, setStoredItem, startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';
const profile = (page) => page.locator('[data-tab="Profile"]');
// Stacked screens' back buttons are named "Back" or "Go back".
const back = (page) => page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
const row = (page, title) => profile(page).getByRole('button', { name: new RegExp(`^${title}`) }).first();

async function signedIn(name, size = { width: 1280, height: 860 }) {
  const account = await createAccount(stack.backend, { name });
  const page = await stack.page(size);
  // Outside pages are answered here, never fetched: WhatsApp links are recorded, not followed.
  await page.context().route(/^https:\/\/(wa\.me|chat\.whatsapp\.com|api\.whatsapp\.com)\//, (route) => route.fulfill({ contentType: 'text/html', body: '<title>WhatsApp</title>' }));
  await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
  return { account, page };
}

async function openProfile(page) {
  await page.locator(SIDE_NAV).getByRole('link', { name: /Settings$/ }).click();
  await profile(page).getByRole('button', { name: 'Sign out', exact: true }).waitFor();
}

/** Runs one of the stand-in's staff commands against the running test database. */
function staffCommand(args) {
  const backend = path.join(BUILD_DIR, 'backend', 'mentorvale-backend');
  const folder = stack.backend.folder;
  return new Promise((resolve, reject) => {
    const child = spawn(backend, ['--db', path.join(folder, 'test.db'), '--mailbox', path.join(folder, 'mailbox'), ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk) => { output += String(chunk); });
    child.stderr.on('data', (chunk) => { output += String(chunk); });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve(output) : reject(new Error(`staff command ${args.join(' ')} ended ${String(code)}: ${output}`))));
  });
}

/** The approval code in the newest message to `email` in the development mailbox. */
async function approvalCode(email) {
  const folder = path.join(stack.backend.folder, 'mailbox');
  const deadline = Date.now() + STEP_MS;
  for (;;) {
    const names = (await readdir(folder)).filter((name) => name.endsWith('.eml')).sort().reverse();
    for (const name of names) {
      const text = await readFile(path.join(folder, name), 'utf8');
      if (!text.toLowerCase().includes(`to: ${email}`)) continue;
      const code = /\b([A-Z0-9]{8})\b/.exec(text.split(/\r?\n\r?\n/).slice(1).join('\n'));
      if (code) return code[1];
    }
    if (Date.now() > deadline) assert.fail(`no approval code for ${email}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

describe('Profile and community', () => {
  test('a student runs their corner: dark mode, downloads, settings, AI sharing, notices, help, a group, the referral programme, sign-out', async () => {
    const { account, page } = await signedIn('Amaka Obi');
    await openProfile(page);
    await profile(page).getByText('Amaka Obi').waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'profile-tab.png') });

    // Dark mode is kept across a reload.
    await profile(page).getByRole('switch', { name: 'Dark mode' }).click();
    assert.equal(await profile(page).getByRole('switch', { name: 'Dark mode' }).getAttribute('aria-checked'), 'true');
    await waitUntil(async () => (await getStoredItem(page, 'theme')) === 'dark', 'the dark theme to be stored');
    await page.reload();
    await profile(page).getByRole('switch', { name: 'Dark mode' }).waitFor();
    assert.equal(await profile(page).getByRole('switch', { name: 'Dark mode' }).getAttribute('aria-checked'), 'true');
    await page.screenshot({ path: path.join(ARTIFACTS, 'profile-dark.png') });

    // The privacy policy and the terms open from their rows as the stand-in's own pages.
    for (const [title, pathname, heading] of [['Privacy Policy', '/privacy', 'Privacy policy'], ['Terms of Use', '/terms', 'Terms of use']]) {
      const [legal] = await Promise.all([page.waitForEvent('popup'), row(page, title).click()]);
      await legal.waitForURL(`${stack.backend.url}${pathname}`);
      await legal.getByRole('heading', { level: 1, name: heading }).waitFor();
      await legal.screenshot({ path: path.join(ARTIFACTS, `profile-legal-${pathname.slice(1)}.png`) });
      await legal.close();
    }
    assert.equal(await page.getByText(/^Could not open/).count(), 0);

    // Offline downloads from its row, online: one pack downloaded.
    await row(page, 'Offline downloads').click();
    await page.getByRole('heading', { name: 'Offline downloads' }).waitFor();
    await page.getByRole('listitem', { name: 'Mathematics', exact: true }).getByRole('button', { name: 'Download Mathematics' }).click();
    await page.getByRole('listitem', { name: 'Mathematics', exact: true }).getByText(/^Downloaded · \d+ KB$/).waitFor();
    await back(page);

    // The two settings screens from their rows.
    await row(page, 'Edit profile').click();
    await page.getByRole('heading', { name: 'Edit Profile' }).waitFor();
    await back(page);
    await row(page, 'Change password').click();
    await page.getByRole('heading', { name: 'Change Password' }).waitFor();
    await back(page);

    // AI data sharing given earlier shows on; switched off, the next "Ask Vale" asks again.
    await setStoredItem(page, await aiConsentKey(page), 'granted');
    await page.reload();
    const sharing = profile(page).getByRole('switch', { name: 'Vale AI data sharing' });
    await sharing.and(page.locator('[aria-checked="true"]')).waitFor();
    await sharing.click();
    await page.getByText('Vale AI data sharing is off').waitFor();
    assert.notEqual(await getStoredItem(page, await aiConsentKey(page)), 'granted');
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Practice', exact: true }).click();
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    await page.getByRole('checkbox', { name: 'Mathematics', exact: true }).click();
    await page.getByRole('radiogroup', { name: 'Mathematics questions' }).getByRole('radio', { name: '10', exact: true }).click();
    await page.getByRole('button', { name: /Start practice/ }).click();
    await page.getByRole('radiogroup', { name: 'Options' }).getByRole('radio').first().click();
    await page.getByRole('button', { name: /Check answer/ }).click();
    await page.getByRole('button', { name: /^Submit/ }).click();
    await page.getByRole('alert').getByRole('button', { name: /Submit now/ }).click();
    await page.getByRole('button', { name: 'Review my answers' }).click();
    await page.getByRole('heading', { name: 'Review answers' }).waitFor();
    await page.getByRole('button', { name: /^Ask Vale why [A-D] is (wrong|right)|^Ask Vale/ }).first().click();
    assert.equal((await answerDialog(page, 'Not now')).title, "Vale answers on Mentorvale's server");
    await back(page);
    await page.getByRole('button', { name: 'See my result' }).click();
    await page.getByRole('button', { name: 'Back to Home' }).click();
    await page.locator('[data-tab="Home"]').waitFor();

    // Notifications from Home's bell: the welcome and the result, read and marked read.
    await page.locator('[data-tab="Home"]').getByRole('button', { name: 'Notifications' }).click();
    await page.getByRole('heading', { name: 'Notifications' }).waitFor();
    await page.getByText('Welcome to Mentorvale').waitFor();
    await page.getByText(/You scored \d+ of 10 in Mathematics/).waitFor();
    assert.equal(await page.getByRole('img', { name: 'Unread' }).count(), 2);
    await page.getByRole('button', { name: 'Mark all read' }).click();
    await page.getByRole('img', { name: 'Unread' }).first().waitFor({ state: 'detached' });
    await page.screenshot({ path: path.join(ARTIFACTS, 'profile-notifications.png') });
    // Read on the account too: opened again, none is unread.
    await back(page);
    await page.locator('[data-tab="Home"]').getByRole('button', { name: 'Notifications' }).click();
    await page.getByText('Welcome to Mentorvale').waitFor();
    assert.equal(await page.getByRole('img', { name: 'Unread' }).count(), 0);
    await back(page);

    // Help: a WhatsApp message about signing in, recorded rather than sent.
    await openProfile(page);
    await row(page, 'Help & support').click();
    await page.getByRole('heading', { name: "We're here to help" }).waitFor();
    await page.getByRole('button', { name: 'Signing in' }).click();
    const [chat] = await Promise.all([page.waitForEvent('popup'), page.getByRole('button', { name: /Chat with us on WhatsApp/ }).click()]);
    await chat.waitForURL(/^https:\/\/wa\.me\//);
    const text = new URL(chat.url()).searchParams.get('text');
    assert.match(text, /^Hello Mentorvale support, I need help with: Signing in\n\nAccount: /);
    assert.ok(text.includes(account.email), text);
    await chat.close();
    await back(page);

    // A study group joined on WhatsApp.
    await row(page, 'Study groups').click();
    await page.getByRole('heading', { name: 'Study groups' }).waitFor();
    const join = page.getByRole('button', { name: /^Join .+ on WhatsApp$/ }).first();
    const [invite] = await Promise.all([page.waitForEvent('popup'), join.click()]);
    await invite.waitForURL(/^https:\/\/chat\.whatsapp\.com\//);
    await invite.close();
    await back(page);

    // The referral programme: apply, approved by staff, activated with the mailed code.
    await row(page, 'Earn with Mentorvale').click();
    await page.getByRole('button', { name: 'Join the referral program' }).waitFor();
    // A phone number the stand-in cannot take is refused in words the student can act on, and
    // the form keeps what they wrote.
    const phone = page.getByRole('textbox', { name: 'Phone (WhatsApp), optional' });
    await phone.fill('0803-123-4567');
    await page.getByRole('checkbox').click();
    await page.getByRole('button', { name: 'Join the referral program' }).click();
    await page.locator('[data-sonner-toast]').filter({ hasText: 'Enter a phone number using digits, spaces and + only (up to 20 characters).' }).waitFor();
    assert.equal(await phone.inputValue(), '0803-123-4567');
    await phone.fill('0803 123 4567');
    await page.getByRole('button', { name: 'Join the referral program' }).click();
    await page.getByText('Application received').waitFor();
    await staffCommand(['--approve-referral', account.email]);
    await back(page);
    await row(page, 'Earn with Mentorvale').click();
    await page.getByText(/^You're approved!/).waitFor();
    await page.getByRole('textbox', { name: 'Approval code' }).fill((await approvalCode(account.email)).toLowerCase());
    await page.getByRole('button', { name: 'Activate' }).click();
    await page.getByText('YOUR REFERRAL CODE').waitFor();
    const code = (await page.getByLabel(/^Your referral code: /).getAttribute('aria-label')).replace(/^Your referral code: /, '');
    assert.match(code, /^[A-Z0-9]{6}$/);
    await page.screenshot({ path: path.join(ARTIFACTS, 'profile-referral.png') });

    // A second student adds the code once; a second try is refused.
    const second = await signedIn('Bode Friend');
    await openProfile(second.page);
    await row(second.page, 'Earn with Mentorvale').click();
    const friend = second.page.getByRole('textbox', { name: 'Referral code from a friend' });
    await friend.fill(code);
    await second.page.getByRole('button', { name: 'Add', exact: true }).click();
    await second.page.getByText(`You joined with the code ${code}. Thank you!`).waitFor();
    assert.equal(await second.page.getByRole('textbox', { name: 'Referral code from a friend' }).count(), 0);
    // The card is gone once a code is used; a second use straight to the backend is refused.
    const session = await (await fetch(`${stack.backend.url}/api/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: second.account.email, password: second.account.password }),
    })).json();
    const again = await fetch(`${stack.backend.url}/api/referral/use-code`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${session.accessToken ?? session.token}` },
      body: JSON.stringify({ code }),
    });
    assert.equal(again.status, 409);
    await second.page.context().close();
    await back(page);
    await row(page, 'Earn with Mentorvale').click();
    await page.getByText('Signed up').waitFor();

    // Signing out lands on Welcome.
    await back(page);
    await profile(page).getByRole('button', { name: 'Sign out', exact: true }).click();
    await answerDialog(page, 'Sign out');
    await page.locator('form[aria-label="Sign in"]:visible').or(page.getByRole('heading', { name: /Welcome/ })).first().waitFor();
    await page.context().close();
  });

  test('a student deletes their account from the Profile tab', async () => {
    const { account, page } = await signedIn('Chika Leaving');
    await openProfile(page);
    await row(page, 'Delete my account').click();
    assert.deepEqual((await answerDialog(page, 'Delete account')).buttons, ['Cancel', 'Delete account']);
    await page.getByText('Account deleted').waitFor();
    const login = await fetch(`${stack.backend.url}/api/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: account.email, password: account.password }),
    });
    assert.ok(login.status >= 400, `signing in after deletion answered ${String(login.status)}`);
    await page.context().close();
  });
});
