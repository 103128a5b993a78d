// The traps a student once fell into on the exam road, each walked again in Chromium: one key on the
// last question of a timed paper, a reload in the middle of it, a new quiz started over a saved one,
// and keys pressed on the answer review while the quiz waits underneath.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, startStack } from './harness.mjs';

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
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor({ timeout: 15_000 });
}

/** A one-subject paper of Mathematics, timed (mock exam) or not. */
async function startMathematics(page, mode) {
  await openExamSetup(page);
  await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: mode === 'exam' ? /Mock exam/ : /Practice/ }).click();
  const box = page.getByRole('checkbox', { name: 'Mathematics', exact: true });
  if ((await box.getAttribute('aria-checked')) !== 'true') await box.click();
  await page.getByRole('button', { name: mode === 'exam' ? /Start mock exam/ : /Start practice/ }).click();
  await page.getByRole('tablist', { name: 'Subjects' }).waitFor({ timeout: 20_000 });
}

async function secondsShown(page) {
  const label = await page.getByRole('timer').getAttribute('aria-label');
  const [, minutes, seconds] = /^(\d+):(\d\d) left$/.exec(label) ?? [];
  assert.ok(minutes !== undefined, label);
  return Number(minutes) * 60 + Number(seconds);
}

/** The stored snapshot once it satisfies `ready` (the page settles a mirrored copy as it starts). */
async function storedSnapshot(page, ready) {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const text = await getStoredItem(page, 'resume.quiz');
    const snapshot = text === null ? null : JSON.parse(text);
    if (snapshot && ready(snapshot)) return snapshot;
    if (Date.now() > deadline) assert.fail(`stored snapshot never became ready: ${text}`);
    await page.waitForTimeout(100);
  }
}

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
    // goes is the one that must land.
    await cell(page, 5).click();
    await page.waitForTimeout(800);
    await page.keyboard.press('d');
    const shown = await secondsShown(page);
    await page.reload();
    const snapshot = await storedSnapshot(page, (stored) => Object.keys(Object.values(stored.userAnswers)[0] ?? {}).length === 3);
    const [subjectId] = snapshot.params.subjects.map((subject) => subject.subjectId);
    assert.deepEqual(snapshot.userAnswers[subjectId], { 0: 1, [total - 1]: 2, 4: 3 });
    assert.equal(snapshot.subjectQuestionIndices[subjectId], 4);
    assert.ok(Math.abs(snapshot.timeLeft - shown) <= 1, `saved ${snapshot.timeLeft} s left, ${shown} s shown`);

    // A new quiz asks first; Cancel keeps the saved one, agreeing starts the new one.
    await page.locator('nav[aria-label="Main"]').waitFor({ timeout: 15_000 });
    const asked = [];
    page.on('dialog', (box) => {
      asked.push(box.message());
      void (asked.length === 1 ? box.dismiss() : box.accept());
    });
    await openExamSetup(page);
    await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: /Practice/ }).click();
    const box = page.getByRole('checkbox', { name: 'Mathematics', exact: true });
    if ((await box.getAttribute('aria-checked')) !== 'true') await box.click();
    await page.getByRole('button', { name: /Start practice/ }).click();
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    for (let wait = 0; wait < 50 && asked.length === 0; wait += 1) await page.waitForTimeout(100);
    assert.deepEqual(asked, ['Start a new quiz?\n\nYour saved quiz will be replaced.']);
    assert.equal(JSON.parse(await getStoredItem(page, 'resume.quiz')).quizId, snapshot.quizId);
    await page.getByRole('button', { name: /Start practice/ }).click();
    await page.getByRole('heading', { name: 'Practice' }).waitFor({ timeout: 20_000 });
    assert.equal(asked.length, 2);
    await page.context().close();
  });

  test('keys pressed on the answer review leave the quiz beneath it alone', async () => {
    const page = await signedInPage('Ngozi Careful');
    await startMathematics(page, 'exam');
    await page.keyboard.press('a');
    await page.keyboard.press('s');
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'By subject' }).waitFor({ timeout: 20_000 });
    await page.getByRole('button', { name: 'Review my answers' }).click();
    await page.getByRole('button', { name: 'Back' }).first().waitFor({ timeout: 15_000 });
    for (const key of ['n', 'n', 'n', 'f']) await page.keyboard.press(key);
    await page.waitForTimeout(300);
    assert.equal(await getStoredItem(page, 'flagged_questions'), null);
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-review-keys.png') });
    await page.getByRole('button', { name: 'Back' }).first().click();
    await page.getByRole('button', { name: 'See my result' }).waitFor();
    assert.equal(await position(page), `QUESTION 1 OF ${/OF (\d+)$/.exec(await position(page))?.[1]}`);
    await page.context().close();
  });
});
