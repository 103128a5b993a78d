// Two students on one computer, one after the other in the same browser profile: what one of them
// did stays theirs. Ada's AI-sharing answer, her target changed while it could not be sent and a
// result waiting in the outbox stay hers while Bola is signed in, and reach her account, not his,
// when she is back; so does the page she stopped at in a document.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { accountGet, createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, ownedKey, startStack } from './harness.mjs';
import { openMathematicsFiles, readToPage } from './librarySteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { downloadPack, serveAppFilesOffline, sitOfflineExam } from './offlineSteps.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';
const SYNC = '**/api/quiz/sync';
const profile = (page) => page.locator('[data-tab="Profile"]');
const sharing = (page) => profile(page).getByRole('switch', { name: 'Vale AI data sharing' });

async function openProfile(page) {
  await page.locator(SIDE_NAV).getByRole('link', { name: /Settings$/ }).click();
  await profile(page).getByRole('button', { name: 'Sign out', exact: true }).waitFor();
}

async function signOut(page) {
  await openProfile(page);
  await profile(page).getByRole('button', { name: 'Sign out', exact: true }).click();
  await answerDialog(page, 'Sign out');
  await page.locator('form[aria-label="Sign in"]:visible').waitFor();
}

async function sharingIs(page, on) {
  await openProfile(page);
  await sharing(page).and(page.locator(`[aria-checked="${String(on)}"]`)).waitFor();
}

async function openMyTarget(page) {
  await openProfile(page);
  await profile(page).getByRole('button', { name: /^My admission goal/ }).click();
  await page.getByRole('heading', { name: 'My target' }).or(page.getByText('My target', { exact: true })).first().waitFor();
}

async function chooseCourse(page, search, course) {
  await page.getByRole('button', { name: /^Course/ }).click();
  await page.getByPlaceholder('Search courses').fill(search);
  await page.getByRole('radio', { name: course }).click();
  await page.getByText(`${course} · University of Lagos`).waitFor();
}

const back = (page) => page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
const goalOf = async (student) => (await accountGet(stack.backend, student, '/admission/goal')).data;
const GOAL_SAVE = '**/api/admission/goal';

const outbox = async (page) => JSON.parse((await getStoredItem(page, 'offline.outbox')) ?? '[]');
const quizzesTaken = async (student) => (await accountGet(stack.backend, student, '/stats/user-dashboard')).quizzesTaken;

test('what one student did stays theirs when another signs in on the same computer', async () => {
  const ada = await createAccount(stack.backend, { name: 'Ada Shared' });
  const bola = await createAccount(stack.backend, { name: 'Bola Shared' });
  const page = await stack.page();
  await signInThroughLogin(page, { email: ada.email, password: ada.password, url: stack.site.url });
  await serveAppFilesOffline(page, stack.site.url);

  // Ada allows AI data sharing.
  await openProfile(page);
  await sharing(page).click();
  await answerDialog(page, 'Allow');
  await sharingIs(page, true);

  // Ada sets a target, then changes it when the change cannot reach her account.
  await openMyTarget(page);
  await page.getByRole('button', { name: 'Set my target' }).click();
  await page.getByPlaceholder('Search states').fill('lagos');
  await page.getByRole('radio', { name: 'Lagos' }).click();
  await page.getByRole('radio', { name: 'University of Lagos' }).click();
  await page.getByPlaceholder('Search courses').fill('law');
  await page.getByRole('radio', { name: 'Law', exact: true }).click();
  await page.getByText('Law · University of Lagos').waitFor();
  await waitUntil(async () => (await goalOf(ada))?.courseName === 'Law', "Ada's target on her account");
  await page.route(GOAL_SAVE, (route) => (route.request().method() === 'GET' ? route.continue() : route.abort('internetdisconnected')));
  await chooseCourse(page, 'anatomy', 'Anatomy');
  await page.getByText('Saved on this phone').waitFor();
  await back(page);

  // Ada sits a mock exam offline; its result cannot be sent before she signs out.
  await downloadPack(page, 'Economics');
  await page.route(SYNC, (route) => route.abort('internetdisconnected'));
  await page.context().setOffline(true);
  await sitOfflineExam(page, 'Economics');
  await page.context().setOffline(false);
  await page.getByRole('button', { name: 'Back to Home' }).click();
  assert.equal((await outbox(page)).length, 1);
  await signOut(page);

  // Bola on the same computer: he has not answered, and Ada's result waits while his own goes.
  await page.unroute(GOAL_SAVE);
  await signInThroughLogin(page, { email: bola.email, password: bola.password });
  await sharingIs(page, false);
  await openMyTarget(page);
  await page.getByText('Where are you aiming?').waitFor();
  assert.equal(await page.getByText('University of Lagos').count(), 0, "Ada's target is not Bola's");
  await back(page);
  await page.screenshot({ path: path.join(ARTIFACTS, 'shared-computer-second-student.png') });
  await page.unroute(SYNC);
  await page.context().setOffline(true);
  await sitOfflineExam(page, 'Economics');
  await page.context().setOffline(false);
  await page.getByRole('button', { name: 'Back to Home' }).click();
  await waitUntil(async () => (await outbox(page)).length === 1 && (await quizzesTaken(bola)) === 1, "Bola's own result to be sent");
  assert.equal(await quizzesTaken(ada), 0, "Ada's result is not sent with Bola's session");
  assert.equal((await goalOf(bola))?.courseName ?? null, null, "Ada's change is not written into Bola's account");
  assert.equal((await goalOf(ada))?.courseName, 'Law', "Ada's change waits for her");
  await signOut(page);

  // Ada back: her answer holds, and her result reaches her account.
  await signInThroughLogin(page, { email: ada.email, password: ada.password });
  await waitUntil(async () => (await outbox(page)).length === 0, "Ada's result to be sent");
  await waitUntil(async () => (await goalOf(ada))?.courseName === 'Anatomy', "Ada's changed target on her account");
  assert.equal(await quizzesTaken(ada), 1);
  assert.equal(await quizzesTaken(bola), 1);
  await sharingIs(page, true);
  await openMyTarget(page);
  await page.getByText('Anatomy · University of Lagos').waitFor();
  await page.context().close();
});

test('the page one student stopped at in a document is not where the next one starts, and is there again for its reader', async () => {
  const ada = await createAccount(stack.backend, { name: 'Ada Reader' });
  const bola = await createAccount(stack.backend, { name: 'Bola Reader' });
  const page = await stack.page({ width: 1280, height: 860 });
  const firstPage = page.getByText(/^Page \d+ of \d+$/).first();
  const back = () => page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
  // From the reader, back through the file list to the tabs.
  const leave = async () => {
    await back();
    await back();
  };

  await signInThroughLogin(page, { email: ada.email, password: ada.password, url: stack.site.url });
  const { material, title } = await openMathematicsFiles(page);
  await material.click();
  await readToPage(page, 3);
  await waitUntil(async () => {
    const points = Object.values(JSON.parse((await getStoredItem(page, await ownedKey(page, 'resume.media'))) ?? '{}'));
    return points.some((point) => point.kind === 'pdf' && point.title === title && point.position === 3);
  }, "Ada's page 3 to be kept");
  await leave();
  await signOut(page);

  // The reader decides where to open before it shows a page, so its first page is the answer.
  await signInThroughLogin(page, { email: bola.email, password: bola.password });
  await (await openMathematicsFiles(page)).material.click();
  await firstPage.waitFor();
  assert.match(await firstPage.textContent(), /^Page 1 of \d+$/);
  assert.equal(await page.getByText(/Opened at page \d+, where you stopped/).count(), 0);
  await leave();
  await signOut(page);

  await signInThroughLogin(page, { email: ada.email, password: ada.password });
  await (await openMathematicsFiles(page)).material.click();
  await page.getByText(/Opened at page 3, where you stopped/).waitFor();
  await page.context().close();
});
