// The answer review in Chromium, as a student meets it: set up a two-subject practice from the side
// navigation, answer and submit it, then review the answers, ask Vale and flag a question, against
// the real stand-in backend.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, aiConsentKey, getStoredItem, ownedKey, startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const SUBJECTS = [
  { name: 'Mathematics', year: '2023' },
  { name: 'Physics', year: '2022' },
];
// Questions asked of each subject; the seeded bank holds more than this in every year.
const PER_SUBJECT = 20;
// Questions of each subject left unanswered, so the review has skipped ones too.
const LEFT_OUT = 2;

async function setUpPractice(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Practice', exact: true }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
  for (const { name } of SUBJECTS) await page.getByRole('checkbox', { name, exact: true }).click();
  await page.getByRole('radiogroup', { name: 'Questions for all' }).getByRole('radio', { name: '20 each' }).click();
  for (const { name, year } of SUBJECTS) {
    await page.getByRole('radiogroup', { name: `${name} year` }).getByRole('radio', { name: year, exact: true }).click();
  }
  await page.screenshot({ path: path.join(ARTIFACTS, 'review-setup.png') });
  await page.getByRole('button', { name: /Start practice/ }).click();
}

/** Answers every question of every subject with its first option, but the last few of each. */
async function answerAndSubmit(page) {
  const tabs = page.getByRole('tablist', { name: 'Subjects' }).getByRole('tab');
  await tabs.first().waitFor();
  const grid = page.getByRole('complementary', { name: 'Questions in this subject' });
  for (let subject = 0; subject < SUBJECTS.length; subject += 1) {
    await tabs.nth(subject).click();
    const cells = grid.getByRole('button', { name: /^Question \d+/ });
    const count = await cells.count();
    assert.equal(count, PER_SUBJECT, `${SUBJECTS[subject].name} has ${count} questions`);
    for (let index = 0; index < count - LEFT_OUT; index += 1) {
      await cells.nth(index).click();
      await page.getByRole('radiogroup', { name: 'Options' }).getByRole('radio').first().click();
      await page.getByRole('button', { name: /Check answer/ }).click();
      await page.getByRole('note').waitFor();
    }
  }
  await page.getByRole('button', { name: /^Submit/ }).click();
  await page.getByRole('alert').getByRole('button', { name: /Submit now/ }).click();
  await page.getByRole('button', { name: 'Review my answers' }).click();
  await page.getByRole('heading', { name: 'Review answers' }).waitFor();
}

describe('answer review', () => {
  test('a student reviews a two-subject practice: filters, maths, Vale behind the consent, a flag', async () => {
    const account = await createAccount(stack.backend, { name: 'Tolu Reviewer' });
    const page = await stack.page({ width: 1280, height: 900 });
    const explainRequests = [];
    page.on('request', (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/vale/explain')) explainRequests.push(request.postDataJSON());
    });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });

    await setUpPractice(page);
    await answerAndSubmit(page);

    // The header counts the whole quiz; the list opens on the first subject.
    const subtitle = await page.getByText(/^\d+ questions · \d+ right$/).textContent();
    const [total] = subtitle.split(' ');
    assert.ok(Number(total) >= 2 * (LEFT_OUT + 1), subtitle);
    const subjects = page.getByRole('group', { name: 'Subjects' });
    assert.equal(await subjects.getByRole('button', { name: 'Mathematics' }).getAttribute('aria-pressed'), 'true');

    // Only wrong answers after the filter, still numbered as in the subject.
    const filters = page.getByRole('group', { name: 'Answers to show' });
    const wrongChip = filters.getByRole('button', { name: /^Wrong \d+$/ });
    const wrongCount = Number((await wrongChip.textContent()).split(' ')[1]);
    assert.ok(wrongCount > 0, 'answering A everywhere leaves some wrong');
    await wrongChip.click();
    const cards = page.getByRole('article');
    await cards.first().waitFor();
    const outcomes = await cards.evaluateAll((elements) => elements.map((element) => element.dataset.outcome));
    assert.ok(outcomes.length > 0 && outcomes.every((outcome) => outcome === 'wrong'), outcomes.join());
    assert.equal(await cards.first().getByText('Wrong', { exact: true }).count(), 1);
    assert.equal(await cards.first().getByText('Your answer', { exact: true }).count(), 1);
    assert.equal(await cards.first().getByText('Correct answer', { exact: true }).count(), 1);

    // The explanation's maths is typeset as MathML.
    const explanation = cards.first().getByRole('region', { name: 'Explanation' });
    assert.ok((await explanation.locator('math').count()) > 0, await explanation.innerText());
    await page.screenshot({ path: path.join(ARTIFACTS, 'review-wrong.png') });

    // Declining AI sharing sends nothing and leaves the button as it was.
    const first = cards.first();
    const askButton = first.getByRole('button', { name: /^Ask Vale why [A-D] is wrong$/ });
    const askLabel = await askButton.textContent();
    await askButton.click();
    assert.deepEqual((await answerDialog(page, 'Not now')).buttons, ['Not now', 'Privacy Policy', 'Allow']);
    // A request sent after all would also show in the count once Vale has answered below.
    assert.deepEqual(explainRequests, []);
    assert.equal(await first.getByRole('button', { name: askLabel }).count(), 1);

    // Allowing it: the stand-in answers from the question bank.
    await askButton.click();
    await answerDialog(page, 'Allow');
    const said = first.getByRole('region', { name: 'Vale says' });
    await said.getByText(/comes from the Mentorvale question bank/).waitFor();
    assert.equal(explainRequests.length, 1);
    assert.match(explainRequests[0].chosenAnswer, /^A\. /);
    assert.equal(await getStoredItem(page, await aiConsentKey(page)), 'granted');
    assert.equal(await said.getByRole('button', { name: 'Report what Vale wrote' }).count(), 1);
    await page.screenshot({ path: path.join(ARTIFACTS, 'review-vale.png') });

    // Flagging opens the report sheet with the stand-in's sample report number; keeping the flag
    // without sending closes it.
    await first.getByRole('button', { name: 'Flag and report this question' }).click();
    const sheet = page.getByRole('dialog', { name: 'Report this question' });
    await sheet.getByRole('button', { name: 'Send on WhatsApp' }).waitFor();
    await sheet.getByRole('button', { name: 'Just keep it flagged' }).click();
    await first.getByRole('button', { name: 'Flagged. Report this question again' }).waitFor();
    const flags = JSON.parse(await getStoredItem(page, await ownedKey(page, 'flagged_questions')));
    const [flag] = Object.values(flags);
    assert.equal(Object.keys(flags).length, 1);
    assert.equal(flag.subjectName, 'Mathematics');
    assert.equal(flag.year, 2023);

    // The other subject's chip starts again at "All".
    await subjects.getByRole('button', { name: 'Physics' }).click();
    assert.equal(await filters.getByRole('button', { name: /^All \d+$/ }).getAttribute('aria-pressed'), 'true');
    await page.context().close();
  });
});
