// Accounts in Chromium against the stand-in backend, as a new student meets them: sign up with the
// mailed code, an account left unverified, sign in again with the saved address, a stuck sign-in,
// a sign-in elsewhere, no network at all, and focus rings for the keyboard only.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, onboardingDone, readLatestCode, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, animationsSettled, getStoredItem, startApp, startStack } from './harness.mjs';

let stack;
let mailbox;

before(async () => {
  stack = await startStack();
  mailbox = path.join(stack.backend.folder, 'mailbox');
});

after(async () => {
  await stack?.stop();
});

const MAIN_TABS = 'nav[aria-label="Main"], nav[aria-label="Tabs"]';
let serial = 0;
const freshEmail = (what) => `${what}-${Date.now()}-${(serial += 1)}@example.com`;

async function openApp() {
  const page = await stack.page();
  await startApp(page, stack.site.url, onboardingDone());
  return page;
}

const storedUser = async (page) => JSON.parse((await getStoredItem(page, 'user')) ?? 'null');

// The front end's own headers, for calls made beside it as "another device".
async function backendCall(route, body, token) {
  const response = await fetch(`${stack.backend.url}/api${route}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: JSON.stringify(body),
  });
  return { status: response.status, data: await response.json().catch(() => null) };
}

describe('a new student', () => {
  test('signs up, verifies with the mailed code and lands signed in', async () => {
    const email = freshEmail('new');
    const page = await openApp();
    await page.getByRole('heading', { name: 'Welcome back', exact: true }).waitFor();
    await page.getByRole('tab', { name: 'Sign Up' }).click();
    await page.getByRole('heading', { name: 'Create your account' }).waitFor();
    const form = page.locator('form[aria-label="Create account"]:visible');
    await form.getByLabel('Full name').fill('Ngozi Eze');
    await form.getByLabel('Email', { exact: true }).fill(email.toUpperCase());
    await form.getByLabel('Password', { exact: true }).fill('past-questions-2027');
    const startedAt = Date.now() - 1;
    await form.getByRole('button', { name: 'Create account' }).click();

    await page.getByRole('heading', { name: 'Verify your email' }).waitFor();
    await page.getByText('Check your email for your verification code.').waitFor();
    const code = await readLatestCode(mailbox, email, { notBefore: startedAt });
    await page.getByLabel('Verification digit 1').fill(code);
    await page.screenshot({ path: path.join(ARTIFACTS, 'accounts-verification.png') });
    await page.getByRole('button', { name: 'Verify and continue' }).click();

    await page.locator(MAIN_TABS).first().waitFor();
    const user = await storedUser(page);
    assert.equal(user.email, email);
    assert.equal(user.name, 'Ngozi Eze');
    assert.equal(await getStoredItem(page, 'savedEmail'), email);
    await page.context().close();
  });
});

describe('a student who left the code for later', () => {
  test('signs in, is sent a new code from the notice, corrects a wrong digit and lands signed in', async () => {
    const email = freshEmail('later');
    const password = 'past-questions-2027';
    const page = await openApp();
    await page.getByRole('heading', { name: 'Welcome back', exact: true }).waitFor();
    await page.getByRole('tab', { name: 'Sign Up' }).click();
    const signUp = page.locator('form[aria-label="Create account"]:visible');
    await signUp.getByLabel('Full name').fill('Tobi Adeyemi');
    await signUp.getByLabel('Email', { exact: true }).fill(email);
    await signUp.getByLabel('Password', { exact: true }).fill(password);
    await signUp.getByRole('button', { name: 'Create account' }).click();
    await page.getByRole('heading', { name: 'Verify your email' }).waitFor();
    await page.getByRole('button', { name: 'Go back' }).click();

    await page.getByRole('tab', { name: 'Sign In' }).click();
    const signIn = page.locator('form[aria-label="Sign in"]:visible');
    await signIn.getByLabel('Email', { exact: true }).fill(email);
    await signIn.getByLabel('Password', { exact: true }).fill(password);
    await signIn.getByRole('button', { name: 'Sign in', exact: true }).click();
    const sheet = page.getByRole('dialog');
    await sheet.getByText('Almost in.').waitFor();
    const askedAt = Date.now() - 1;
    await sheet.getByRole('button', { name: 'Send the code again' }).click();

    await page.getByRole('heading', { name: 'Verify your email' }).waitFor();
    const code = await readLatestCode(mailbox, email, { notBefore: askedAt });
    const wrongAt = 2;
    const wrongDigit = String((Number(code[wrongAt]) + 1) % 10);
    const verify = page.getByRole('button', { name: 'Verify and continue' });
    await page.getByLabel('Verification digit 1').fill(code.slice(0, wrongAt) + wrongDigit + code.slice(wrongAt + 1));
    const before = await verify.boundingBox();
    await page.keyboard.press('Enter');
    await page.getByRole('alert').filter({ hasText: /\S/ }).waitFor();
    assert.deepEqual(await verify.boundingBox(), before, 'the Verify button stays where it was when the error line comes');

    // Clicked, the wrong box's digit is selected, so the typed one replaces it.
    await page.getByLabel(`Verification digit ${wrongAt + 1}`).click();
    await page.keyboard.type(code[wrongAt]);
    assert.equal(await page.getByLabel(`Verification digit ${wrongAt + 1}`).inputValue(), code[wrongAt]);
    assert.equal(await page.getByLabel(`Verification digit ${wrongAt + 2}`).inputValue(), code[wrongAt + 1]);
    assert.deepEqual(await verify.boundingBox(), before, 'nor when it goes');
    await page.keyboard.press('Enter');

    await page.locator(MAIN_TABS).first().waitFor();
    assert.equal((await storedUser(page)).email, email);
    await page.context().close();
  });
});

describe('a student without a network', () => {
  test('reads the sign-in screen\'s own words for it, and from the third try the mascot\'s', async () => {
    const page = await openApp();
    await page.getByRole('heading', { name: 'Welcome back', exact: true }).waitFor();
    await page.route(`${stack.backend.url}/**`, (route) => route.abort('internetdisconnected'));
    const form = page.locator('form[aria-label="Sign in"]:visible');
    await form.getByLabel('Email', { exact: true }).fill(freshEmail('offline'));
    await form.getByLabel('Password', { exact: true }).fill('past-questions-2027');
    for (const attempt of [1, 2]) {
      await form.getByRole('button', { name: 'Sign in', exact: true }).click();
      const notice = page.getByRole('alert').filter({ hasText: 'No connection' });
      await notice.getByText('Check your data or Wi-Fi, then try again.').waitFor();
      assert.equal(await page.getByRole('dialog').count(), 0, `no sheet at try ${attempt}`);
    }
    await form.getByRole('button', { name: 'Sign in', exact: true }).click();
    await page.getByRole('dialog').getByText('Your connection is the problem.').waitFor();
    assert.doesNotMatch(await page.locator('body').innerText(), /Failed to fetch|Load failed|NetworkError/);
    await page.context().close();
  });
});

describe('focus rings', () => {
  test('show for the keyboard only', async () => {
    const page = await openApp();
    await page.getByRole('heading', { name: 'Welcome back', exact: true }).waitFor();
    const focused = () =>
      page.evaluate(() => {
        const active = globalThis.document.activeElement;
        const style = globalThis.getComputedStyle(active);
        return { label: active.textContent, ring: style.outlineStyle === 'none' ? 'none' : `${style.outlineStyle} ${style.outlineColor}` };
      });
    await page.getByRole('tab', { name: 'Sign Up' }).click();
    assert.deepEqual(await focused(), { label: 'Sign Up', ring: 'none' }, 'a clicked tab shows no ring');
    await page.keyboard.press('Shift+Tab');
    assert.deepEqual(await focused(), { label: 'Sign In', ring: 'solid rgb(37, 99, 235)' }, 'a tab reached with the keyboard shows the blue ring');
    await page.context().close();
  });
});

describe('a returning student', () => {
  test('whose session ended is sent to the welcome screen, which offers the saved address', async () => {
    const account = await createAccount(stack.backend, { email: freshEmail('back') });
    const page = await openApp();
    await signInThroughLogin(page, account);

    // A password change elsewhere ends every session; the app notices at its next request.
    const other = await backendCall('/auth/login', { email: account.email, password: account.password });
    const changed = await backendCall('/auth/change-password', { currentPassword: account.password, newPassword: 'a-new-password-1' }, other.data.accessToken);
    assert.equal(changed.status, 200);
    await page.getByRole('heading', { name: 'Welcome back', exact: true }).waitFor();
    // The profile refresh that met the 401 may show the screen while the sign-out still clears the store.
    await waitUntil(async () => (await storedUser(page)) === null, 'the stored session to be removed');
    const form = page.locator('form[aria-label="Sign in"]:visible');
    assert.equal(await form.getByLabel('Email', { exact: true }).inputValue(), account.email);

    await form.getByLabel('Password', { exact: true }).fill('a-new-password-1');
    await form.getByRole('button', { name: 'Sign in' }).click();
    await page.locator(MAIN_TABS).first().waitFor();
    assert.equal((await storedUser(page)).email, account.email);
    await page.context().close();
  });

  test('signed in on a second browser is sent to "Login" with the notice; three wrong passwords there bring the mascot', async () => {
    const account = await createAccount(stack.backend, { email: freshEmail('two') });
    const first = await openApp();
    await signInThroughLogin(first, account);

    const second = await openApp();
    await signInThroughLogin(second, account);

    // The first browser's next request (a presence beat at the latest) answers SESSION_REPLACED.
    await first.getByRole('heading', { name: 'Welcome Back', exact: true }).waitFor();
    const notice = first.getByRole('alert');
    await notice.getByText('Signed in on another device', { exact: true }).waitFor();
    assert.match(await notice.textContent(), /signing in here signs the other one out\./);
    await first.screenshot({ path: path.join(ARTIFACTS, 'accounts-signed-in-elsewhere.png') });
    assert.equal(await getStoredItem(first, 'signedOutNotice'), null, 'the notice is taken once');
    assert.equal(await second.locator(MAIN_TABS).count(), 1, 'the second browser stays signed in');

    const form = first.locator('form[aria-label="Sign in"]:visible');
    assert.equal(await form.getByLabel('Email', { exact: true }).inputValue(), account.email);
    for (const attempt of [1, 2]) {
      await form.getByLabel('Password', { exact: true }).fill(`wrong-${attempt}`);
      await form.getByRole('button', { name: 'Sign In', exact: true }).click();
      await first.getByRole('alert').getByText("That password doesn't match").waitFor();
      assert.equal(await first.getByRole('dialog').count(), 0);
    }
    await form.getByLabel('Password', { exact: true }).fill('wrong-3');
    await form.getByRole('button', { name: 'Sign In', exact: true }).click();
    const sheet = first.getByRole('dialog');
    await sheet.getByText("Let's not keep guessing.").waitFor();
    assert.match(await sheet.textContent(), /That password hasn't worked 3 times\./);
    await animationsSettled(first); // the sheet's slide up
    await first.screenshot({ path: path.join(ARTIFACTS, 'accounts-mascot-sheet.png') });
    await sheet.getByRole('button', { name: 'Let me try once more' }).click();
    assert.equal(await first.getByRole('dialog').count(), 0);

    await form.getByLabel('Password', { exact: true }).fill(account.password);
    await form.getByRole('button', { name: 'Sign In', exact: true }).click();
    await first.locator(MAIN_TABS).first().waitFor();
    await first.context().close();
    await second.context().close();
  });
});
