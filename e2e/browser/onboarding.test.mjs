// The first run and the admission target, in Chromium against the stand-in: on a fresh device a
// new student meets Vale before anything else (voice, motivation, weak subjects, state,
// university, course and year), signs in, finds the same target on "My target" with its published
// mark and the gap to a practice average, changes the course and keeps the change over a reload;
// another student skips at once.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { accountGet, createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, startStack } from './harness.mjs';
import { answer, startMathematics, submitFromDialog } from './quizSteps.mjs';

const run = promisify(execFile);

let stack;

before(async () => {
  stack = await startStack();
  // The stand-in's own marks are illustrative and never "verified"; a published mark is one an
  // operator puts in, as here for two courses of the University of Lagos.
  await run('sqlite3', [
    path.join(stack.backend.folder, 'test.db'),
    `INSERT OR REPLACE INTO cutoffs (university_id, course_id, year, status, jamb_cutoff, post_utme_cutoff, aggregate_cutoff, source_name, source_url)
     SELECT u.id, c.id, 2025, 'verified', CASE c.name WHEN 'Nursing Science' THEN 250 ELSE 230 END, NULL, NULL, 'Admissions brochure (test fixture)', 'https://example.edu.ng/cutoffs'
     FROM universities u JOIN courses c WHERE u.short_name = 'UNILAG' AND c.name IN ('Nursing Science', 'Anatomy');`,
  ]);
});

after(async () => {
  await stack?.stop();
});

const onboarding = (page) => page.getByRole('progressbar', { name: 'Progress' });
const mainButton = (page, name) => page.getByRole('button', { name, exact: true });
const segments = (page) => onboarding(page).getAttribute('aria-valuemax');

async function openMyTarget(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: /Settings$/ }).click();
  await page.locator('[data-tab="Profile"]').getByRole('button', { name: /^My admission goal/ }).click();
  await page.getByRole('heading', { name: 'My target' }).or(page.getByText('My target', { exact: true })).first().waitFor();
}

describe('onboarding and the admission target', () => {
  test('a new student sets a target during onboarding, sees its mark and gap on "My target", and changes the course', async () => {
    const account = await createAccount(stack.backend, { name: 'Chiamaka Obi' });
    const page = await stack.page({ width: 1280, height: 860 });
    await page.goto(stack.site.url);

    // The splash leads a fresh device to the welcome step, which has no back chevron.
    await onboarding(page).waitFor();
    assert.equal(await page.getByRole('button', { name: 'Go back' }).count(), 0);
    assert.equal(await segments(page), '6');
    await mainButton(page, 'Nice to meet you').click();

    // The voice, the motivation and two weak subjects.
    await page.getByText('How should I talk to you?').waitFor();
    await page.getByRole('radiogroup', { name: "Vale's voice" }).getByRole('radio', { name: 'Coach' }).click();
    await mainButton(page, 'Talk to me like this').click();
    assert.equal(await mainButton(page, 'Continue').isDisabled(), true, 'a motivation is needed first');
    await page.getByRole('radio', { name: /Getting admission/ }).click();
    await mainButton(page, 'Continue').click();
    await page.getByRole('button', { name: /Physics/ }).click();
    await page.getByRole('button', { name: /Chemistry/ }).click();
    await page.getByText('2 selected').waitFor();
    await mainButton(page, 'Continue').click();

    // The target: a state found by its capital, a university, a course and a year.
    await mainButton(page, "Yes, let's set my target").click();
    assert.equal(await segments(page), '10');
    await page.getByPlaceholder('Search states').fill('ikeja');
    await page.getByRole('radio', { name: 'Lagos' }).click();
    await mainButton(page, 'Continue').click();
    await page.getByRole('radio', { name: 'University of Lagos' }).click();
    await mainButton(page, 'Continue').click();
    await page.getByPlaceholder('Search courses').fill('nursing');
    await page.getByRole('radio', { name: 'Nursing Science' }).click();
    await mainButton(page, 'Show me the mark').click();
    await page.getByText("Here's your target").first().waitFor();
    await page.getByText('250', { exact: true }).waitFor();
    await page.getByText(/^Verified from Admissions brochure \(test fixture\)/).waitFor();
    const years = page.getByRole('radiogroup', { name: 'Which year are you sitting for?' }).getByRole('radio');
    const year = (await years.nth(1).textContent()).trim();
    await years.nth(1).click();
    await page.screenshot({ path: path.join(ARTIFACTS, 'onboarding-target.png') });
    await mainButton(page, 'Got it').click();

    // Done: the choices read back; signed out, the student goes on to sign in, then the main tabs.
    await page.getByRole('region', { name: 'Aiming for' }).getByText('Nursing Science at UNILAG').waitFor();
    await page.getByRole('region', { name: 'Focusing on' }).getByText('Physics · Chemistry').waitFor();
    await mainButton(page, 'Start studying').click();
    await signInThroughLogin(page, { email: account.email, password: account.password, onboarding: true });
    await page.locator('nav[aria-label="Main"]').waitFor();
    // The answers reach the account once it is known.
    await waitUntil(async () => {
      const profile = await accountGet(stack.backend, account, '/users/profile');
      const user = profile.user ?? profile;
      return user.valeCharacter === 'coach' && JSON.stringify(user.weakSubjects) === '["Physics","Chemistry"]';
    }, 'the onboarding answers on the account');

    // A practice test gives the average that the gap is worked out from: half of ten right.
    const started = page.waitForResponse((response) => response.url().endsWith('/api/quiz/start'));
    await startMathematics(page, 'practice');
    const [paper] = (await (await started).json()).quiz.groupedQuestions;
    await answer(page, paper.questions.slice(0, 5).map((question) => question.correctOption.toLowerCase()), 'practice');
    await submitFromDialog(page);

    await openMyTarget(page);
    await page.getByText('Nursing Science · University of Lagos').waitFor();
    await page.getByText('250', { exact: true }).waitFor();
    await page.getByText('Worked out from your practice scores so far — not a predicted UTME result.').waitFor();
    assert.equal(await page.getByRole('group', { name: 'Sitting for' }).getByRole('button', { name: year }).getAttribute('aria-pressed'), 'true');
    await page.screenshot({ path: path.join(ARTIFACTS, 'admission-target.png') });
    await waitUntil(async () => (await accountGet(stack.backend, account, '/admission/goal')).data?.courseName === 'Nursing Science', 'the goal on the account');

    // Another course of the same school has its own mark; the change survives a reload.
    await page.getByRole('button', { name: /^Course/ }).click();
    await page.getByPlaceholder('Search courses').fill('anatomy');
    await page.getByRole('radio', { name: 'Anatomy' }).click();
    await page.getByText('Anatomy · University of Lagos').waitFor();
    await page.getByText('230', { exact: true }).waitFor();
    await page.reload();
    await openMyTarget(page);
    await page.getByText('Anatomy · University of Lagos').waitFor();
    await page.getByText('230', { exact: true }).waitFor();
    await waitUntil(async () => (await accountGet(stack.backend, account, '/admission/goal')).data?.courseName === 'Anatomy', 'the changed goal on the account');
    await page.context().close();
  });

  test('a student who skips at the first step lands on the main tabs with no goal stored', async () => {
    const account = await createAccount(stack.backend, { name: 'Tunde Bakare' });
    const page = await stack.page({ width: 1280, height: 860 });
    await page.goto(stack.site.url);
    await onboarding(page).waitFor();
    await page.getByRole('button', { name: 'Skip', exact: true }).click();
    await signInThroughLogin(page, { email: account.email, password: account.password, onboarding: true });
    await page.locator('nav[aria-label="Main"]').waitFor();
    assert.equal(await getStoredItem(page, 'admission_goal'), null);
    const { data: goal } = await accountGet(stack.backend, account, '/admission/goal');
    assert.ok(goal === null || (goal.universityId == null && goal.courseName == null && goal.state == null), JSON.stringify(goal));
    // Onboarding is done now: a reload goes straight to the main tabs.
    await page.reload();
    await page.locator('nav[aria-label="Main"]').waitFor();
    assert.equal(await onboarding(page).count(), 0);
    await page.context().close();
  });
});
