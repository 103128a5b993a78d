// Home as a new student meets it and as it grows with them, in Chromium against the stand-in:
// an empty week, a practice test and a mock exam, a quiz left in the middle and carried on from
// the resume card, the continue card and this week's strip, the countdown, the progress screen,
// and the daily visit that comes once a day.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, onboardingDone, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, ownedKey, setStoredItem, startApp, startStack } from './harness.mjs';
import { answer, startMathematics, submitFromDialog } from './quizSteps.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const home = (page) => page.locator('[data-tab="Home"]');
const visit = (page) => page.getByRole('button', { name: "Close Vale's message" });
const position = (page) => page.getByText(/^QUESTION \d+ OF \d+$/).textContent();
// The daily visit's mark of the last day it came ("2026-3-1"), in local time; each student has
// their own (`ownedKey`), and the first to sign in takes one stored before the app first loads.
const VISIT_DAY = 'valeVisit:lastDay';
const today = () => {
  const day = new Date();
  return `${String(day.getFullYear())}-${String(day.getMonth() + 1)}-${String(day.getDate())}`;
};

describe('Home and progress', () => {
  test('a new student fills their week, carries on a saved quiz from Home and reads their progress', async () => {
    const account = await createAccount(stack.backend, { name: 'Ngozi Adeyemi' });
    const page = await stack.page({ width: 1280, height: 820 });
    // The visit would come on this first Home too, once the steps below outlast its delay (as on a
    // busy machine), and then not again today: this day is marked as visited until the practice.
    await startApp(page, stack.site.url, { ...onboardingDone(), [VISIT_DAY]: today() });
    await signInThroughLogin(page, { email: account.email, password: account.password });
    await home(page).getByRole('heading', { name: 'Ready for a mock exam?' }).waitFor();

    // An empty week, the countdown, no resume card and nothing to continue yet.
    assert.equal(await home(page).getByRole('heading', { level: 1 }).textContent(), 'Ngozi');
    await home(page).getByText('Not started yet').waitFor();
    await home(page).getByRole('button', { name: /to UTME, on / }).waitFor();
    assert.equal(await home(page).getByText(/IN PROGRESS$/).count(), 0);
    assert.equal(await home(page).getByText('CONTINUE WHERE YOU STOPPED').count(), 0);
    await page.screenshot({ path: path.join(ARTIFACTS, 'home-new-student.png') });

    // A practice test of Mathematics.
    await startMathematics(page, 'practice');
    await answer(page, 3, 'practice');
    await setStoredItem(page, await ownedKey(page, VISIT_DAY), '2000-1-1');
    await submitFromDialog(page);
    await home(page).getByText('CONTINUE WHERE YOU STOPPED').waitFor();

    // The daily visit comes on the next Home focus with something to suggest; "Not now" closes it.
    await visit(page).waitFor();
    // A live weekly challenge comes first; outside its hours the visit suggests the practice.
    assert.match(await page.getByText(/^Hi Ngozi! /).textContent(), /Mathematics|streak|challenge is open/);
    await page.getByRole('button', { name: 'Not now' }).click();
    await visit(page).waitFor({ state: 'detached' });

    // A mock exam, submitted.
    await startMathematics(page, 'exam');
    await answer(page, 4, 'exam');
    await submitFromDialog(page);
    await home(page).getByText('CONTINUE WHERE YOU STOPPED').waitFor();

    // A second mock exam, left in the middle.
    await startMathematics(page, 'exam');
    await answer(page, 3, 'exam');
    await page.getByRole('button', { name: 'Save and leave' }).click();
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    // The save on leaving may still be on its way as the set-up shows.
    let saved = null;
    await waitUntil(async () => (saved = JSON.parse(await getStoredItem(page, 'resume.quiz')))?.answered === 3, 'the snapshot saved on leaving');
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    await home(page).getByRole('heading', { name: 'Ready for a mock exam?' }).waitFor();

    // The resume card offers it, with the continue card out of the way, this week's questions and the countdown.
    const resume = home(page).getByText('MOCK EXAM IN PROGRESS');
    await resume.waitFor();
    await home(page).getByText(new RegExp(`^3 of ${String(saved.total)} answered · \\d+ min left$`)).waitFor();
    assert.equal(await home(page).getByText('CONTINUE WHERE YOU STOPPED').count(), 0);
    await home(page).getByText(/^1 day studied$/).waitFor();
    await home(page).getByRole('button', { name: /to UTME, on / }).waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'home-resume.png') });

    // Time away from the quiz, longer than the leeway below: the clock must not run through it.
    await page.waitForTimeout(2000);
    const carriedOnAt = Date.now();
    await home(page).getByRole('button', { name: 'Carry on' }).click();
    await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
    assert.equal(await position(page), `QUESTION 4 OF ${String(saved.total)}`);
    const label = await page.getByRole('timer').getAttribute('aria-label');
    const [, minutes, seconds] = /^(\d+):(\d\d) left$/.exec(label) ?? [];
    const left = Number(minutes) * 60 + Number(seconds);
    // Only the time since "Carry on" may be gone, give or take a tick of the clock.
    const since = Math.ceil((Date.now() - carriedOnAt) / 1000);
    assert.ok(left <= saved.timeLeft && left >= saved.timeLeft - since - 1, `carried on with ${String(left)} s, saved ${String(saved.timeLeft)} s, ${String(since)} s ago`);
    const answered = await page.getByRole('complementary', { name: 'Questions in this subject' }).getByRole('button', { name: /, answered/ }).count();
    assert.equal(answered, 3);
    await submitFromDialog(page);

    // With no quiz saved, the continue card comes back with today's result and the week strip counts today.
    await home(page).getByText('CONTINUE WHERE YOU STOPPED').waitFor();
    await home(page).getByText(/^Last time: \d+ of 10, today\.$/).waitFor();
    // Ten answered today: three in practice, four in the first mock exam, three in the one carried on.
    await home(page).getByText('Today: 10 of 30 questions.').waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'home-after-study.png') });

    // The progress screen shows Mathematics with its accuracy and counts every paper.
    await home(page).getByRole('button', { name: 'My progress' }).click();
    await page.getByRole('heading', { name: 'My progress' }).waitFor();
    const subject = page.getByRole('button', { name: /^Mathematics, \d+(\.\d)? percent, \d+ marks lost\. Practise it\.$/ });
    await subject.waitFor();
    await page.getByText('EVERY SUBJECT · WEAKEST FIRST').waitFor();
    // Ten answered of the thirty the three papers set: the count says both.
    await page.getByText('10 of 30 answered · 3 attempts').waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'home-progress.png') });
    await page.getByRole('button', { name: 'Back' }).first().click();

    // A reload later the same day brings no second visit.
    await page.reload();
    await home(page).getByRole('heading', { name: 'Ready for a mock exam?' }).waitFor();
    // Must not happen: the visit comes 1.5 s after Home shows.
    await page.waitForTimeout(2500);
    assert.equal(await visit(page).count(), 0);
    assert.equal(await getStoredItem(page, await ownedKey(page, VISIT_DAY)), today());
    await page.context().close();
  });

  test('a narrow window keeps Home in one column', async () => {
    const account = await createAccount(stack.backend, { name: 'Tunde Narrow' });
    const page = await stack.page({ width: 420, height: 860 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await home(page).getByRole('heading', { name: 'Ready for a mock exam?' }).waitFor();
    assert.equal(await page.locator('[data-home-layout]').getAttribute('data-home-layout'), 'column');
    await page.screenshot({ path: path.join(ARTIFACTS, 'home-narrow.png'), fullPage: true });
    await page.context().close();
  });
});
