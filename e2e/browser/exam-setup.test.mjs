// Setting up a test in Chromium against the stand-in backend, as a student would: from the side
// navigation to the set-up screen, the subjects and the time, and what the quiz is started with.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, ownedKey, startStack } from './harness.mjs';

let stack;
let subjectIds;

before(async () => {
  stack = await startStack();
  const subjects = await (await fetch(`${stack.backend.url}/api/subjects`)).json();
  subjectIds = Object.fromEntries(subjects.map((subject) => [subject.name, String(subject.id)]));
});

after(async () => {
  await stack?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';

async function signedInPage() {
  const page = await stack.page({ width: 1280, height: 900 });
  await signInThroughLogin(page, { ...(await createAccount(stack.backend)), url: stack.site.url });
  await page.locator(SIDE_NAV).waitFor();
  return page;
}

async function storedSnapshot(page) {
  let text = null;
  await waitUntil(async () => (text = await getStoredItem(page, 'resume.quiz')) !== null, 'the quiz to save a snapshot');
  return JSON.parse(text);
}

describe('exam set-up', () => {
  test('the side navigation\'s "Practice" opens the set-up in practice', async () => {
    const page = await signedInPage();
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Practice', exact: true }).click();
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    assert.equal(await page.getByRole('radio', { name: 'Practice' }).getAttribute('aria-checked'), 'true');
    assert.equal(await page.getByText('No clock. See the answer and explanation after each question.').count(), 1);
    await page.getByRole('checkbox', { name: 'Mathematics' }).click();
    await page.getByRole('article', { name: /^Mathematics: 20 questions from 3 years, mixed$/ }).waitFor();
    assert.equal(await page.getByTestId('exam-config-summary').textContent(), '1 subject · 20 questions · about 15 min');
    await page.context().close();
  });

  test('a mock exam with four subjects at the UTME pace starts the quiz with those subjects and that time', async () => {
    const page = await signedInPage();
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Mock exam (CBT)' }).click();
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    assert.equal(await page.getByRole('radio', { name: 'Mock exam' }).getAttribute('aria-checked'), 'true');

    // Without English the mock exam offers it.
    await page.getByRole('checkbox', { name: 'Mathematics' }).click();
    await page.getByRole('button', { name: /The UTME is English plus three\. Add English/ }).click();
    assert.equal(await page.getByRole('checkbox', { name: 'English', exact: true }).getAttribute('aria-checked'), 'true');
    assert.equal(await page.getByText('Add English').count(), 0);
    await page.getByRole('checkbox', { name: 'Physics' }).click();
    await page.getByRole('checkbox', { name: 'Chemistry' }).click();
    assert.equal(await page.getByText('4 of 4').count(), 1);

    // A fifth subject is refused with the notice.
    await page.getByRole('checkbox', { name: 'Biology' }).click();
    await page.getByText('Up to 4 subjects, like the UTME. Remove one to swap it.').waitFor();

    // The bank's counts arrive: English takes 60, the others 40, and the pace is 2 hours.
    await page.getByRole('article', { name: 'English: 60 questions from 3 years, mixed' }).waitFor();
    await page.getByRole('article', { name: 'Chemistry: 40 questions from 3 years, mixed' }).waitFor();
    const sameForAll = page.getByRole('group', { name: 'Same for all' });
    assert.equal(await sameForAll.getByRole('radio', { name: 'UTME 40 / 60' }).getAttribute('aria-checked'), 'true');
    assert.equal(await page.getByTestId('exam-config-time').textContent(), '2 hr');
    await page.getByText('The UTME pace for 180 questions.').waitFor();
    assert.equal(await page.getByTestId('exam-config-summary').textContent(), '4 subjects · 180 questions · 2 hr timed');

    // Turning the minutes wheel sets a time of one's own; "Use that" goes back to the pace.
    await page.getByRole('slider', { name: 'Minutes' }).focus();
    await page.keyboard.press('ArrowDown');
    await page.getByText('The UTME pace would be 2 hr.').waitFor();
    assert.equal(await page.getByTestId('exam-config-time').textContent(), '2 hr 5 min');
    await page.getByRole('button', { name: 'Use that' }).click();
    await page.getByText('The UTME pace for 180 questions.').waitFor();
    assert.equal(await page.getByTestId('exam-config-time').textContent(), '2 hr');
    await page.screenshot({ path: path.join(ARTIFACTS, 'exam-setup-mock.png'), fullPage: true });

    const started = page.waitForRequest((request) => request.method() === 'POST' && new URL(request.url()).pathname.endsWith('/quiz/start'));
    await page.getByRole('button', { name: /Start mock exam/ }).click();
    const startBody = (await started).postDataJSON();

    const expectedSubjects = [
      { subjectId: subjectIds.Mathematics, numberOfQuestions: 40 },
      { subjectId: subjectIds['Use of English'], numberOfQuestions: 60 },
      { subjectId: subjectIds.Physics, numberOfQuestions: 40 },
      { subjectId: subjectIds.Chemistry, numberOfQuestions: 40 },
    ];
    assert.deepEqual(startBody.subjects, expectedSubjects);

    const snapshot = await storedSnapshot(page);
    assert.deepEqual(snapshot.params.subjects, expectedSubjects);
    assert.equal(snapshot.params.mode, 'exam');
    assert.equal(snapshot.params.duration, 120);
    assert.deepEqual(
      snapshot.params.originalSubjects.map((subject) => [String(subject.id), subject.name]),
      [
        [subjectIds.Mathematics, 'Mathematics'],
        [subjectIds['Use of English'], 'English'],
        [subjectIds.Physics, 'Physics'],
        [subjectIds.Chemistry, 'Chemistry'],
      ],
    );

    // The choices are remembered for the next visit.
    const remembered = JSON.parse(await getStoredItem(page, await ownedKey(page, 'setup.subjects')));
    assert.deepEqual(remembered.map((subject) => subject.name), ['Mathematics', 'English', 'Physics', 'Chemistry']);
    await page.screenshot({ path: path.join(ARTIFACTS, 'exam-setup-quiz.png') });
    await page.context().close();
  });
});
