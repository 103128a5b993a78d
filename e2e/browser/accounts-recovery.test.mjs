// Account recovery and settings in Chromium against the real stand-in backend, as a student meets
// them: a forgotten password reset with the mailed code, the profile's name, a password change and
// the account's deletion.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, onboardingDone, readLatestCode, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, getStoredItem, startApp, startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';
const mailbox = () => path.join(stack.backend.folder, 'mailbox');

/** The route names of the stack, bottom first. */
const routes = (page) => page.locator('[data-route]').evaluateAll((cards) => cards.map((card) => card.getAttribute('data-route')));

async function waitForRoutes(page, expected) {
  let seen = [];
  await waitUntil(async () => {
    seen = await routes(page);
    return JSON.stringify(seen) === JSON.stringify(expected);
  }, `the routes ${JSON.stringify(expected)}`).catch(() => undefined);
  assert.deepEqual(seen, expected);
}

async function backendSignIn(email, password) {
  const response = await fetch(`${stack.backend.url}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  return response.status;
}

const settingsItem = (page) => page.locator(SIDE_NAV).getByRole('link', { name: /Settings$/ });

/** Opens a settings screen from its row on the Profile tab, which the side navigation's settings item shows. */
async function openSettingsScreen(page, route, rowTitle) {
  await settingsItem(page).click();
  await page.locator('[data-tab="Profile"]').getByRole('button', { name: new RegExp(`^${rowTitle}`) }).first().click();
  await waitForRoutes(page, ['MainTabs', route]);
}

async function signedInPage(account) {
  const page = await stack.page();
  await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
  return page;
}

describe('forgotten password', () => {
  test('a reset with the mailed code lets the student sign in with the new password', async () => {
    const account = await createAccount(stack.backend, { name: 'Ngozi Bello' });
    const page = await stack.page();
    // This device has met Vale already, so the splash leads to "Welcome", not the onboarding.
    await startApp(page, stack.site.url, onboardingDone());
    await waitForRoutes(page, ['Welcome']);
    const forgot = /^forgot password\?$/i;
    await page.getByRole('button', { name: forgot }).or(page.getByRole('link', { name: forgot })).first().click();
    await waitForRoutes(page, ['Welcome', 'ForgotPassword']);

    const askedAt = Date.now() - 1;
    await page.getByPlaceholder('Email').fill(account.email.toUpperCase());
    await page.getByRole('button', { name: 'Send OTP' }).click();
    await page.getByText('If an account uses this email, a reset code is on its way.').waitFor();
    await page.getByText(`Enter the OTP sent to ${account.email.toUpperCase()} and your new password.`).waitFor();
    const code = await readLatestCode(mailbox(), account.email, { notBefore: askedAt });

    // A wrong code is refused in the backend's words and the form stays.
    await page.getByPlaceholder('Enter OTP Code').fill(code === '000000' ? '111111' : '000000');
    await page.getByPlaceholder('New Password').fill('a-brand-new-pass-9');
    await page.getByRole('button', { name: 'Reset Password' }).click();
    await page.getByText(/That code is not right/).waitFor();
    await waitForRoutes(page, ['Welcome', 'ForgotPassword']);

    await page.getByPlaceholder('Enter OTP Code').fill(code);
    await page.getByRole('button', { name: 'Reset Password' }).click();
    await page.getByText('Password reset successful!').waitFor();
    await waitForRoutes(page, ['Welcome']);
    await page.screenshot({ path: path.join(ARTIFACTS, 'accounts-reset-done.png') });

    assert.equal(await backendSignIn(account.email, account.password), 401, 'the old password no longer works');
    await signInThroughLogin(page, { email: account.email, password: 'a-brand-new-pass-9' });
    await waitForRoutes(page, ['MainTabs']);
    await page.context().close();
  });
});

describe('settings', () => {
  test('a new name shows at once in the side navigation and after a restart', async () => {
    const account = await createAccount(stack.backend, { name: 'Ada Obi' });
    const page = await signedInPage(account);
    await settingsItem(page).filter({ hasText: 'Ada · Settings' }).waitFor();

    await openSettingsScreen(page, 'EditProfile', 'Edit profile');
    const name = page.getByLabel('Full Name');
    await page.waitForFunction(() => globalThis.document.querySelector('input[autocomplete="name"]')?.value === 'Ada Obi');
    assert.equal(await page.getByLabel('Email Address').inputValue(), account.email);
    assert.equal(await page.getByLabel('Email Address').getAttribute('readonly'), '');
    await name.fill('Chidi Eze');
    await page.getByLabel('Phone Number').fill('08031234567');
    await page.screenshot({ path: path.join(ARTIFACTS, 'accounts-edit-profile.png') });
    await page.getByRole('button', { name: 'Save Changes' }).click();
    await page.getByText('Profile updated successfully').waitFor();
    await waitForRoutes(page, ['MainTabs']);
    await settingsItem(page).filter({ hasText: 'Chidi · Settings' }).waitFor();

    const stored = JSON.parse(await getStoredItem(page, 'user'));
    assert.equal(stored.name, 'Chidi Eze');
    assert.equal(stored.phone, '08031234567');
    assert.equal(stored.user, undefined, 'the stored profile keeps its own fields, with no nested copy');

    await page.reload();
    await settingsItem(page).filter({ hasText: 'Chidi · Settings' }).waitFor();
    await page.context().close();
  });

  test('a wrong current password is refused without signing out; the new one then signs in', async () => {
    const account = await createAccount(stack.backend, { name: 'Tunde Ade' });
    const page = await signedInPage(account);
    await openSettingsScreen(page, 'ChangePassword', 'Change password');

    const fill = async (current, next) => {
      await page.getByLabel('Current Password', { exact: true }).fill(current);
      await page.getByLabel('New Password', { exact: true }).fill(next);
      await page.getByLabel('Confirm New Password', { exact: true }).fill(next);
      await page.getByRole('button', { name: 'Update Password' }).click();
    };
    await fill('not-my-password', 'changed-pass-2027');
    await page.getByText('Your current password is incorrect.').waitFor();
    await waitForRoutes(page, ['MainTabs', 'ChangePassword']);

    await fill(account.password, 'changed-pass-2027');
    await page.getByText('Password updated successfully').waitFor();
    await waitForRoutes(page, ['MainTabs']);

    // This device keeps its session through the change: the rotated tokens were kept.
    await page.reload();
    await page.locator(SIDE_NAV).waitFor();
    await waitForRoutes(page, ['MainTabs']);
    await page.context().close();

    assert.equal(await backendSignIn(account.email, account.password), 401, 'the old password no longer works');
    const second = await stack.page();
    await signInThroughLogin(second, { email: account.email, password: 'changed-pass-2027', url: stack.site.url });
    await second.context().close();
  });

  test('deleting the account signs out and lands on Welcome', async () => {
    const account = await createAccount(stack.backend, { name: 'Bisi Lawal' });
    const page = await signedInPage(account);
    await openSettingsScreen(page, 'EditProfile', 'Edit profile');

    // Cancel keeps everything.
    await page.getByRole('button', { name: 'Delete My Account' }).click();
    await answerDialog(page, 'Cancel');
    await waitForRoutes(page, ['MainTabs', 'EditProfile']);

    await page.getByRole('button', { name: 'Delete My Account' }).click();
    const question = await answerDialog(page, 'Delete Permanently');
    await page.getByText('Your account has been permanently removed.').waitFor();
    await waitForRoutes(page, ['Welcome']);
    assert.equal(question.title, 'Delete Account');
    assert.match(question.message, /^Are you absolutely sure\?/);
    assert.deepEqual(question.buttons, ['Cancel', 'Delete Permanently']);
    await page.screenshot({ path: path.join(ARTIFACTS, 'accounts-deleted.png') });

    assert.equal(await getStoredItem(page, 'user'), null);
    assert.equal(await backendSignIn(account.email, account.password), 404, 'the account is gone');
    await page.reload();
    await waitForRoutes(page, ['Welcome']);
    await page.context().close();
  });
});
