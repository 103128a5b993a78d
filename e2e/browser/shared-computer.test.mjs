// Two students on one computer, one after the other in the same browser profile: what one of them
// did stays theirs. Ada's AI-sharing answer, her target changed while it could not be sent and a
// result waiting in the outbox stay hers while Bola is signed in, and reach her account, not his,
// when she is back; so do the page she stopped at in a document, her mastered flashcards and her
// test set-up. And a student on a computer new to them, who skips onboarding there, keeps the
// answers their account already has.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { accountGet, createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, ownedKey, startApp, startStack } from './harness.mjs';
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

async function openFlashcards(page) {
  await page.locator(SIDE_NAV).getByRole('link', { name: 'Flashcards', exact: true }).click();
  await page.getByText(/^\d+ of \d+ mastered$/).waitFor();
  return page.getByText(/^\d+ of \d+ mastered$/).textContent();
}

async function openPractice(page) {
  await page.locator(SIDE_NAV).getByRole('link', { name: 'Practice', exact: true }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
  // The subjects are on screen, with the remembered ones ticked, once their chips are there.
  await page.getByRole('checkbox', { name: 'Government' }).waitFor();
}

const ticked = async (page) => page.getByRole('checkbox', { checked: true }).allTextContents();

test("one student's mastered flashcards and test set-up are not the next one's, and are there again for her", async () => {
  const ada = await createAccount(stack.backend, { name: 'Ada Cards' });
  const bola = await createAccount(stack.backend, { name: 'Bola Cards' });
  const page = await stack.page({ width: 1280, height: 820 });
  await signInThroughLogin(page, { email: ada.email, password: ada.password, url: stack.site.url });

  // Ada masters three cards.
  const deck = Number(/of (\d+) mastered/.exec(await openFlashcards(page))[1]);
  for (let known = 1; known <= 3; known += 1) {
    await page.getByRole('button', { name: 'Show answer' }).click();
    await page.getByRole('button', { name: 'I knew it' }).click();
    await page.getByText(`${String(known)} of ${String(deck)} mastered`, { exact: true }).waitFor();
  }
  await back(page);

  // Ada sets up Government and Commerce, ten questions each, and starts the practice.
  await openPractice(page);
  await page.getByRole('checkbox', { name: 'Government' }).click();
  await page.getByRole('checkbox', { name: 'Commerce' }).click();
  await page.getByRole('group', { name: 'Same for all' }).getByRole('radio', { name: '10 each' }).click();
  await page.getByTestId('exam-config-summary').getByText('2 subjects · 20 questions · about 15 min').waitFor();
  await page.getByRole('button', { name: /Start practice/ }).click();
  await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
  await page.keyboard.press('s');
  await page.getByRole('alert').waitFor();
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Back to Home' }).click();
  await signOut(page);

  // Bola: no card mastered, and the set-up as it first comes.
  await signInThroughLogin(page, { email: bola.email, password: bola.password });
  assert.equal(await openFlashcards(page), `0 of ${String(deck)} mastered`);
  assert.equal(await page.getByText('Mastered', { exact: true }).count(), 0, "Ada's marks are not on Bola's cards");
  await back(page);
  await openPractice(page);
  assert.deepEqual(await ticked(page), [], "Ada's subjects are not Bola's");
  await page.getByTestId('exam-config-summary').getByText('Choose at least one subject').waitFor();
  await page.getByRole('checkbox', { name: 'Government' }).click();
  await page.getByRole('article', { name: /^Government: 20 questions from / }).waitFor();
  await page.screenshot({ path: path.join(ARTIFACTS, 'shared-computer-second-set-up.png') });
  await back(page);
  await signOut(page);

  // Ada back: her marks and her set-up.
  await signInThroughLogin(page, { email: ada.email, password: ada.password });
  assert.equal(await openFlashcards(page), `3 of ${String(deck)} mastered`);
  await back(page);
  await openPractice(page);
  await page.getByRole('article', { name: /^Commerce: 10 questions from / }).waitFor();
  assert.deepEqual(await ticked(page), ['Government', 'Commerce']);
  await page.getByRole('article', { name: /^Government: 10 questions from / }).waitFor();
  await page.context().close();
});

test('a student who skips onboarding on a computer new to them keeps the answers and the voice their account has', async () => {
  const student = await createAccount(stack.backend, { name: 'Chidi Elsewhere' });
  // What the account holds from onboarding on another computer.
  const answers = { studyMotivation: 'admission', weakSubjects: ['Physics', 'Chemistry'], valeCharacter: 'coach', onboardingCompletedAt: '2026-01-10T08:00:00.000Z' };
  const saved = await fetch(`${stack.backend.url}/api/users/profile`, {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${student.accessToken}` },
    body: JSON.stringify(answers),
  });
  assert.equal(saved.status, 200);

  const page = await stack.page({ width: 1280, height: 820 });
  await startApp(page, stack.site.url);
  await page.getByRole('button', { name: 'Skip' }).click();
  await signInThroughLogin(page, { email: student.email, password: student.password });
  await waitUntil(async () => JSON.parse((await getStoredItem(page, 'onboarding_profile')) ?? '{}').syncedToProfile === true, 'the onboarding profile to meet the account');

  const kept = await accountGet(stack.backend, student, '/users/profile');
  assert.deepEqual(
    Object.fromEntries(Object.keys(answers).map((field) => [field, kept[field]])),
    answers,
    'the skipped onboarding wiped nothing of the account',
  );
  const device = JSON.parse(await getStoredItem(page, 'onboarding_profile'));
  assert.deepEqual([device.motivation, device.weakSubjects, device.valeCharacter], ['admission', ['Physics', 'Chemistry'], 'coach']);
  await page.context().close();
});
