// The quiz in Chromium in a window narrower than the desktop arrangement (900 by 820), as a student
// takes it: a two-subject practice set up on the test set-up screen, answered with Check and Next,
// moved through with the question strip and the grid sheet, flagged, submitted through its own
// confirmation, and its result read in the modal; then the review and back.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, animationsSettled, startStack } from './harness.mjs';

const SUBJECTS = ['Mathematics', 'Physics'];
// Enough that the strip is wider than the window and scrolls.
const PER_SUBJECT = 30;
const TOTAL = 2 * PER_SUBJECT;

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const navigator = (page) => page.getByRole('navigation', { name: 'Question navigator' });
const nextButton = (page) => navigator(page).getByRole('button', { name: /^(Check|Next)$/ });
const counter = (page) => navigator(page).getByRole('button', { name: /Open the question grid$/ });
const heading = (page) => page.getByText(/^Question \d+$/);

/** Answers the shown practice question with its first option, checks it and moves on. */
async function answerCheckAndMoveOn(page) {
  const before = await heading(page).textContent();
  await page.getByRole('radiogroup', { name: 'Options' }).getByRole('radio').first().click();
  assert.equal(await nextButton(page).textContent(), 'Check');
  await nextButton(page).click();
  await page.getByRole('note', { name: 'Explanation' }).waitFor();
  assert.equal(await nextButton(page).textContent(), 'Next');
  await nextButton(page).click();
  await page.waitForFunction((text) => globalThis.document.querySelector('section[aria-label="Question"] p')?.textContent !== text, before);
}

async function boxOf(locator) {
  const box = await locator.boundingBox();
  assert.ok(box, 'not laid out');
  return box;
}

describe('the quiz in a narrow window', () => {
  test('a student takes a two-subject practice with Check and Next, the strip and the grid, and reads the result', async () => {
    const account = await createAccount(stack.backend, { name: 'Ngozi Narrow' });
    const page = await stack.page({ width: 900, height: 820 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await page.locator('nav[aria-label="Tabs"]').waitFor();

    await page.locator('[data-tab="Home"]').getByRole('button', { name: 'Practice instead' }).click();
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    for (const name of SUBJECTS) await page.getByRole('checkbox', { name, exact: true }).click();
    await page.getByRole('radiogroup', { name: 'Questions for all' }).getByRole('radio', { name: `${PER_SUBJECT} each` }).click();
    await page.getByRole('button', { name: /Start practice/ }).click();
    const tabs = page.getByRole('tablist', { name: 'Subjects' }).getByRole('tab');
    await tabs.first().waitFor();

    // The narrow layout: no desktop header, the mode under the header's right side, no clock.
    assert.equal(await page.getByRole('button', { name: 'Save and leave' }).count(), 0);
    assert.deepEqual(await tabs.allTextContents(), SUBJECTS);
    assert.equal(await page.getByText('PRACTICE', { exact: true }).count(), 1);
    assert.equal(await page.getByRole('timer').count(), 0);
    assert.equal(await heading(page).textContent(), 'Question 1');
    assert.equal(await navigator(page).getByRole('group', { name: 'Questions' }).getByRole('button').count(), PER_SUBJECT);
    assert.equal(await navigator(page).getByRole('button', { name: 'Previous question' }).isDisabled(), true);

    // Check without a choice only asks for one.
    await nextButton(page).click();
    await page.getByText('Select an Option').waitFor();
    const toast = page.locator('[data-sonner-toast]').first();
    // Once it has slid in.
    await animationsSettled(page);
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-narrow-toast.png') });
    const toastTop = (await boxOf(toast)).y;
    const tabsBottom = (await boxOf(page.getByRole('tablist', { name: 'Subjects' }))).y + (await boxOf(page.getByRole('tablist', { name: 'Subjects' }))).height;
    assert.ok(toastTop >= tabsBottom, `the toast (top ${toastTop}) covers the header or the tabs (bottom ${tabsBottom})`);
    // A pointer resting on a toast holds it; away from it, it runs its time.
    await page.mouse.move(450, 650);
    await toast.waitFor({ state: 'detached' });

    for (let index = 0; index < 5; index += 1) await answerCheckAndMoveOn(page);
    assert.equal(await heading(page).textContent(), 'Question 6');
    assert.equal(await page.getByRole('progressbar', { name: 'Answered in Mathematics' }).getAttribute('aria-valuenow'), String(Math.round((5 / PER_SUBJECT) * 100)));
    // The strip keeps the current block third from the left: 48 × 5 − 96.
    await page.waitForFunction(() => globalThis.document.querySelector('[role="group"][aria-label="Questions"]')?.scrollLeft === 144);

    // Flag it; the report sheet opens over the quiz and can be left with the flag kept.
    await page.getByRole('button', { name: 'Flag and report this question' }).click();
    const report = page.getByRole('dialog', { name: 'Report this question' });
    // With a report number the sheet offers to keep the flag only; without one it says so with OK.
    await report.getByRole('button', { name: 'Just keep it flagged' }).or(report.getByRole('button', { name: 'OK', exact: true })).click();
    await report.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'Flagged. Report this question again' }).waitFor();
    assert.equal(await counter(page).getAttribute('aria-label'), `Question 6 of ${PER_SUBJECT}. Open the question grid`);
    assert.equal(await counter(page).textContent(), `6 / ${PER_SUBJECT}1`);
    await page.getByRole('radiogroup', { name: 'Options' }).getByRole('radio').nth(1).click();
    await nextButton(page).click();
    await page.getByRole('note', { name: 'Explanation' }).waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-narrow-question.png') });

    // The grid sheet: this subject's blocks, both subjects' counts, and what is still open.
    await counter(page).click();
    const sheet = page.getByRole('dialog', { name: 'All questions' });
    await sheet.getByText(`6 of ${PER_SUBJECT} answered here · 1 flagged`).waitFor();
    assert.deepEqual(await sheet.getByRole('listitem').allTextContents(), [`Mathematics6/${PER_SUBJECT}`, `Physics0/${PER_SUBJECT}`]);
    await sheet.getByText(`${TOTAL - 6} questions still unanswered across your subjects.`).waitFor();
    assert.equal(await sheet.getByRole('group', { name: 'Question grid' }).getByRole('button', { name: 'Question 6, answered, flagged for review' }).count(), 1);
    const sheetBox = await boxOf(sheet);
    assert.ok(sheetBox.height <= 0.82 * 820 + 1, `the sheet is ${sheetBox.height} high`);
    // Once it has slid up.
    await animationsSettled(page);
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-narrow-grid.png') });
    await sheet.getByRole('button', { name: 'Question 3, answered' }).click();
    await sheet.waitFor({ state: 'detached' });
    assert.equal(await heading(page).textContent(), 'Question 3');
    await page.waitForFunction(() => globalThis.document.querySelector('[role="group"][aria-label="Questions"]')?.scrollLeft === 0);

    // Another subject, two answers there, and the calculator beside the question.
    await tabs.nth(1).click();
    assert.equal(await tabs.nth(1).getAttribute('aria-selected'), 'true');
    assert.equal(await heading(page).textContent(), 'Question 1');
    for (let index = 0; index < 2; index += 1) await answerCheckAndMoveOn(page);
    await page.getByRole('button', { name: 'Calculator', exact: true }).click();
    await page.getByRole('region', { name: 'Calculator' }).waitFor();
    await page.getByRole('button', { name: 'Close calculator' }).click();

    // Submit through the quiz's own question, in its own words.
    await page.getByRole('button', { name: 'Submit', exact: true }).click();
    assert.deepEqual(await answerDialog(page, 'Submit'), {
      title: `${TOTAL - 8} questions unanswered`,
      message: `You have answered 8 of ${TOTAL}. Unanswered questions are marked wrong.`,
      buttons: ['Keep going', 'Submit'],
    });

    const result = page.getByRole('dialog', { name: 'Your result' });
    await result.waitFor();
    assert.match(await result.getByRole('heading', { level: 1 }).textContent(), /^(Excellent work!|Good effort!|Keep going, you'll get there)$/);
    await result.getByText('Mathematics & Physics · Practice', { exact: true }).waitFor();
    const ring = result.getByRole('img', { name: /^\d+ out of 200$/ });
    const ringBox = await boxOf(ring);
    assert.deepEqual([Math.round(ringBox.width), Math.round(ringBox.height)], [168, 168]);
    await result.getByText(new RegExp(`^\\d+ of ${TOTAL} questions right$`)).waitFor();
    const tiles = await Promise.all(['Right', 'Wrong', 'Skipped'].map(async (name) => Number(await result.getByRole('group', { name }).locator('[data-part="stat-value"]').textContent())));
    assert.equal(tiles[0] + tiles[1], 8, `right and wrong add up to the answered: ${tiles.join()}`);
    assert.equal(tiles[2], TOTAL - 8);
    const bySubject = result.getByRole('region', { name: 'By subject' });
    const rows = await bySubject.locator('[data-part="subject-row"]').allTextContents();
    assert.equal(rows.length, 2);
    assert.match(rows[0], new RegExp(`^Mathematics\\d+/${PER_SUBJECT}  ·  \\d+%$`));
    assert.match(rows[1], new RegExp(`^Physics\\d+/${PER_SUBJECT}  ·  \\d+%$`));
    // The modal covers the whole window once it has slid in.
    await animationsSettled(page);
    const modalBox = await boxOf(result);
    assert.deepEqual([modalBox.x, modalBox.y, modalBox.width, modalBox.height], [0, 0, 900, 820]);
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-narrow-result.png') });
    await result.getByRole('button', { name: 'Review answers' }).click();
    await page.getByRole('heading', { name: 'Review answers' }).waitFor();

    // Back from the review: the submitted question view, and "Result" brings the result back.
    await page.getByRole('button', { name: 'Go back' }).click();
    await page.getByRole('button', { name: 'Result', exact: true }).click();
    await result.waitFor();
    await result.getByRole('button', { name: 'Home' }).click();
    await page.locator('nav[aria-label="Tabs"]').waitFor();
    await page.context().close();
  });
});
