// The study bot as students use it, in Chromium against the stand-in: a question to Vale answered
// with quotes from the question bank, the chat cleared, a voice chosen and kept, typed notes, a
// PDF and a photo taken with the camera turned into quizzes that are played to the score card, and
// a guest's five sample questions.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { accountGet, createAccount, onboardingDone, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { acceptDialogs } from './dialogSteps.mjs';
import { notesPdf } from './fixture/notesPdf.mjs';
import { jpegSize, NOTES_FRAME, notesVideo } from './fixture/photos.mjs';
import { ARTIFACTS, ROOT, animationsSettled, launchBrowser, openPage, policyViolations, startApp, startStack } from './harness.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';
const FIXTURE = path.join(ROOT, 'e2e', 'browser', 'fixture');
const home = (page) => page.locator('[data-tab="Home"]');
const heading = (page, name) => page.getByRole('heading', { name, exact: true });

async function signedIn(name) {
  const account = await createAccount(stack.backend, { name });
  const page = await stack.page({ width: 1280, height: 860 });
  const dialogs = await acceptDialogs(page);
  await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
  return { account, page, dialogs };
}

/** Every text of the seeded Biology bank: question, answer, wrong options and explanation. */
async function biologyTexts() {
  const bank = JSON.parse(await readFile(path.join(ROOT, 'backend', 'seed', 'biology.json'), 'utf8'));
  return bank.sections.flatMap((section) => section.questions.flatMap((q) => [q.text, q.answer, ...q.wrong, q.explanation]));
}

/**
 * Plays the open quiz to its end, picking the first option of every question, and answers the
 * number of questions and how many were right by the player's own verdicts.
 */
async function playThrough(page) {
  const subtitle = page.getByText(/^Question \d+ of \d+$/).first();
  await subtitle.waitFor();
  const total = Number(/of (\d+)$/.exec(await subtitle.textContent())[1]);
  let right = 0;
  for (let n = 1; n <= total; n += 1) {
    await page.getByText(`Question ${n} of ${total}`, { exact: true }).waitFor();
    const options = page.getByRole('group', { name: 'Options' }).getByRole('button');
    assert.equal(await options.count(), 4, `question ${n} has four options`);
    await options.first().click();
    const verdict = (await page.getByRole('status').first().innerText()).split('\n')[0];
    assert.match(verdict, /^(Right!|It's [A-D]\.)$/);
    if (verdict === 'Right!') right += 1;
    // A second pick changes nothing.
    await options.nth(1).click({ force: true });
    assert.equal((await page.getByRole('status').first().innerText()).split('\n')[0], verdict);
    await page.getByRole('button', { name: n < total ? 'Next question' : 'See my score', exact: true }).click();
  }
  await page.getByText(`${right} of ${total}`, { exact: true }).waitFor();
  return { total, right };
}

describe('study bot', () => {
  test('a student asks Vale about osmosis, gets the bank quoted, clears the chat and picks the coach voice, kept over a reload', async () => {
    const { page, dialogs } = await signedIn('Chidi Okafor');

    // Home's "Ask Vale" tool opens the empty chat with its greeting and suggestions.
    await home(page).locator('[data-tool="vale"]').click();
    await heading(page, "Hi, I'm Vale").waitFor();
    const chips = page.locator('[data-part="empty"]').getByRole('button');
    assert.equal(await chips.count(), 3);
    assert.equal(await page.getByRole('button', { name: 'Clear conversation' }).count(), 0);

    const composer = page.getByRole('textbox', { name: 'Message to Vale' });
    const send = page.getByRole('button', { name: 'Send', exact: true });
    await composer.fill('   ');
    assert.ok(await send.isDisabled(), 'blanks alone cannot be sent');
    await composer.fill('  What is osmosis?  ');
    await send.click();

    const mine = page.locator('[data-from="student"]');
    await mine.waitFor();
    assert.equal(await mine.innerText(), 'What is osmosis?');
    const reply = page.locator('[data-from="vale"]').first();
    await reply.waitFor();
    // Without a chat service the stand-in answers alone, and the consent says so.
    assert.ok(
      dialogs.some((text) => text.startsWith("Vale answers on Mentorvale's server\n\n") && text.includes('nothing is sent to an outside AI service')),
      `the consent was asked first: ${dialogs.join(' | ')}`,
    );
    assert.equal(await composer.inputValue(), '');

    // The answer is nothing but quotes from the bank, named by subject; each quote is the bank's own text.
    const answer = await reply.innerText();
    assert.match(answer, /From the question bank \(Biology/, answer);
    const quotes = [...answer.matchAll(/“([^”]+)”/g)].map((match) => match[1]);
    assert.ok(quotes.some((quote) => /osmosis/i.test(quote)), answer);
    const bank = await biologyTexts();
    for (const line of answer.split('\n').filter((text) => text.includes('From the question bank (Biology'))) {
      for (const [, quote] of line.matchAll(/“([^”]+)”/g)) {
        assert.ok(bank.some((text) => text.includes(quote)), `“${quote}” is in the Biology bank`);
      }
    }
    assert.match(answer, /nothing here was made up\.$/);
    await page.screenshot({ path: path.join(ARTIFACTS, 'ai-chat.png') });

    // The answer can be reported, with the question it answered.
    await page.getByRole('button', { name: /^Report/ }).first().click();
    const sheet = page.getByRole('dialog', { name: 'Report what Vale wrote' });
    await sheet.getByRole('radio', { name: 'Wrong or misleading' }).click();
    const reported = page.waitForRequest((request) => request.method() === 'POST' && request.url().endsWith('/vale/report'));
    await sheet.getByRole('button', { name: 'Send report', exact: true }).click();
    const sent = (await reported).postDataJSON();
    assert.equal(sent.prompt, 'What is osmosis?');
    assert.equal(sent.content, answer);
    assert.equal(((await (await reported).response())?.status() ?? 0) < 300, true);
    await page.getByText('Thanks for reporting').waitFor();
    await sheet.waitFor({ state: 'detached' });

    // Clearing, confirmed, brings back the greeting and its suggestions.
    await page.getByRole('button', { name: 'Clear conversation' }).click();
    await heading(page, "Hi, I'm Vale").waitFor();
    assert.ok(dialogs.some((text) => text.startsWith('Clear this conversation?')));
    assert.equal(await chips.count(), 3);
    assert.equal(await page.locator('[data-from]').count(), 0);
    await page.getByRole('button', { name: 'Back', exact: true }).click();

    // The voice screen, from the Profile tab.
    await page.locator(SIDE_NAV).getByRole('link', { name: /Settings$/ }).click();
    await page.locator('[data-tab="Profile"]').getByRole('button', { name: /How Vale talks to you/ }).click();
    const voices = page.getByRole('radiogroup', { name: 'How Vale talks to you' });
    await voices.getByRole('radio').first().waitFor();
    assert.equal(await voices.getByRole('radio', { checked: true }).getAttribute('data-voice'), 'friendly');
    const saved = page.waitForResponse((response) => response.request().method() === 'PUT' && response.url().endsWith('/vale/character'));
    await voices.locator('[data-voice="coach"]').click();
    assert.equal((await saved).status(), 200);
    assert.equal(await voices.getByRole('radio', { checked: true }).getAttribute('data-voice'), 'coach');
    const closing = await page.locator('[data-part="closing"]').textContent();
    assert.match(closing, /^Vale will talk to you as .+\. You can change this any time\.$/);
    await page.screenshot({ path: path.join(ARTIFACTS, 'ai-voice.png') });

    await page.reload();
    await page.locator(SIDE_NAV).waitFor();
    if (!(await voices.isVisible())) {
      await page.locator(SIDE_NAV).getByRole('link', { name: /Settings$/ }).click();
      await page.locator('[data-tab="Profile"]').getByRole('button', { name: /How Vale talks to you/ }).click();
    }
    await voices.getByRole('radio', { checked: true }).waitFor();
    assert.equal(await voices.getByRole('radio', { checked: true }).getAttribute('data-voice'), 'coach');
    assert.equal(await page.locator('[data-part="closing"]').textContent(), closing);

    // The chat now frames its answers in the coach's voice.
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    await page.locator(SIDE_NAV).getByRole('link', { name: /Ask Vale$/ }).click();
    await heading(page, "Hi, I'm Vale").waitFor();
    await page.locator('[data-part="empty"]').getByRole('button', { name: 'What is osmosis?', exact: true }).click();
    const coached = page.locator('[data-from="vale"]').first();
    await coached.waitFor();
    const coachAnswer = await coached.innerText();
    assert.notEqual(coachAnswer.split('\n')[0], answer.split('\n')[0], 'the coach frames the answer in its own words');
    assert.equal(coachAnswer.split('\n').slice(1).join('\n'), answer.split('\n').slice(1).join('\n'), 'the quotes stay the same');
    await page.context().close();
  });

  test('a student turns pasted notes and then a PDF into quizzes, plays them to the score card and retries', async () => {
    const { account, page } = await signedIn('Amaka Eze');
    const notes = (await readFile(path.join(FIXTURE, 'notes-photosynthesis.txt'), 'utf8')).trim();

    await page.locator(SIDE_NAV).getByRole('link', { name: 'Notes to quiz', exact: true }).click();
    await page.getByText('The quizzes Vale makes for you are kept here, to take again.').waitFor();

    // Typed notes: the counter, the count chips and the quiz made from them.
    await page.getByRole('tab', { name: 'Type' }).click();
    const box = page.getByRole('textbox', { name: 'Your notes' });
    await box.fill('Too short to quiz.');
    await page.getByText('At least 60 characters').waitFor();
    const make = page.getByRole('button', { name: 'Make my quiz', exact: true });
    assert.ok(await make.isDisabled());
    await box.fill(notes);
    await page.getByText(`${notes.length.toLocaleString('en')} / 12,000`).waitFor();
    await page.getByRole('button', { name: '10 questions', exact: true }).click();
    await make.click();

    const first = await playThrough(page);
    assert.equal(first.total, 10);
    await page.getByText(/^Photosynthesis/).first().waitFor();
    await animationsSettled(page); // the score card's words rise in
    await page.screenshot({ path: path.join(ARTIFACTS, 'ai-quiz-score.png') });

    // A retry starts again at the first question with the score at 0, and keeps its own score.
    await page.getByRole('button', { name: 'Try again, new order' }).click();
    await page.getByText('Question 1 of 10', { exact: true }).waitFor();
    const kept = page.waitForResponse((response) => /\/ai-quiz\/\d+\/result$/.test(response.url()));
    const second = await playThrough(page);
    assert.equal(second.total, 10);
    assert.equal((await kept).status(), 200);
    await page.getByRole('button', { name: 'Done', exact: true }).click();

    // The list holds the quiz with its best score.
    const row = page.getByRole('button', { name: /, 10 questions$/ });
    await row.waitFor();
    assert.match(await row.innerText(), new RegExp(`10 questions · best ${Math.max(first.right, second.right)}/10`));

    // Notes too thin for the ten asked for: the player says how many they gave, and why.
    const thin = notes.split(/(?<=\.) /).slice(0, 4).join(' ');
    await page.getByRole('tab', { name: 'Type' }).click();
    await box.fill(thin);
    await make.click();
    const shortNote = page.getByRole('note');
    await shortNote.waitFor();
    const [, gave] = /^Your notes gave enough for (\d) questions?, not 10\. Add more of your notes to get more questions\.$/.exec(await shortNote.innerText()) ?? [];
    assert.ok(gave, await shortNote.innerText());
    await page.getByText(`Question 1 of ${gave}`, { exact: true }).waitFor();
    await page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
    await page.getByRole('button', { name: new RegExp(`, ${gave} questions?$`) }).waitFor();

    // A PDF of two pages: the job's progress shows on the button, then its quiz opens.
    const paragraphs = (await readFile(path.join(FIXTURE, 'notes-digestion.txt'), 'utf8')).trim().split(/\n\s*\n/);
    // Its heading on the page; its own title is what a browser's print leaves there.
    const pdf = notesPdf('about:blank', [['Digestion in humans', ...paragraphs.slice(0, 2)], paragraphs.slice(2)]);
    await page.getByRole('tab', { name: 'PDF' }).click();
    const chooser = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: /Choose a PDF/ }).click();
    await (await chooser).setFiles({ name: 'digestion-notes.pdf', mimeType: 'application/pdf', buffer: pdf });
    await page.getByText('digestion-notes.pdf').waitFor();
    await page.getByRole('button', { name: '5 questions', exact: true }).click();
    // Each reply of the upload and the polls, with its body read.
    const jobReplies = [];
    const isJobReply = (response) => /\/ai-quiz\/(pdf|jobs\/\d+)$/.test(response.url());
    const noteJobReply = (response) => {
      if (!isJobReply(response)) return;
      jobReplies.push(response.json().then((body) => ({ status: response.status(), job: body.job ?? null }), () => ({ status: response.status(), job: null })));
    };
    page.on('response', noteJobReply);
    const done = page.waitForResponse(async (response) => isJobReply(response) && (await response.json().catch(() => null))?.job?.status === 'done');
    // The upload waits until its label has been read: its reply may otherwise come first.
    let releaseUpload;
    const uploadHeld = new Promise((resolve) => {
      releaseUpload = resolve;
    });
    const isUpload = (url) => url.pathname.endsWith('/ai-quiz/pdf');
    await page.route(isUpload, async (route) => {
      await uploadHeld;
      await route.continue();
    });
    const labels = [];
    const button = page.locator('button:has([role="progressbar"][aria-label="Making your quiz"])');
    await make.click();
    await button.filter({ hasText: 'Uploading your PDF…' }).waitFor();
    releaseUpload();
    let shot = false;
    while (await button.isVisible()) {
      const label = (await button.innerText().catch(() => '')).trim();
      if (label && labels.at(-1) !== label) labels.push(label);
      if (!shot && label) {
        await page.screenshot({ path: path.join(ARTIFACTS, 'ai-pdf-job.png') });
        shot = true;
      }
      await page.waitForTimeout(100);
    }
    await page.unroute(isUpload);
    await done;
    page.off('response', noteJobReply);
    const jobs = await Promise.all(jobReplies);
    assert.equal(labels[0], 'Uploading your PDF…', labels.join(' | '));
    assert.ok(labels.every((label) => /^(Uploading your PDF…|Opening your PDF…|Reading page [12] of 2…|Writing the questions…)$/.test(label)), labels.join(' | '));
    // The upload answered at once with a job; the polls followed it to "done" with the quiz.
    assert.equal(jobs[0]?.status, 202, JSON.stringify(jobs));
    assert.ok(jobs.slice(1).every(({ status }) => status === 200), JSON.stringify(jobs));
    assert.equal(jobs.at(-1).job?.status, 'done', JSON.stringify(jobs));
    const pdfQuiz = await playThrough(page);
    assert.equal(pdfQuiz.total, 5);
    await page.getByText('Digestion in humans').first().waitFor();
    await page.getByRole('button', { name: 'Done', exact: true }).click();
    const pdfRow = page.getByRole('button', { name: 'Digestion in humans, 5 questions' });
    await pdfRow.waitFor();

    // A PDF of a scanned page (no text) fails with the job's own reason and leaves the list alone.
    const chooseAgain = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: /Choose a PDF/ }).click();
    await (await chooseAgain).setFiles({ name: 'scan.pdf', mimeType: 'application/pdf', buffer: notesPdf('', [[]]) });
    await make.click();
    await page.getByRole('alert').filter({ hasText: 'That PDF has no text Vale can read' }).waitFor();
    assert.ok(await make.isEnabled(), 'the file stays chosen and can be tried again');

    // Deleting, confirmed, takes the quiz off the list.
    await page.getByRole('button', { name: 'Delete Digestion in humans', exact: true }).click();
    await pdfRow.waitFor({ state: 'detached' });
    await row.waitFor();

    // Left while its PDF is read, the making opens nothing elsewhere; the quiz waits in the list.
    const chooseThird = page.waitForEvent('filechooser');
    await page.getByRole('button', { name: 'Use a different PDF' }).click();
    await page.getByRole('button', { name: /Choose a PDF/ }).click();
    await (await chooseThird).setFiles({ name: 'digestion-notes.pdf', mimeType: 'application/pdf', buffer: pdf });
    const uploaded = page.waitForResponse((response) => response.url().endsWith('/ai-quiz/pdf'));
    await make.click();
    const { job: leftJob } = await (await uploaded).json();
    await page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
    await home(page).locator('[data-tool="snap"]').waitFor();
    await waitUntil(async () => (await accountGet(stack.backend, account, `/ai-quiz/jobs/${String(leftJob.id)}`)).job?.status === 'done', 'the job left behind to finish');
    // Must not happen: a poll still running after the student left would open the finished quiz
    // within one of its periods (2 s).
    await page.waitForTimeout(2_500);
    assert.equal(await page.getByText(/^Question \d+ of \d+$/).count(), 0, 'no player opened over Home');
    await home(page).locator('[data-tool="snap"]').click();
    await pdfRow.waitFor();
    await page.context().close();
  });

  test("a student photographs a page of notes with the computer's camera, takes another, and the one used becomes a quiz of its text", async () => {
    // Chromium's stand-in camera shows a page of the photosynthesis notes, which the stand-in
    // backend reads with its real text recognition.
    const [title, ...paragraphs] = (await readFile(path.join(FIXTURE, 'notes-photosynthesis.txt'), 'utf8')).trim().split(/\n\s*\n/);
    const drawing = await stack.page();
    const video = await notesVideo(drawing, title, paragraphs);
    await drawing.context().close();
    const folder = await mkdtemp(path.join(tmpdir(), 'mv-camera-'));
    const file = path.join(folder, 'notes.y4m');
    await writeFile(file, video);
    const browser = await launchBrowser(['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-video-capture=${file}`]);
    try {
      const account = await createAccount(stack.backend, { name: 'Tunde Bello' });
      const page = await openPage(browser, { viewport: { width: 1280, height: 820 } });
      await acceptDialogs(page);
      // Every track the page is given, to see that the camera is let go.
      await page.addInitScript(() => {
        const devices = globalThis.navigator.mediaDevices;
        const give = devices.getUserMedia.bind(devices);
        globalThis.__mvTracks = [];
        devices.getUserMedia = async (constraints) => {
          const stream = await give(constraints);
          globalThis.__mvTracks.push(...stream.getTracks());
          return stream;
        };
      });
      await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
      await page.locator(SIDE_NAV).getByRole('link', { name: 'Notes to quiz', exact: true }).click();

      await page.getByRole('button', { name: 'Take a photo', exact: true }).click();
      const view = page.getByRole('dialog', { name: 'Take a photo' });
      const shutter = view.getByRole('button', { name: 'Take the photo' });
      await shutter.click();
      await view.getByRole('img', { name: 'The photo you took' }).waitFor();
      await page.screenshot({ path: path.join(ARTIFACTS, 'ai-camera-taken.png') });
      await view.getByRole('button', { name: 'Take another' }).click();
      await shutter.click();
      await view.getByRole('button', { name: 'Use this photo' }).click();
      await view.waitFor({ state: 'detached' });
      await page.getByRole('img', { name: 'The page you chose' }).waitFor();
      assert.deepEqual(await page.evaluate(() => globalThis.__mvTracks.map((track) => [track.kind, track.readyState])), [['video', 'ended']], 'the camera is off');

      // The photo is sent at the camera's own size (no longer side over 1,600), as a JPEG.
      const sent = page.waitForRequest((request) => request.method() === 'POST' && request.url().endsWith('/ai-quiz'));
      await page.getByRole('button', { name: 'Make my quiz', exact: true }).click();
      const { image } = (await sent).postDataJSON();
      assert.equal(image.mimeType, 'image/jpeg');
      assert.deepEqual(jpegSize(Buffer.from(image.base64, 'base64')), NOTES_FRAME);
      // The stand-in's text recognition read enough of the photo for the five questions asked.
      await page.getByText('Question 1 of 5', { exact: true }).waitFor();
      assert.deepEqual(policyViolations(page), []);
      await page.context().close();
    } finally {
      await browser.close();
      await rm(folder, { recursive: true, force: true });
    }
  });

  test('a guest tries five Biology questions from the guest gate and sees the result', async () => {
    const page = await stack.page({ width: 1280, height: 860 });
    await startApp(page, stack.site.url, { mentorvale_guest_mode: 'true', ...onboardingDone() });

    // The study bot asks for an account; the gate offers the free practice instead.
    await page.locator(SIDE_NAV).getByRole('link', { name: /Ask Vale$/ }).click();
    await page.getByRole('button', { name: 'Try free practice questions' }).click();
    await page.getByText('5 free past questions per subject').waitFor();
    await page.getByRole('button', { name: 'Try Biology questions' }).click();

    const result = await playThrough(page);
    assert.equal(result.total, 5);
    await page.getByText('Create a free account to save your scores, practise full papers and sit timed mock exams.').waitFor();
    await page.getByRole('button', { name: 'Try these again' }).waitFor();
    await animationsSettled(page);
    await page.screenshot({ path: path.join(ARTIFACTS, 'ai-guest.png') });

    await page.getByRole('button', { name: 'Try another subject' }).click();
    await page.getByRole('button', { name: 'Try Biology questions' }).waitFor();
    await page.context().close();
  });
});
