// Steps that give a browser test a signed-in student: read a mailed code from the stand-in's
// development mailbox, create a verified account over the REST API, and sign in through the real
// Login screen.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { STEP_MS, waitFor } from '../budget.mjs';
import { startApp } from './harness.mjs';

const CODE_LINE = /^ {4}(\d{6})\s*$/m;

function toHeader(text) {
  const head = text.split(/\r?\n\r?\n/, 1)[0];
  const match = /^To:\s*(.+)$/im.exec(head);
  return match ? match[1].trim().toLowerCase() : '';
}

/**
 * The code in the newest message to `email` in the mailbox folder. Messages are named
 * `<milliseconds>-<rest of the time>-<random>.eml`; `notBefore` (milliseconds since the epoch) skips older ones.
 * Waits up to `timeoutMs` for a message to arrive, then fails.
 */
export async function readLatestCode(mailboxFolder, email, { notBefore = 0, timeoutMs = STEP_MS } = {}) {
  const wanted = email.trim().toLowerCase();
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let names = [];
    try {
      names = await readdir(mailboxFolder);
    } catch (error) {
      if (error.code !== 'ENOENT') throw error;
    }
    const messages = names
      .filter((name) => name.endsWith('.eml'))
      .map((name) => ({ name, ms: Number(name.split('-', 1)[0]) }))
      .filter(({ ms }) => Number.isFinite(ms) && ms >= notBefore)
      .sort((a, b) => b.ms - a.ms || b.name.localeCompare(a.name));
    for (const { name } of messages) {
      const text = await readFile(path.join(mailboxFolder, name), 'utf8');
      if (toHeader(text) !== wanted) continue;
      const code = CODE_LINE.exec(text);
      if (code) return code[1];
    }
    if (Date.now() > deadline) throw new Error(`no code for ${wanted} in ${mailboxFolder}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function post(base, route, body) {
  const response = await fetch(`${base}/api${route}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
    body: JSON.stringify(body),
  });
  const data = await response.json().catch(() => null);
  if (!response.ok) throw new Error(`${route} answered ${response.status}: ${data?.message ?? ''}`);
  return data;
}

/**
 * Registers and verifies an account over the backend's REST API, for tests that are not about
 * sign-up. `backend` is the harness's `stack.backend` ({url, folder}) or its address, with
 * `mailbox` then given among the options. Answers the account's details and its first session
 * ({email, password, name, accessToken, refreshToken, user}).
 */
export async function createAccount(backend, { name = 'Ada Student', email, password = 'study-hard-2027', mailbox } = {}) {
  const base = typeof backend === 'string' ? backend : backend.url;
  const folder = mailbox ?? (typeof backend === 'string' ? undefined : path.join(backend.folder, 'mailbox'));
  if (!folder) throw new Error('createAccount needs the mailbox folder');
  const address = (email ?? `student-${Date.now()}-${Math.random().toString(36).slice(2, 8)}@example.com`).trim().toLowerCase();
  const startedAt = Date.now() - 1;
  await post(base, '/auth/register', { name, email: address, password, referralCode: '' });
  const otp = await readLatestCode(folder, address, { notBefore: startedAt });
  const session = await post(base, '/auth/verify', { email: address, otp });
  return { name, email: address, password, accessToken: session.accessToken, refreshToken: session.refreshToken, user: session.user };
}

/** The stored item that marks onboarding as done on this device, so that a sign-in lands on the main tabs. */
export function onboardingDone() {
  const profile = { completed: true, completedAt: new Date().toISOString(), motivation: null, weakSubjects: [], valeCharacter: null, syncedToProfile: true };
  return { onboarding_profile: JSON.stringify(profile) };
}

/**
 * Signs in through the app's sign-in form as a student would, and waits for the main tabs.
 * With `url` the app is opened there first (its start: the splash, then "Welcome", or "Login"
 * when a signed-out notice waits), with onboarding marked done unless `onboarding` is true, for
 * tests that are not about it; without it the page stays where it is (opened with `startApp`
 * and `onboardingDone()` where onboarding is not wanted). The form of whichever of the two
 * screens shows is used: both sign in the same way.
 */
export async function signInThroughLogin(page, { email, password, url, onboarding = false } = {}) {
  if (url) await startApp(page, url, onboarding ? {} : onboardingDone());
  const form = page.locator('form[aria-label="Sign in"]:visible');
  await form.waitFor();
  await form.getByLabel('Email', { exact: true }).fill(email);
  await form.getByLabel('Password', { exact: true }).fill(password);
  await form.getByRole('button', { name: /^sign in$/i }).click();
  if (!onboarding) await page.locator('nav[aria-label="Main"], nav[aria-label="Tabs"]').first().waitFor();
}

/**
 * The backend's own answer to a GET for the account, through a sign-in of its own that leaves the
 * page's session alone. `backend` is the harness's `stack.backend` or its address.
 */
export async function accountGet(backend, { email, password }, route) {
  const base = typeof backend === 'string' ? backend : backend.url;
  const login = await post(base, '/auth/login', { email, password });
  const response = await fetch(`${base}/api${route}`, { headers: { Authorization: `Bearer ${login.accessToken}` } });
  return response.json();
}

/** Polls `check` every 200 ms until it answers true; fails naming `what` after `timeoutMs`. */
export async function waitUntil(check, what, timeoutMs = STEP_MS) {
  await waitFor(what, check, { timeoutMs, everyMs: 200 });
}
