// The games as a student plays them, in Chromium against the stand-in: Beat the Clock on
// Mathematics to its result card and a new best, Survival until the first wrong answer, Brain
// Ladder climbed to the top with "Remove 2", a flag round of ten with stars and points, an
// outline round played offline that reaches the account once when the network comes back, the
// picture licences shipped with the build opened from the credits, and a subject whose name is
// one long word kept inside the window.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { accountGet, createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, ROOT, animationsSettled, getStoredItem, startStack } from './harness.mjs';

let stack;
let countryNames;

before(async () => {
  stack = await startStack();
  const list = JSON.parse(await readFile(path.join(ROOT, 'frontend/games/data/countryList.json'), 'utf8'));
  countryNames = new Map(list.map((country) => [country.code, country.name]));
});

after(async () => {
  await stack?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';
const LETTERS = ['A', 'B', 'C', 'D', 'E', 'F'];

const gameStats = async (account) => (await accountGet(stack.backend, account, '/games/stats')).games;

/** In the desktop window the app's own files (pictures too) never go over the network; here they come past the offline switch. */
async function serveAppFilesOffline(page) {
  await page.route(`${stack.site.url}/**`, async (route) => {
    const response = await fetch(route.request().url());
    await route.fulfill({ status: response.status, headers: Object.fromEntries(response.headers), body: Buffer.from(await response.arrayBuffer()) });
  });
}

const menu = (page) => page.getByRole('heading', { name: 'Revision games' });
const tile = (page, at) => page.getByRole('button', { name: new RegExp(`^${LETTERS[at]}\\. `) });
const rightAt = (question) => question.correctOption.trim().toLowerCase().charCodeAt(0) - 97;
const wrongAt = (question) => (rightAt(question) + 1) % question.options.length;

/** Opens a revision card and answers with the set it loads. */
async function openRevisionRound(page, name) {
  const loaded = page.waitForResponse((response) => response.url().includes('/api/games/questions?'));
  await page.getByRole('button', { name: new RegExp(`^${name}, Mathematics\\.`) }).click();
  const { questions } = await (await loaded).json();
  assert.ok(questions.length >= 5, `a Mathematics set of ${String(questions.length)}`);
  return questions;
}

/** A guess round's question by its picture: the country code in the picture's file name. */
async function shownCountry(page, clue) {
  const picture =
    clue === 'flag'
      ? page.getByRole('img', { name: 'A flag' }).locator('img')
      : page.getByRole('img', { name: 'The outline of a country' });
  await picture.waitFor();
  const address = clue === 'flag' ? await picture.getAttribute('src') : await picture.evaluate((element) => element.style.maskImage || element.style.webkitMaskImage);
  const [, code] = /\/(?:flags|shapes)\/([a-z]{2,3})\.[0-9a-f]+\.png/.exec(address) ?? [];
  const name = countryNames.get(code);
  assert.ok(name, `a country for ${address}`);
  return name;
}

/** Moves the keyboard focus on with Tab until it reaches the control of that name; false when it never does. */
async function tabTo(page, name) {
  for (let press = 0; press < 12; press += 1) {
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => {
      const element = globalThis.document.activeElement;
      return element?.getAttribute('aria-label') ?? element?.textContent?.trim();
    });
    if (focused === name) return true;
  }
  return false;
}

/**
 * Plays a guess round of ten; `wrong` lists the questions (from 0) to miss. Every other question
 * is played with the keyboard alone (Tab to a name, Enter, and after a miss Tab to "Next", Enter),
 * the others with the mouse. Answers the names missed.
 */
async function playGuessRound(page, clue, wrong = []) {
  const missed = [];
  for (let at = 0; at < 10; at += 1) {
    await page.getByText(`${String(at + 1)} / 10`, { exact: true }).waitFor();
    const name = await shownCountry(page, clue);
    const names = await page.locator('button[data-state]').evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-label')));
    assert.ok(names.includes(name), `${name} among ${names.join(', ')}`);
    const chosen = wrong.includes(at) ? names.find((other) => other !== name) : name;
    const keyboard = at % 2 === 1;
    if (keyboard) {
      assert.ok(await tabTo(page, chosen), `Tab reaches ${chosen}`);
      await page.keyboard.press('Enter');
    } else await page.getByRole('button', { name: chosen, exact: true }).click();
    const reveal = page.getByTestId('reveal');
    if (chosen === name) await reveal.getByText(/^Correct! \+\d+/).waitFor();
    else {
      await reveal.getByText(`Not quite. It's ${name}.`).waitFor();
      missed.push(name);
    }
    // A right answer steps on by itself after a moment (the next question or the score, waited
    // for from there); a wrong one waits for the button.
    if (chosen !== name) {
      const step = at === 9 ? 'See my score' : 'Next';
      if (keyboard) {
        assert.ok(await tabTo(page, step), `Tab reaches "${step}" after a wrong answer`);
        await page.keyboard.press('Enter');
      } else await page.getByRole('button', { name: step, exact: true }).click();
    }
  }
  return missed;
}

/**
 * What text spills out of its box on the page: every shown element whose content is wider than it
 * without being clipped, and every column that scrolls down but has been pushed to scroll
 * sideways too. Rows meant to scroll sideways (they say so in their own style) are left out.
 */
function spilled() {
  const sideways = (element) => {
    for (let at = element; at; at = at.parentElement) if (at.style.overflowX === 'auto' || at.style.overflowX === 'scroll') return true;
    return false;
  };
  const found = [];
  for (const element of globalThis.document.querySelectorAll('body *')) {
    // Texts are what spill; pictures may lean out of their box on purpose (the set-up's flag fan).
    if (element.clientWidth === 0 || !(element.textContent ?? '').trim() || !element.checkVisibility() || sideways(element)) continue;
    const { overflowX } = globalThis.getComputedStyle(element);
    const clipsOnPurpose = overflowX === 'hidden' || overflowX === 'clip';
    if (!clipsOnPurpose && element.scrollWidth > element.clientWidth + 1) {
      found.push(`${element.tagName.toLowerCase()} "${(element.textContent ?? '').trim().slice(0, 40)}": ${String(element.scrollWidth)} px of content in ${String(element.clientWidth)}`);
    }
  }
  return found;
}

async function assertNothingSpills(page, where) {
  assert.deepEqual(await page.evaluate(spilled), [], `what runs out of its box on ${where}`);
}

describe('games', () => {
  test('Beat the Clock on Mathematics twice, the second a new best, then Survival until the first wrong answer', async () => {
    const account = await createAccount(stack.backend, { name: 'Emeka Speed' });
    const page = await stack.page({ width: 1280, height: 860 });
    // The minute of Beat the Clock runs on the page's own clock, moved on by the test.
    await page.clock.install();
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });

    await page.locator(SIDE_NAV).getByRole('link', { name: 'Home', exact: true }).click();
    await page.locator('[data-tab="Home"]').getByRole('button', { name: 'Games: Beat the Clock, Survival and more' }).click();
    await menu(page).waitFor();
    await page.getByRole('radiogroup', { name: 'Subject' }).getByRole('radio', { name: 'Mathematics' }).click();
    assert.equal(await page.getByRole('button', { name: /^Beat the Clock, Mathematics\./ }).getByText('Not played yet').count(), 1);
    await page.screenshot({ path: path.join(ARTIFACTS, 'games-menu.png') });

    // First minute: two right, one wrong, then the time runs out.
    let questions = await openRevisionRound(page, 'Beat the Clock');
    await page.getByRole('button', { name: 'Start the clock' }).click();
    await page.getByLabel('60 seconds left').waitFor();
    await tile(page, rightAt(questions[0])).click();
    await tile(page, rightAt(questions[1])).click();
    await page.getByLabel('Score 2').waitFor();
    await tile(page, wrongAt(questions[2])).click();
    await page.getByText(`The answer is ${LETTERS[rightAt(questions[2])]}.`, { exact: true }).waitFor();
    await page.clock.fastForward(60_000);
    let card = page.getByRole('region', { name: '2 right' });
    await card.waitFor();
    await card.getByText('in 60 seconds, 3 answered').waitFor();
    await card.getByRole('status').getByText('Your first score to beat').waitFor();

    // Again: three right beats it.
    const again = page.waitForResponse((response) => response.url().includes('/api/games/questions?'));
    await card.getByRole('button', { name: 'Play again' }).click();
    questions = (await (await again).json()).questions;
    await page.getByText('Your best: 2', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Start the clock' }).click();
    for (let at = 0; at < 3; at += 1) await tile(page, rightAt(questions[at])).click();
    await page.getByLabel('Score 3').waitFor();
    await page.clock.fastForward(30_000);
    await page.getByText(/^0:[0-2]\d$/).waitFor();
    await page.clock.fastForward(30_000);
    card = page.getByRole('region', { name: '3 right' });
    await card.getByRole('status').getByText('New best, up from 2').waitFor();
    await card.getByRole('button', { name: 'Practise Mathematics properly' }).waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'games-result.png') });
    await card.getByRole('button', { name: 'Back to games' }).click();
    await page.getByRole('button', { name: /^Beat the Clock, Mathematics\./ }).getByText('Best 3 right').waitFor();

    // Survival: two right, and the third, answered wrongly, ends the streak.
    questions = await openRevisionRound(page, 'Survival');
    await page.getByRole('button', { name: 'Start', exact: true }).click();
    await page.getByText(/^Your first streak\s+·\s+Question 1$/).waitFor();
    await tile(page, rightAt(questions[0])).click();
    await tile(page, rightAt(questions[1])).click();
    await page.getByText(/^Your first streak\s+·\s+Question 3$/).waitFor();
    await tile(page, wrongAt(questions[2])).click();
    await page.getByText(`The answer is ${LETTERS[rightAt(questions[2])]}. That ends the streak.`, { exact: true }).waitFor();
    card = page.getByRole('region', { name: 'Streak of 2' });
    await card.getByText('Question 3 was the one that got away.').waitFor();
    await card.getByRole('button', { name: 'Back to games' }).click();
    await page.getByRole('button', { name: /^Survival, Mathematics\./ }).getByText('Best 2 in a row').waitFor();

    await waitUntil(async () => (await gameStats(account))['survival'].played === 1, 'the Survival round on the account');
    const stats = await gameStats(account);
    assert.deepEqual(stats['beat-the-clock'], { played: 2, wins: 2, bestScore: 3 });
    assert.deepEqual(stats.survival, { played: 1, wins: 1, bestScore: 2 });
    await page.context().close();
  });

  test('Brain Ladder climbed to the top with one "Remove 2"', async () => {
    const account = await createAccount(stack.backend, { name: 'Halima Climb' });
    const page = await stack.page({ width: 1280, height: 860 });
    let set = [];
    page.on('response', async (response) => {
      if (response.url().endsWith('/api/games/millionaire') && response.ok()) set = (await response.json()).questions;
    });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Games', exact: true }).click();
    await page.getByRole('button', { name: /^Brain Ladder\. Easy to hard/ }).click();

    for (let rung = 0; rung < 10; rung += 1) {
      await page.getByText(`Question ${String(rung + 1)} of 10`, { exact: true }).waitFor();
      await waitUntil(() => set.length > 0, 'the Brain Ladder set');
      const labels = await page.getByRole('button', { name: /^[A-F]\. / }).evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-label')));
      const shown = labels.map((label) => label.replace(/^[A-F]\. /, ''));
      const question = set.find((entry) => entry.options.map((option) => String(option?.text ?? option).trim()).join('\n') === shown.join('\n'));
      assert.ok(question, `the rung's question in the set: ${shown.join(' | ')}`);
      const right = shown.indexOf(String(question.answer).trim());
      if (rung === 0) {
        await page.getByRole('button', { name: 'Use Remove 2, removes two wrong answers' }).click();
        const disabled = await page.getByRole('button', { name: /^[A-F]\. / }).evaluateAll((buttons) => buttons.map((button) => button.disabled));
        assert.equal(disabled.filter(Boolean).length, shown.length - 2, 'all but one wrong option taken away');
        assert.equal(disabled[right], false, 'the answer stays');
        await page.getByRole('button', { name: 'Remove 2 used' }).waitFor();
        await page.screenshot({ path: path.join(ARTIFACTS, 'games-ladder.png') });
      }
      await tile(page, right).click();
    }
    const card = page.getByRole('region', { name: 'You won it all' });
    await card.getByText('All 10 right. That is 1 win now.').waitFor();
    await card.getByRole('button', { name: 'Back to games' }).click();
    await page.getByRole('button', { name: /^Brain Ladder\./ }).getByText('1 win', { exact: true }).waitFor();
    await waitUntil(async () => (await gameStats(account)).millionaire.played === 1, 'the climb on the account');
    assert.deepEqual((await gameStats(account)).millionaire, { played: 1, wins: 1, bestScore: 10 });
    await page.context().close();
  });

  test('a flag round of ten earns stars and points; an outline round played offline is counted once back online', async () => {
    const account = await createAccount(stack.backend, { name: 'Bisi Globe' });
    const page = await stack.page({ width: 1280, height: 860 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Games', exact: true }).click();
    const countryCard = page.getByRole('button', { name: 'Guess the Country. Flags, shapes & capitals' });
    await countryCard.getByText('197 countries').waitFor();

    // Flags: eight right and two missed, two stars.
    await countryCard.click();
    await page.getByRole('radio', { name: 'Flags' }).waitFor();
    assert.equal(await page.getByRole('radio', { name: 'Flags' }).getAttribute('aria-checked'), 'true');
    await page.getByRole('button', { name: 'Play', exact: true }).click();
    const missed = await playGuessRound(page, 'flag', [3, 6]);
    await page.getByRole('img', { name: '2 of 3 stars' }).waitFor();
    const points = page.getByLabel(/^\d+ points$/);
    const flagScore = Number((await points.getAttribute('aria-label')).split(' ')[0]);
    assert.ok(flagScore >= 800 && flagScore <= 2550, `${String(flagScore)} points for eight right`);
    await page.getByText('New best!').waitFor();
    await page.getByText('8/10', { exact: true }).waitFor();
    for (const name of missed) await page.getByText(name, { exact: true }).last().waitFor();
    // The points have counted up and the stars have landed.
    await page.getByText(flagScore.toLocaleString('en-US'), { exact: true }).waitFor();
    await animationsSettled(page);
    await page.screenshot({ path: path.join(ARTIFACTS, 'games-flags.png') });
    await page.getByRole('button', { name: 'Done', exact: true }).click();
    await countryCard.getByText(`🏆 ${flagScore.toLocaleString('en-US')}`).waitFor();
    await waitUntil(async () => (await gameStats(account))['country-guess'].played === 1, 'the flag round on the account');

    // Outlines, offline: every one right, so the round is the new best.
    await serveAppFilesOffline(page);
    await page.context().setOffline(true);
    await countryCard.click();
    await page.getByRole('radio', { name: 'Map shapes' }).click();
    await page.getByRole('button', { name: 'Play', exact: true }).click();
    await playGuessRound(page, 'shape');
    await page.getByRole('img', { name: '3 of 3 stars' }).waitFor();
    const outlineScore = Number((await page.getByLabel(/^\d+ points$/).getAttribute('aria-label')).split(' ')[0]);
    assert.ok(outlineScore > flagScore, `${String(outlineScore)} for ten right beats ${String(flagScore)} for eight`);
    await waitUntil(async () => JSON.parse((await getStoredItem(page, 'games.pendingResults')) ?? '[]').length === 1, 'the round kept on the device');
    await page.getByRole('button', { name: 'Done', exact: true }).click();
    await countryCard.getByText(`🏆 ${outlineScore.toLocaleString('en-US')}`).waitFor();
    assert.equal((await gameStats(account))['country-guess'].played, 1, 'nothing reached the account offline');

    // Back online the kept round goes by itself, once.
    await page.context().setOffline(false);
    await waitUntil(async () => (await getStoredItem(page, 'games.pendingResults')) === '[]', 'the kept round to be sent');
    await waitUntil(async () => (await gameStats(account))['country-guess'].played === 2, 'the outline round on the account');
    // A close of a game sends anything kept and then re-reads the statistics: still counted once.
    await countryCard.click();
    const reread = page.waitForResponse((response) => new URL(response.url()).pathname.endsWith('/api/games/stats'));
    await page.getByRole('button', { name: 'Back to games' }).click();
    await reread;
    await countryCard.getByText(`🏆 ${outlineScore.toLocaleString('en-US')}`).waitFor();
    assert.deepEqual((await gameStats(account))['country-guess'], { played: 2, wins: 2, bestScore: outlineScore });
    await page.context().close();
  });

  test('the credits open each picture licence shipped with the build, inside the window', async () => {
    const account = await createAccount(stack.backend, { name: 'Tunde Credits' });
    const page = await stack.page({ width: 1024, height: 640, colorScheme: 'dark' });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Games', exact: true }).click();
    await page.getByRole('button', { name: /^Guess the Country\. / }).click();
    await page.getByText(/^Flags: flag-icons \(MIT\) · Map outlines: world-atlas, from Natural Earth \(ISC\) · Country facts: world-countries \(ODbL\)/).waitFor();
    await page.getByRole('button', { name: 'Credits and licences' }).click();
    const credits = page.getByRole('dialog', { name: 'Credits' });
    await credits.getByText(/^Sources: /).waitFor();
    await animationsSettled(page);
    await assertNothingSpills(page, 'the credits');
    // Each licence is its own file of the build, loaded when it is opened.
    for (const [button, title, text] of [
      ['Read the MIT licence', 'MIT licence', 'Permission is hereby granted, free of charge, to any person obtaining a copy'],
      ['Read the ISC licence', 'ISC licence', 'Permission to use, copy, modify, and/or distribute this software for any purpose'],
      ['Read the Open Database License', 'Open Database License', 'ODC Open Database License (ODbL)'],
    ]) {
      await credits.getByRole('button', { name: button }).click();
      const sheet = page.getByRole('dialog', { name: title });
      await sheet.getByTestId('licence-text').getByText(text).first().waitFor();
      await assertNothingSpills(page, `the ${title}`);
      await sheet.getByRole('button', { name: 'Back to credits' }).click();
      await credits.waitFor();
    }
    await page.keyboard.press('Escape');
    await page.getByRole('button', { name: 'Play', exact: true }).waitFor();
    assert.equal(await page.getByRole('dialog').count(), 0);
    await page.context().close();
  });

  test('a subject whose name is one long word stays inside the window on the menu, the round and its result card', async () => {
    const account = await createAccount(stack.backend, { name: 'Ngozi Long' });
    const page = await stack.page({ width: 1024, height: 640 });
    const long = `Mathematics${'X'.repeat(140)}`;
    await page.route('**/api/subjects', async (route) => {
      const response = await route.fetch();
      const body = await response.json();
      for (const subject of Array.isArray(body) ? body : (body.data ?? [])) if (subject.name === 'Mathematics') subject.name = long;
      await route.fulfill({ response, json: body });
    });
    await page.clock.install();
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Games', exact: true }).click();
    const chip = page.getByRole('radiogroup', { name: 'Subject' }).getByRole('radio', { name: long });
    await chip.click();
    assert.ok((await chip.boundingBox()).width <= 261, 'the chip stops growing and ends in an ellipsis');
    await assertNothingSpills(page, 'the games menu');

    const loaded = page.waitForResponse((response) => response.url().includes('/api/games/questions?'));
    await page.getByRole('button', { name: /^Beat the Clock, Mathematics/ }).click();
    await loaded;
    await page.getByRole('button', { name: 'Start the clock' }).waitFor();
    await assertNothingSpills(page, 'the round\'s start');
    await page.getByRole('button', { name: 'Start the clock' }).click();
    await page.getByLabel('60 seconds left').waitFor();
    await assertNothingSpills(page, 'the round');
    await page.clock.fastForward(60_000);
    await page.getByRole('region', { name: '0 right' }).getByRole('button', { name: `Practise ${long} properly` }).waitFor();
    await assertNothingSpills(page, 'the result card');
    await page.context().close();
  });
});
