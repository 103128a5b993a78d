// The traps a student once fell into on the exam road, each walked again in Chromium: one key on the
// last question of a timed paper, a reload in the middle of it, a new quiz started over a saved one,
// and keys pressed on the answer review while the quiz waits underneath.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, getStoredItem, ownedKey, startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const position = (page) => page.getByText(/^QUESTION \d+ OF \d+$/).textContent();
const cell = (page, number) => page.getByRole('complementary', { name: 'Questions in this subject' }).getByRole('button', { name: new RegExp(`^Question ${number},`) });

async function signedInPage(name) {
  const account = await createAccount(stack.backend, { name });
  const page = await stack.page({ width: 1280, height: 820 });
  await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
  return page;
}

async function openExamSetup(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Practice', exact: true }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
}

/** A one-subject paper of Mathematics, timed (mock exam) or not. */
async function startMathematics(page, mode) {
  await openExamSetup(page);
  await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: mode === 'exam' ? /Mock exam/ : /Practice/ }).click();
  const box = page.getByRole('checkbox', { name: 'Mathematics', exact: true });
  if ((await box.getAttribute('aria-checked')) !== 'true') await box.click();
  await page.getByRole('button', { name: mode === 'exam' ? /Start mock exam/ : /Start practice/ }).click();
  await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
}

async function secondsShown(page) {
  const label = await page.getByRole('timer').getAttribute('aria-label');
  const [, minutes, seconds] = /^(\d+):(\d\d) left$/.exec(label) ?? [];
  assert.ok(minutes !== undefined, label);
  return Number(minutes) * 60 + Number(seconds);
}

/** The stored snapshot once it satisfies `ready` (the page settles a mirrored copy as it starts). */
async function storedSnapshot(page, ready) {
  let snapshot = null;
  await waitUntil(async () => {
    const text = await getStoredItem(page, 'resume.quiz');
    snapshot = text === null ? null : JSON.parse(text);
    return snapshot !== null && ready(snapshot);
  }, 'the stored snapshot to be ready');
  return snapshot;
}

const answersIn = (snapshot) => Object.values(snapshot.userAnswers)[0] ?? {};

describe('the exam road without traps', () => {
  test('the last question asks before submitting, a reload keeps every answer, and a new quiz asks before replacing the saved one', async () => {
    const page = await signedInPage('Tobi Steady');
    await startMathematics(page, 'exam');
    const total = Number(/OF (\d+)$/.exec(await position(page))?.[1]);
    assert.ok(total >= 20, `a paper of ${total}`);

    // Next on the last question opens the submit dialog; nothing is submitted.
    await page.keyboard.press('b');
    await cell(page, total).click();
    await page.keyboard.press('c');
    await page.keyboard.press('n');
    const dialog = page.getByRole('alert');
    await dialog.getByRole('heading', { name: `${total - 2} questions not answered` }).waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-last-next-dialog.png') });
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await position(page), `QUESTION ${total} OF ${total}`);
    assert.equal(await page.getByRole('timer').count(), 1);

    // Answer one more and reload at once, before the 600 ms autosave: the save made as the page
    // goes is the one that must land. The autosave of the move to question 5 is in first.
    await cell(page, 5).click();
    await storedSnapshot(page, (stored) => Object.keys(answersIn(stored)).length === 2 && Object.values(stored.subjectQuestionIndices)[0] === 4);
    await page.keyboard.press('d');
    const shownAt = Date.now();
    const shown = await secondsShown(page);
    await page.reload();
    const reloadedIn = Math.ceil((Date.now() - shownAt) / 1000);
    const snapshot = await storedSnapshot(page, (stored) => Object.keys(answersIn(stored)).length === 3);
    const [subjectId] = snapshot.params.subjects.map((subject) => subject.subjectId);
    assert.deepEqual(snapshot.userAnswers[subjectId], { 0: 1, [total - 1]: 2, 4: 3 });
    assert.equal(snapshot.subjectQuestionIndices[subjectId], 4);
    // Saved as the page went: the time shown then, less what the reload took, give or take a tick.
    assert.ok(snapshot.timeLeft <= shown + 1 && snapshot.timeLeft >= shown - reloadedIn - 1, `saved ${snapshot.timeLeft} s left, ${shown} s shown, reloaded in ${reloadedIn} s`);

    // A new quiz asks first; Cancel keeps the saved one, agreeing starts the new one.
    await page.locator('nav[aria-label="Main"]').waitFor();
    await openExamSetup(page);
    await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: /Practice/ }).click();
    const box = page.getByRole('checkbox', { name: 'Mathematics', exact: true });
    if ((await box.getAttribute('aria-checked')) !== 'true') await box.click();
    await page.getByRole('button', { name: /Start practice/ }).click();
    assert.deepEqual(await answerDialog(page, 'Cancel'), { title: 'Start a new quiz?', message: 'Your saved quiz will be replaced.', buttons: ['Cancel', 'Start new'] });
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    assert.equal(JSON.parse(await getStoredItem(page, 'resume.quiz')).quizId, snapshot.quizId);
    await page.getByRole('button', { name: /Start practice/ }).click();
    await answerDialog(page, 'Start new');
    await page.getByRole('heading', { name: 'Practice' }).waitFor();
    await page.context().close();
  });

  test('keys pressed on the answer review leave the quiz beneath it alone', async () => {
    const page = await signedInPage('Ngozi Careful');
    await startMathematics(page, 'exam');
    await page.keyboard.press('a');
    await page.keyboard.press('s');
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'By subject' }).waitFor();
    await page.getByRole('button', { name: 'Review my answers' }).click();
    await page.getByRole('button', { name: 'Back' }).first().waitFor();
    for (const key of ['n', 'n', 'n', 'f']) await page.keyboard.press(key);
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-review-keys.png') });
    await page.getByRole('button', { name: 'Back' }).first().click();
    await page.getByRole('button', { name: 'See my result' }).waitFor();
    // The quiz beneath neither moved nor flagged its question, on screen or in the store.
    assert.equal(await position(page), `QUESTION 1 OF ${/OF (\d+)$/.exec(await position(page))?.[1]}`);
    assert.doesNotMatch(await cell(page, 1).getAttribute('aria-label'), /flagged/);
    assert.equal(await getStoredItem(page, await ownedKey(page, 'flagged_questions')), null);
    await page.context().close();
  });
});
