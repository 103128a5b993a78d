// The CBT quiz in Chromium at the desktop window's size, as a student takes it: a four-subject mock
// exam set up on the exam set-up screen, answered, moved through and flagged from the keyboard, left
// in the middle and reopened from its saved snapshot, submitted, and read beside a stored admission
// goal whose mark the stand-in only makes up (so no cut-off is claimed); then a practice test that
// checks an answer and shows its explanation; and an exam whose time runs out with the network
// gone, kept on the paper and handed in, once, when the network comes back.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { accountGet, createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, setStoredItem, startStack } from './harness.mjs';
import { serveAppFilesOffline } from './offlineSteps.mjs';
import { startMathematics } from './quizSteps.mjs';

// The screens show the "Use of English" subject under its short name, "English".
const MOCK_SUBJECTS = ['English', 'Mathematics', 'Physics', 'Chemistry'];
const SHORT_MINUTES = 10;

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

async function api(route) {
  const response = await fetch(`${stack.backend.url}/api${route}`, { headers: { Accept: 'application/json' } });
  assert.equal(response.status, 200, route);
  return response.json();
}

/**
 * A university and course of the stand-in's tables. Its marks are illustrative, so it answers
 * them as unverified: the result must then claim no cut-off.
 */
async function goalWithIllustrativeMark() {
  const [university] = (await api('/admission/universities?limit=1')).data;
  const [course] = (await api(`/admission/universities/${university.id}/courses`)).data;
  const answer = await api(`/admission/cutoff?universityId=${university.id}&courseId=${course.id}`);
  assert.notEqual(answer.status, 'verified', 'the stand-in presents a made-up mark as published');
  return { university, course };
}

async function openExamSetup(page) {
  await page.locator('nav[aria-label="Main"]').getByRole('link', { name: 'Practice', exact: true }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
}

/** Turns a wheel picker with its arrow keys until it shows `text`. */
async function turnWheel(page, name, text) {
  const wheel = page.getByRole('slider', { name });
  await wheel.focus();
  for (let step = 0; step < 20 && (await wheel.getAttribute('aria-valuetext')) !== text; step += 1) await wheel.press('ArrowUp');
  assert.equal(await wheel.getAttribute('aria-valuetext'), text, `${name} wheel`);
}

async function startMockExam(page) {
  await openExamSetup(page);
  await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: /Mock exam/ }).click();
  for (const name of MOCK_SUBJECTS) await page.getByRole('checkbox', { name, exact: true }).click();
  await page.getByRole('radiogroup', { name: 'Year for all' }).getByRole('radio', { name: 'Any year' }).click();
  await page.getByRole('radiogroup', { name: 'Questions for all' }).getByRole('radio', { name: 'UTME 40 / 60' }).click();
  await turnWheel(page, 'Hours', '0');
  await turnWheel(page, 'Minutes', String(SHORT_MINUTES));
  await page.getByRole('button', { name: /Start mock exam/ }).click();
  await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
}

const tabs = (page) => page.getByRole('tablist', { name: 'Subjects' }).getByRole('tab');
const position = (page) => page.getByText(/^QUESTION \d+ OF \d+$/).textContent();
const cell = (page, number) => page.getByRole('complementary', { name: 'Questions in this subject' }).getByRole('button', { name: new RegExp(`^Question ${number},`) });

async function chosenLetter(page) {
  const radios = page.getByRole('radiogroup', { name: 'Options' }).getByRole('radio');
  for (let index = 0; index < (await radios.count()); index += 1) {
    if ((await radios.nth(index).getAttribute('aria-checked')) === 'true') return 'ABCDE'[index];
  }
  return null;
}

async function secondsLeft(page) {
  const label = await page.getByRole('timer').getAttribute('aria-label');
  const [, minutes, seconds] = /^(\d+):(\d\d) left$/.exec(label) ?? [];
  assert.ok(minutes !== undefined, label);
  return Number(minutes) * 60 + Number(seconds);
}

describe('the CBT quiz', () => {
  test('a student takes a four-subject mock exam by keyboard, leaves, carries on and sees the cut-off', async () => {
    const account = await createAccount(stack.backend, { name: 'Kemi Candidate' });
    const goal = await goalWithIllustrativeMark();
    const page = await stack.page({ width: 1280, height: 820 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    // The student's own goal, kept on the device under their account.
    await setStoredItem(
      page,
      `admission_goal:${String(account.user.id)}`,
      JSON.stringify({ state: goal.university.state, universityId: goal.university.id, universityName: goal.university.name, courseId: goal.course.id, courseName: goal.course.name, targetYear: 2027, syncedToProfile: true }),
    );

    await startMockExam(page);
    assert.deepEqual(await tabs(page).allTextContents(), ['English  0/60', 'Mathematics  0/40', 'Physics  0/40', 'Chemistry  0/40']);
    assert.equal(await page.getByRole('heading', { name: 'Mock exam' }).count(), 1);
    assert.ok((await secondsLeft(page)) <= SHORT_MINUTES * 60);

    // Answer with the letter keys, move with N and P, flag with F.
    await page.keyboard.press('a');
    await page.keyboard.press('n');
    assert.equal(await position(page), 'QUESTION 2 OF 60');
    await page.keyboard.press('b');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('d');
    await page.keyboard.press('p');
    assert.equal(await position(page), 'QUESTION 2 OF 60');
    assert.equal(await chosenLetter(page), 'B');
    await page.keyboard.press('f');
    // The report sheet opens with the stand-in's sample report number; the quiz keys wait while it is open.
    await page.getByRole('button', { name: 'Send on WhatsApp' }).waitFor();
    await page.keyboard.press('c');
    await page.getByRole('button', { name: 'Just keep it flagged' }).click();
    assert.equal(await chosenLetter(page), 'B');
    await cell(page, 2).and(page.getByRole('button', { name: 'Question 2, answered, flagged, current' })).waitFor();
    assert.equal(await tabs(page).first().textContent(), 'English  3/60');

    // Another subject keeps its own position.
    await tabs(page).nth(2).click();
    assert.equal(await position(page), 'QUESTION 1 OF 40');
    await page.keyboard.press('c');
    await page.keyboard.press('n');
    await page.keyboard.press('a');
    assert.equal(await tabs(page).nth(2).textContent(), 'Physics  2/40');

    // The calculator floats over the quiz, and the keys still answer beside it.
    await page.getByRole('button', { name: 'Calculator', exact: true }).click();
    const calculator = page.getByRole('region', { name: 'Calculator' });
    await calculator.waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-question-view.png') });
    await page.getByRole('button', { name: 'Close calculator' }).click();
    await calculator.waitFor({ state: 'detached' });

    // Leave in the middle, once the clock has ticked (so the time left is below the full time):
    // the snapshot holds the answers, positions and time left.
    await waitUntil(async () => (await secondsLeft(page)) < SHORT_MINUTES * 60, 'the clock to tick');
    await page.getByRole('button', { name: 'Save and leave' }).click();
    await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
    // The save on leaving may still be on its way as the set-up shows: wait for it (all five
    // answers, on the third subject), then check the rest of what it holds.
    let snapshot = null;
    await waitUntil(async () => {
      snapshot = JSON.parse(await getStoredItem(page, 'resume.quiz'));
      return snapshot?.answered === 5 && snapshot.currentSubjectIndex === 2;
    }, 'the snapshot saved on leaving');
    const [english, , physics] = snapshot.params.subjects.map((subject) => subject.subjectId);
    assert.deepEqual(snapshot.userAnswers[english], { 0: 0, 1: 1, 2: 3 });
    assert.deepEqual(snapshot.userAnswers[physics], { 0: 2, 1: 0 });
    assert.equal(snapshot.subjectQuestionIndices[english], 1);
    assert.equal(snapshot.subjectQuestionIndices[physics], 1);
    assert.equal(snapshot.currentSubjectIndex, 2);
    assert.equal(snapshot.answered, 5);
    assert.equal(snapshot.total, 180);
    assert.ok(snapshot.timeLeft > 0 && snapshot.timeLeft < SHORT_MINUTES * 60, `time left ${snapshot.timeLeft}`);

    // Some time passes away from the quiz, longer than the leeway below; reopening carries on with
    // the saved time, not the full time, and the clock has not run while away.
    await page.waitForTimeout(2500);
    // The student reopens the saved quiz from Home's resume card.
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    const carryOn = page.locator('[data-tab="Home"]').getByRole('button', { name: 'Carry on' });
    await carryOn.waitFor();
    const carriedOnAt = Date.now();
    await carryOn.click();
    await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
    const resumedAt = await secondsLeft(page);
    // Only the time since "Carry on" may be gone, give or take a tick of the clock.
    const since = Math.ceil((Date.now() - carriedOnAt) / 1000);
    assert.ok(resumedAt <= snapshot.timeLeft && resumedAt >= snapshot.timeLeft - since - 1, `resumed at ${resumedAt}, saved ${snapshot.timeLeft}, ${since} s ago`);
    assert.equal(await tabs(page).nth(2).getAttribute('aria-selected'), 'true');
    assert.equal(await position(page), 'QUESTION 2 OF 40');
    assert.equal(await chosenLetter(page), 'A');
    await tabs(page).first().click();
    assert.equal(await position(page), 'QUESTION 2 OF 60');
    assert.equal(await chosenLetter(page), 'B');
    await cell(page, 2).and(page.getByRole('button', { name: /flagged/ })).waitFor();

    // Submit with S and the dialog.
    await page.keyboard.press('s');
    const dialog = page.getByRole('alert');
    await dialog.getByRole('heading', { name: '175 questions not answered' }).waitFor();
    await page.keyboard.press('Enter');
    await page.getByRole('heading', { name: 'By subject' }).waitFor();
    for (const name of MOCK_SUBJECTS) assert.match(await page.getByRole('article', { name }).textContent(), /\d+ \/ 100\d+ of \d+ right$/);
    const [finalScore, finalTotal] = [Number(await page.locator('[data-part="final-score"]').textContent()), await page.getByText(/^\/ \d+$/).textContent()];
    assert.equal(finalTotal, '/ 400');
    // Without a published mark the headline speaks of the paper alone.
    const headline = finalScore >= 280 ? 'Strong paper' : finalScore >= 200 ? 'Good, with room to grow' : 'Plenty to work on, and you know where now';
    await page.getByRole('heading', { name: headline }).waitFor();
    assert.equal(await page.getByText(/JAMB cutoff was/).count(), 0);
    // The handed-in quiz is cleared from the device: the clear lands just after the result shows.
    await waitUntil(async () => (await getStoredItem(page, 'resume.quiz')) === null, 'the handed-in quiz to be cleared');
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-result.png') });

    await page.getByRole('button', { name: 'Back to Home' }).click();
    await page.locator('nav[aria-label="Main"]').waitFor();
    await page.context().close();
  });

  test('a practice test checks an answer and shows its explanation', async () => {
    const account = await createAccount(stack.backend, { name: 'Femi Practice' });
    const page = await stack.page({ width: 1280, height: 820 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await openExamSetup(page);
    await page.getByRole('radiogroup', { name: 'Mode' }).getByRole('radio', { name: /Practice/ }).click();
    await page.getByRole('checkbox', { name: 'Mathematics', exact: true }).click();
    await page.getByRole('button', { name: /Start practice/ }).click();
    await page.getByRole('tablist', { name: 'Subjects' }).waitFor();

    assert.equal(await page.getByRole('heading', { name: 'Practice' }).count(), 1);
    assert.equal(await page.getByRole('timer').count(), 0);
    await page.getByRole('button', { name: /Check answer/ }).waitFor();
    await page.keyboard.press('a');
    await page.keyboard.press('n');
    const explanation = page.getByRole('note');
    await explanation.getByText('Explanation', { exact: true }).waitFor();
    assert.ok((await explanation.textContent()).length > 'Explanation'.length);
    await page.getByRole('img', { name: 'Correct answer' }).waitFor();
    // The checked choice is locked; the next N moves on.
    await page.keyboard.press('b');
    assert.equal(await chosenLetter(page), 'A');
    await page.getByRole('button', { name: /Next question/ }).waitFor();
    await page.keyboard.press('n');
    assert.equal(await position(page), (await position(page)).replace(/^QUESTION \d+/, 'QUESTION 2'));
    await page.getByRole('button', { name: /Check answer/ }).waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-practice-check.png') });

    // With a report number set up, the report goes out as a WhatsApp chat link in a new window.
    await page.route('**/api/settings/question-reports', (route) => route.fulfill({ json: { whatsappNumber: '+234 800 000 1234' } }));
    await page.context().route('https://wa.me/**', (route) => route.fulfill({ contentType: 'text/html', body: '<title>chat</title>' }));
    await page.keyboard.press('f');
    await page.getByRole('radio', { name: 'A typo or unclear wording' }).click();
    const [chat] = await Promise.all([page.waitForEvent('popup'), page.getByRole('button', { name: 'Send on WhatsApp' }).click()]);
    await chat.waitForURL(/^https:\/\/wa\.me\//);
    const link = new URL(chat.url());
    assert.equal(link.pathname, '/2348000001234');
    assert.match(link.searchParams.get('text'), /^Hello Mentorvale, I'm reporting a problem with a question\.\n\nQuestion ID: .+\nSubject: Mathematics\nQuestion 2 of \d+ in my paper\n/);
    assert.match(link.searchParams.get('text'), /\nProblem: A typo or unclear wording\nDetails: $/);
    assert.equal(await chat.evaluate(() => globalThis.opener), null);
    await page.getByText('Thanks for reporting it').waitFor();
    await page.getByRole('dialog', { name: 'Report this question' }).waitFor({ state: 'detached' });
    await page.context().close();
  });

  test('an exam whose time runs out with the network gone stays on the paper, kept, and is handed in once the network is back', async () => {
    const account = await createAccount(stack.backend, { name: 'Tobi Offline' });
    const page = await stack.page({ width: 1280, height: 820 });
    // The page's clock, so the exam's ten minutes can pass at once.
    await page.clock.install();
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await startMathematics(page, 'exam');
    await page.keyboard.press('b');
    await page.getByRole('radio', { name: /^Option B/, checked: true }).waitFor();

    await serveAppFilesOffline(page, stack.site.url);
    await page.context().setOffline(true);
    await page.clock.fastForward('11:00');
    const notice = page.getByRole('status', { name: 'Not handed in yet' });
    await notice.getByText('Your answers are kept on this computer and will be handed in when you are back online').waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'quiz-kept-offline.png') });
    const kept = JSON.parse((await getStoredItem(page, 'offline.outbox')) ?? '[]');
    assert.equal(kept.length, 1, 'the answers wait in the outbox');
    assert.equal(kept[0].quizId, kept[0].clientQuizId);
    assert.equal(Object.keys(kept[0].answers).length, 1);
    assert.equal((await accountGet(stack.backend, account, '/stats/user-dashboard')).quizzesTaken, 0);
    // Still offline, "Try again" says so and keeps them.
    await notice.getByRole('button', { name: 'Try again' }).click();
    await page.getByText('Not handed in yet', { exact: true }).first().waitFor();

    await page.context().setOffline(false);
    await page.getByRole('heading', { name: 'By subject' }).waitFor();
    await waitUntil(async () => (await getStoredItem(page, 'offline.outbox')) === '[]', 'the outbox to be sent');
    const dashboard = await accountGet(stack.backend, account, '/stats/user-dashboard');
    assert.equal(dashboard.quizzesTaken, 1);
    assert.equal(dashboard.lastSession.totalQuestions, 10);
    await page.context().close();
  });
});
