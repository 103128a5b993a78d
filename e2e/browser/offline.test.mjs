// Offline packs in Chromium, as a student uses them: download two subjects with diagrams, sit a
// mock exam of them with the network off and see their diagrams drawn from the device, see it
// marked on the device, come back online and see the result reach the account once; then remove
// a pack. And three results waiting offline go to the account, once each, as soon as the network
// comes back, with no other sign from the page; and "Save now" sends a result still waiting out
// its time after the server did not take it.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { accountGet, createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, setStoredItem, startStack } from './harness.mjs';
import { downloadPack, openDownloads, openMockExamSetup, packRow, serveAppFilesOffline, sitOfflineExam } from './offlineSteps.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const row = packRow;

/** The pictures the page shows: each one's address kind and whether it has drawn. */
function shownPictures(page) {
  return page.evaluate(async () => {
    // The quiz's own pictures: the main tabs underneath it keep their banners in the page.
    const pictures = [...globalThis.document.querySelectorAll('img')].filter((img) => !img.closest('[data-tab]'));
    return Promise.all(
      pictures.map(async (img) => {
        await img.decode().catch(() => undefined);
        return { kept: img.src.startsWith('data:image/'), width: img.naturalWidth };
      }),
    );
  });
}

test('downloads two subjects with their diagrams, sits a mock exam offline with the diagrams drawn from the device, and the result reaches the account once', async () => {
  const student = await createAccount(stack.backend);
  const page = await stack.page();
  await signInThroughLogin(page, { email: student.email, password: student.password, url: stack.site.url });

  // Online once, the set-up remembers the subject list for offline use.
  await openMockExamSetup(page);
  await page.getByRole('checkbox', { name: 'Mathematics' }).waitFor();
  await page.getByRole('button', { name: 'Back', exact: true }).click();

  await openDownloads(page);
  await row(page, 'Mathematics').getByRole('button', { name: 'Download Mathematics' }).click();
  await row(page, 'Physics').getByRole('button', { name: 'Download Physics' }).click();
  await row(page, 'Physics').getByText('Waiting…').or(row(page, 'Physics').getByText(/Downloaded ·/)).waitFor();
  await row(page, 'Mathematics').getByText(/^Downloaded · \d+ KB$/).waitFor();
  await row(page, 'Physics').getByText(/^Downloaded · \d+ KB$/).waitFor();
  await page.getByText(/^2 subjects on this phone · \d+ KB$/).waitFor();
  await page.screenshot({ path: path.join(ARTIFACTS, 'offline-downloads.png') });
  // The stand-in draws five triangles for Mathematics and two circuits for Physics.
  const stored = JSON.parse(await getStoredItem(page, 'offline.file.index.json'));
  assert.deepEqual(
    Object.values(stored).map((entry) => [entry.name, entry.images, entry.imagesNotSaved]),
    [
      ['Mathematics', 5, 0],
      ['Physics', 2, 0],
    ],
  );

  await serveAppFilesOffline(page, stack.site.url);
  await page.context().setOffline(true);
  await page.getByRole('button', { name: 'Go back' }).click();
  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await openMockExamSetup(page);
  // Physics first, so the quiz opens on it.
  await page.getByRole('checkbox', { name: 'Physics' }).click();
  await page.getByRole('checkbox', { name: 'Mathematics' }).click();
  // 40 of the 44 questions of 2021's Physics paper take in one of its four diagrams but for a chance of one in 135,751.
  await page.getByRole('radiogroup', { name: 'Year for all' }).getByRole('radio', { name: '2021' }).click();
  await page.getByRole('radiogroup', { name: 'Questions for all' }).getByRole('radio', { name: '10 each' }).click();
  await page.getByRole('radiogroup', { name: 'Physics questions' }).getByRole('radio', { name: '40', exact: true }).click();
  await page.getByRole('button', { name: /Start mock exam/ }).click();

  await page.getByText("You're offline: using your downloads").waitFor();
  // Every Physics question is answered; Mathematics is handed in blank.
  const pictures = [];
  for (let question = 0; question < 40; question += 1) {
    await page.getByRole('radiogroup', { name: 'Options' }).getByRole('radio').first().click();
    const shown = await shownPictures(page);
    if (shown.length > 0 && pictures.length === 0) await page.screenshot({ path: path.join(ARTIFACTS, 'offline-diagram.png') });
    pictures.push(...shown);
    if (question < 39) await page.getByRole('button', { name: /Next question/ }).click();
  }
  assert.ok(pictures.some((picture) => picture.kept && picture.width > 0), 'a diagram drawn from its copy on the device');
  assert.deepEqual(pictures.filter((picture) => !picture.kept || picture.width === 0), [], 'every picture shown offline is a kept copy that drew');
  await page.getByRole('button', { name: /^Submit/ }).click();
  await page.getByRole('button', { name: /Submit now/ }).click();
  const score = page.locator('[data-part="final-score"]');
  await score.waitFor();
  const finalScore = Number(await score.textContent());
  const physicsRight = Number(/^(\d+) of 40 right$/.exec(await page.getByRole('article', { name: 'Physics' }).getByText(/ of 40 right$/).textContent())?.[1]);
  await page.getByRole('article', { name: 'Mathematics' }).getByText('0 of 10 right').waitFor();
  await page.screenshot({ path: path.join(ARTIFACTS, 'offline-result.png') });
  const waiting = JSON.parse((await getStoredItem(page, 'offline.outbox')) ?? '[]');
  assert.equal(waiting.length, 1, 'the marked quiz waits in the outbox');
  assert.equal(waiting[0].questions.length, 50);
  assert.equal((await accountGet(stack.backend, student, '/stats/user-dashboard')).quizzesTaken, 0);

  // Back online, the outbox goes.
  await page.context().setOffline(false);
  await page.getByRole('button', { name: 'Back to Home' }).click();
  await waitUntil(async () => (await getStoredItem(page, 'offline.outbox')) === '[]', 'the outbox to be sent');
  const account = await accountGet(stack.backend, student, '/stats/user-dashboard');
  assert.equal(account.quizzesTaken, 1);
  assert.equal(account.lastSession.totalQuestions, 50);
  // The account counts the right answers the device marked, and the device's score is theirs out of 40.
  assert.equal(account.lastSession.correctAnswers, physicsRight);
  assert.equal(Math.round((physicsRight / 40) * 100), finalScore);

  // Removing a pack turns its row back to "Download".
  await openDownloads(page);
  await row(page, 'Mathematics').getByRole('button', { name: 'Remove Mathematics from this phone' }).click();
  await row(page, 'Mathematics').getByRole('button', { name: 'Download Mathematics' }).waitFor();
  await row(page, 'Mathematics').getByText('Not downloaded').waitFor();
  await page.getByText(/^1 subject on this phone · /).waitFor();
  const index = JSON.parse(await getStoredItem(page, 'offline.file.index.json'));
  assert.deepEqual(Object.values(index).map((entry) => entry.name), ['Physics']);
  await page.context().close();
});

test('three results waiting offline go, once each, when the network comes back, with nothing else from the page', async () => {
  const student = await createAccount(stack.backend);
  const page = await stack.page();
  await signInThroughLogin(page, { email: student.email, password: student.password, url: stack.site.url });
  await downloadPack(page, 'Economics');

  await serveAppFilesOffline(page, stack.site.url);
  await page.context().setOffline(true);
  for (let quiz = 0; quiz < 3; quiz += 1) {
    await sitOfflineExam(page, 'Economics');
    if (quiz < 2) await page.getByRole('button', { name: 'Back to Home' }).click();
  }
  const waiting = JSON.parse((await getStoredItem(page, 'offline.outbox')) ?? '[]');
  assert.equal(waiting.length, 3, 'three results wait in the outbox');
  assert.ok(waiting.every((entry) => entry.attempts === undefined), 'no send was charged while the device was offline');

  // The result screen stays as it is: no focus, no change of visibility, only the network.
  await page.context().setOffline(false);
  await waitUntil(async () => (await getStoredItem(page, 'offline.outbox')) === '[]', 'the outbox to be sent');
  // Each counted once: the stand-in keeps one quiz per result the device sent.
  assert.equal((await accountGet(stack.backend, student, '/stats/user-dashboard')).quizzesTaken, 3);
  await page.context().close();
});

test('"Save now" sends a result that waits out its time after the server did not take it, and says so', async () => {
  const student = await createAccount(stack.backend);
  const page = await stack.page();
  await signInThroughLogin(page, { email: student.email, password: student.password, url: stack.site.url });
  await downloadPack(page, 'Economics');

  // The server answers every send with trouble: the result waits its turn.
  const sync = '**/api/quiz/sync';
  await page.route(sync, (route) => route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ message: 'Busy, try later' }) }));
  await serveAppFilesOffline(page, stack.site.url);
  await page.context().setOffline(true);
  await sitOfflineExam(page, 'Economics');
  await page.context().setOffline(false);
  let waiting = [];
  await waitUntil(async () => {
    waiting = JSON.parse((await getStoredItem(page, 'offline.outbox')) ?? '[]');
    return waiting[0]?.attempts >= 1;
  }, 'a send the server did not take');
  // Its wait as after a morning of such answers, so no send of the page's own comes first.
  await setStoredItem(page, 'offline.outbox', JSON.stringify([{ ...waiting[0], attempts: 7, nextTryAt: Date.now() + 30 * 60_000 }]));

  await page.getByRole('button', { name: 'Back to Home' }).click();
  await openDownloads(page);
  await page.unroute(sync);
  await page.getByRole('button', { name: /^1 offline quiz to save · Save now/ }).click();
  await page.getByText('1 offline quiz saved to your account').waitFor();
  await page.getByRole('button', { name: /Save now/ }).waitFor({ state: 'detached' });
  assert.equal(await getStoredItem(page, 'offline.outbox'), '[]');
  assert.equal((await accountGet(stack.backend, student, '/stats/user-dashboard')).quizzesTaken, 1);
  await page.context().close();
});
