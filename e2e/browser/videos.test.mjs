// Video lessons and flashcards as a student uses them, in Chromium against the stand-in backend and
// a local stand-in for the video site's player: a subject's topics, a lesson watched to 1:30, its
// watched share, reopened there and played to its end, an unfinished lesson carried on from Home;
// and the flashcard deck rated through, two cards sent back, then opened again offline.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { startPlayerStandIn } from './fixture/player-stand-in/server.mjs';
import { ARTIFACTS, getStoredItem, ownedKey, ROOT, startStack } from './harness.mjs';

const seedVideos = JSON.parse(await readFile(path.join(ROOT, 'backend/seed/videos.json'), 'utf8'));
const seedCards = JSON.parse(await readFile(path.join(ROOT, 'backend/seed/flashcards.json'), 'utf8')).cards;
const seededLessons = seedVideos.subjects.flatMap((subject) => subject.topics.flatMap((topic) => topic.lessons.map((lesson) => ({ ...lesson, subject: subject.subject, topic: topic.title }))));
const lesson = (title) => seededLessons.find((item) => item.title === title);

const REFUSED = 'Median and mode from a table';

let standIn;
let stack;

before(async () => {
  // The stand-in reports each seeded lesson's own length, as the video site would, and refuses to
  // play one lesson in an embed.
  standIn = await startPlayerStandIn({
    durations: Object.fromEntries(seededLessons.map((item) => [item.videoId, item.duration])),
    errors: { [lesson(REFUSED).videoId]: 150 },
  });
  stack = await startStack({ videoSite: standIn.url });
});

after(async () => {
  await stack?.stop();
  await standIn?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';
const home = (page) => page.locator('[data-tab="Home"]');
const sideLink = (page, name) => page.locator(SIDE_NAV).getByRole('link', { name, exact: true }).click();
const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const back = (page) => page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();
const clock = (seconds) => `${String(Math.floor(seconds / 60))}:${String(seconds % 60).padStart(2, '0')}`;

async function signedInStudent(name) {
  const account = await createAccount(stack.backend, { name });
  const page = await stack.page({ width: 1280, height: 860 });
  await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
  return page;
}

/** The stand-in player's frame inside `scope`, once its player is made. */
async function playerFrame(scope) {
  const handle = await scope.locator('iframe').first().elementHandle();
  const frame = await handle.contentFrame();
  await frame.waitForFunction(() => globalThis.playerStandIn?.state() !== null && globalThis.playerStandIn?.state() !== undefined);
  return frame;
}

const PLAYING = 1;
const ENDED = 0;
const PAUSED = 2;

function playerState(frame, code) {
  return frame.waitForFunction((wanted) => globalThis.playerStandIn.state() === wanted, code);
}

/** The lesson's resume point in the app's store, once `accept` holds for it (the app saves every 5 s while playing). */
async function storedPoint(page, title, accept) {
  let point;
  await waitUntil(async () => {
    const entries = JSON.parse((await getStoredItem(page, await ownedKey(page, 'resume.media'))) ?? '{}');
    point = Object.values(entries).find((entry) => entry.kind === 'video' && entry.title === title);
    return point !== undefined && accept(point);
  }, `a saved point for ${title} that fits`).catch((error) => {
    throw new Error(`${error.message}: ${JSON.stringify(point)}`);
  });
  return point;
}

/** Plays the open lesson on to `seconds` and waits for the app's timed save to read it. */
async function watchTo(page, frame, title, seconds) {
  await playerState(frame, PLAYING);
  const now = await frame.evaluate(() => globalThis.playerStandIn.time());
  assert.equal(await frame.evaluate((by) => globalThis.playerStandIn.advance(by), seconds - now), seconds);
  await frame.getByText(new RegExp(`^${escape(clock(seconds))} / `)).waitFor();
  return storedPoint(page, title, (point) => point.position === seconds);
}

describe('video lessons', () => {
  test('a student watches a lesson to 1:30, sees its share, picks it up there, finishes it, and carries on another from Home', async () => {
    const page = await signedInStudent('Emeka Watcher');
    const first = lesson('The laws of indices');
    const second = lesson('Solving exponential equations');
    const rowOf = (item) => page.getByRole('button', { name: new RegExp(`^Play ${escape(item.title)}, ${escape(clock(item.duration))}$`) });
    const sheet = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Close video' }) });
    const closeSheet = async () => {
      await sheet.getByRole('button', { name: 'Close video' }).click();
      await sheet.waitFor({ state: 'detached' });
    };

    // The Videos tab lists the subjects with their lessons' count.
    await sideLink(page, 'Video lessons');
    const library = page.locator('[data-tab="Videos"]');
    await library.getByText(`${String(seededLessons.length)} free lessons on YouTube`).waitFor();
    const mathematics = library.getByRole('button', { name: /^Mathematics\. 3 topics · 8 videos$/ });
    await mathematics.waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'videos-library.png') });
    await mathematics.click();

    // The subject's topics, each with its lessons; the thumbnails come from the video site's image service.
    for (const topic of ['Indices and logarithms', 'Quadratic equations', 'Statistics']) await page.getByText(topic, { exact: true }).first().waitFor();
    await rowOf(first).waitFor();
    await rowOf(first).getByText('Tap to play').waitFor();
    const picture = rowOf(first).locator('img').first();
    await picture.waitFor();
    await page.waitForFunction((img) => img.complete && img.naturalWidth > 0, await picture.elementHandle());
    assert.equal(await picture.getAttribute('src'), `${standIn.url}/vi/${first.videoId}/mqdefault.jpg`);
    await page.screenshot({ path: path.join(ARTIFACTS, 'videos-topic.png') });

    // The lesson opens in the player sheet and plays at once; paused and played again in the frame,
    // then watched on to 1:30, which the app's timed save picks up.
    await rowOf(first).click();
    await sheet.waitFor();
    let frame = await playerFrame(sheet);
    await playerState(frame, PLAYING);
    await frame.getByRole('button', { name: 'Pause', exact: true }).click();
    await playerState(frame, PAUSED);
    await frame.getByRole('button', { name: 'Play', exact: true }).click();
    const saved = await watchTo(page, frame, first.title, 90);
    assert.equal(saved.total, first.duration);
    await page.screenshot({ path: path.join(ARTIFACTS, 'videos-sheet.png') });
    await frame.getByRole('button', { name: 'Pause', exact: true }).click();
    await playerState(frame, PAUSED);
    await closeSheet();
    const share = Math.round((100 * 90) / first.duration);
    await rowOf(first).getByText(`${String(share)}% watched`, { exact: true }).waitFor();

    // Reopened, it picks up at 1:30; played to its end it counts as watched.
    await rowOf(first).click();
    await sheet.getByText('Picks up at 1:30, where you stopped.').waitFor();
    frame = await playerFrame(sheet);
    await playerState(frame, PLAYING);
    assert.equal(await frame.evaluate(() => globalThis.playerStandIn.time()), 90);
    await frame.evaluate((by) => globalThis.playerStandIn.advance(by), first.duration);
    await playerState(frame, ENDED);
    await storedPoint(page, first.title, (point) => point.progress === 1);
    await closeSheet();
    await rowOf(first).getByText('Watched', { exact: true }).waitFor();

    // A second lesson, left at 3:20.
    await rowOf(second).click();
    await sheet.waitFor();
    frame = await playerFrame(sheet);
    await watchTo(page, frame, second.title, 200);
    await closeSheet();
    await rowOf(second).getByText(`${String(Math.round((100 * 200) / second.duration))}% watched`, { exact: true }).waitFor();

    // A lesson the video site refuses to play in an embed says so and offers its site instead.
    await rowOf(lesson(REFUSED)).click();
    await sheet.getByText('This video only plays on YouTube.').waitFor();
    await sheet.getByRole('button', { name: 'Watch on YouTube' }).first().waitFor();
    await closeSheet();

    // Home offers the unfinished lesson, not the finished one, and plays it on its own screen from 3:20.
    await back(page);
    await sideLink(page, 'Home');
    await home(page).getByText('PICK UP WHERE YOU LEFT OFF').waitFor();
    const resumeRow = home(page).getByRole('button', { name: `${second.title}, 3:20 of ${clock(second.duration)}`, exact: true });
    await resumeRow.waitFor();
    assert.equal(await home(page).getByRole('button', { name: new RegExp(`^${escape(first.title)}, `) }).count(), 0);
    await resumeRow.click();
    await page.getByText('Picks up at 3:20, where you stopped.').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Close video' }).count(), 0, 'Home opens the lesson on its own screen, not in the sheet');
    frame = await playerFrame(page);
    await playerState(frame, PLAYING);
    assert.equal(await frame.evaluate(() => globalThis.playerStandIn.time()), 200);
    await back(page);

    // Home's Videos tool opens the Videos tab.
    await home(page).getByRole('heading', { name: 'Study tools' }).waitFor();
    await home(page).getByRole('button', { name: 'Videos', exact: true }).click();
    await page.locator('[data-tab="Videos"]').getByRole('button', { name: /^Mathematics\. / }).waitFor();
    await page.context().close();
  });
});

describe('a lesson that cannot load', () => {
  test('offline it says the lesson needs the internet and starts once back; refused by the video site it offers Try again; both have a way back', async () => {
    const page = await signedInStudent('Tunde Offline');
    const item = lesson('The laws of indices');
    const row = page.getByRole('button', { name: new RegExp(`^Play ${escape(item.title)}, `) });
    const sheet = page.getByRole('dialog').filter({ has: page.getByRole('button', { name: 'Close video' }) });
    const trouble = sheet.getByRole('alert');

    await sideLink(page, 'Video lessons');
    await page.locator('[data-tab="Videos"]').getByRole('button', { name: /^Mathematics\. / }).click();
    await row.waitFor();

    // No connection: said at once, with no site link that could not work offline.
    await page.context().setOffline(true);
    await row.click();
    await trouble.getByText('This lesson needs the internet').waitFor();
    assert.equal(await sheet.getByText('Taking a while? Watch it on YouTube instead').count(), 0);
    await page.screenshot({ path: path.join(ARTIFACTS, 'videos-offline.png') });
    // Back online, it starts by itself.
    await page.context().setOffline(false);
    await playerState(await playerFrame(sheet), PLAYING);
    await sheet.getByRole('button', { name: 'Close video' }).click();
    await sheet.waitFor({ state: 'detached' });

    // The video site refusing its player: said at once; Try again plays once it answers. The
    // site itself refuses: the browser's request routing misses some requests of sandboxed frames.
    standIn.refuse(true);
    await row.click();
    await trouble.getByText('The video site would not play this lesson').waitFor();
    standIn.refuse(false);
    await trouble.getByRole('button', { name: 'Try again' }).click();
    await playerState(await playerFrame(sheet), PLAYING);
    await sheet.getByRole('button', { name: 'Close video' }).click();
    await sheet.waitFor({ state: 'detached' });

    // The way back closes the sheet on the lessons.
    await page.context().setOffline(true);
    await row.click();
    await trouble.getByRole('button', { name: 'Back to the lessons' }).click();
    await sheet.waitFor({ state: 'detached' });
    await row.waitFor();
    await page.context().close();
  });
});

describe('flashcards', () => {
  test('a student rates the whole deck, sends two cards back, finishes it, and opens the saved deck offline', async () => {
    const page = await signedInStudent('Chiamaka Cards');
    const deckSize = seedCards.length;
    const card = page.getByRole('button', { name: /^Show the (answer|question)$/ });
    // Its text, not its rendered text: the side coming round is hidden until the card stands edge-on.
    const question = () => card.locator('[aria-hidden="false"]').textContent();
    const shown = [];

    await home(page).getByRole('button', { name: 'Flashcards', exact: true }).click();
    await page.getByText(`0 of ${String(deckSize)} mastered`, { exact: true }).waitFor();

    /** Flips the current card and rates it, by the buttons or by the keys; waits for the next card. */
    async function rate(rating, by) {
      shown.push(await question());
      if (by === 'buttons') {
        await page.getByRole('button', { name: 'Show answer' }).click();
        await page.getByRole('button', { name: rating === 'knew' ? 'I knew it' : 'Still learning' }).click();
      } else {
        await card.focus();
        await page.keyboard.press('Space');
        await page.getByRole('button', { name: 'I knew it' }).waitFor();
        await page.keyboard.press(rating === 'knew' ? 'ArrowRight' : 'ArrowLeft');
      }
      await page.getByRole('button', { name: 'Show answer' }).or(page.getByText('Deck done!')).waitFor();
    }

    // The first two cards go back; each returns after the next three cards.
    await rate('again', 'buttons');
    await rate('again', 'keys');
    await page.getByText('↺ 2 learning', { exact: true }).waitFor();
    await page.getByText(`${String(deckSize)} to go`, { exact: true }).waitFor();
    for (let i = 0; i < 4; i += 1) await rate('knew', i % 2 === 0 ? 'buttons' : 'keys');
    assert.deepEqual(shown.slice(4, 6), shown.slice(0, 2), `the cards sent back come after three others: ${JSON.stringify(shown)}`);
    await page.getByText('✓ 4 known', { exact: true }).waitFor();
    while (!(await page.getByText('Deck done!').isVisible())) await rate('knew', 'keys');
    assert.equal(shown.length, deckSize + 2);

    // The end of the deck: the first-try count, every card mastered, confetti.
    await page.getByText(`You knew ${String(deckSize - 2)} of ${String(deckSize)} on the first try, and went over 2 until you had them.`).waitFor();
    await page.getByText(`${String(deckSize)} of ${String(deckSize)} mastered`, { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Go over the 2 you found hard' }).waitFor();
    await page.locator('[data-testid="confetti"] > div > div').first().waitFor({ state: 'attached' });
    await page.screenshot({ path: path.join(ARTIFACTS, 'flashcards-done.png') });

    // Offline, the deck saved on this device opens, with its mastered marks.
    await back(page);
    await home(page).getByRole('heading', { name: 'Study tools' }).waitFor();
    await page.context().setOffline(true);
    await home(page).getByRole('button', { name: 'Flashcards', exact: true }).click();
    await page.getByText('Offline: your saved deck').waitFor();
    await card.getByText('Mastered', { exact: true }).first().waitFor();
    await page.getByText(`${String(deckSize)} to go`, { exact: true }).waitFor();
    await page.context().close();
  });
});
