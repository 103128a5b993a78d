// Live duels, the leaderboard and the weekly challenge as students meet them, in Chromium against
// the stand-in with its clock moved to a weekday when the challenge is live (and a day or more
// from the page's own clock, so every countdown has to count on the server's time): a friend duel
// over seven rounds in which the faster of two equally right players wins, a duel found by search
// and accepted from the invite card, left in the middle by its host, both students' own rows on
// the leaderboard, a friend duel whose guest closes the window in the middle, and a challenge
// sitting whose clock keeps running while its student is away.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { accountGet, createAccount, onboardingDone, signInThroughLogin } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, startApp, startStack } from './harness.mjs';

const run = promisify(execFile);
const DAY = 86_400_000;
const HOUR = 3_600_000;
const ROUNDS = 7;
const LETTERS = ['A', 'B', 'C', 'D', 'E'];
const SIDE_NAV = 'nav[aria-label="Main"]';

/**
 * Seconds from now to Wednesday 12:00 UTC of this week, or to Friday 12:00 when Wednesday noon is
 * less than a day away: the challenge is live at either, and the two clocks always differ by more
 * than a day.
 */
function clockOffsetSeconds(now = Date.now()) {
  // 1970-01-01 was a Thursday: Mondays fall four days after a multiple of seven.
  const monday = Math.floor((now - 4 * DAY) / (7 * DAY)) * 7 * DAY + 4 * DAY;
  let target = monday + 2 * DAY + 12 * HOUR;
  if (Math.abs(target - now) < DAY) target = monday + 4 * DAY + 12 * HOUR;
  return Math.round((target - now) / 1000);
}

let stack;

before(async () => {
  stack = await startStack({ backendArgs: ['--clock-offset-seconds', String(clockOffsetSeconds())] });
});

after(async () => {
  await stack?.stop();
});

/** Rows of a query on the stand-in's database, read beside the running server. */
async function query(sql) {
  const { stdout } = await run('sqlite3', ['-readonly', '-json', path.join(stack.backend.folder, 'test.db'), sql]);
  return stdout.trim() === '' ? [] : JSON.parse(stdout);
}

/** Each bank question's right option's letter ("A" for the first) and a wrong one, by id. */
async function answerKey(ids) {
  const rows = await query(`SELECT id, correct, json_array_length(options) AS count FROM questions WHERE id IN (${ids.map(Number).join(', ')})`);
  return new Map(rows.map((row) => [row.id, { right: LETTERS[row.correct], wrong: LETTERS[(row.correct + 1) % row.count] }]));
}

const sideLink = (page, name) => page.locator(SIDE_NAV).getByRole('link', { name, exact: true });
const screenshot = (page, name) => page.screenshot({ path: path.join(ARTIFACTS, `competition-${name}.png`) });

/** A new student signed in through the Login screen in a browser context of their own. */
async function student(name) {
  const account = await createAccount(stack.backend, { name });
  const page = await stack.page({ width: 1280, height: 860 });
  // Home's once-a-day visit would sit over its tools; Home's own test covers it.
  const day = new Date();
  const today = `${String(day.getFullYear())}-${String(day.getMonth() + 1)}-${String(day.getDate())}`;
  await startApp(page, stack.site.url, { ...onboardingDone(), 'valeVisit:lastDay': today });
  await signInThroughLogin(page, { email: account.email, password: account.password });
  return { ...account, page };
}

/**
 * The texts of a highlighted row drawn straight on its background at a contrast below 4.5:1 (the
 * least for body text), each with its ratio.
 */
function faintTexts(row) {
  return row.evaluate((box) => {
    const channels = (colour) => (/rgba?\(([^)]+)\)/.exec(colour)?.[1] ?? '0, 0, 0, 0').split(',').map(Number);
    const luminance = (colour) => {
      const [r, g, b] = channels(colour).map((value) => value / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const style = (element) => globalThis.getComputedStyle(element);
    const ground = luminance(style(box).backgroundColor);
    const faint = [];
    for (const element of box.querySelectorAll('*')) {
      const text = [...element.childNodes].filter((node) => node.nodeType === 3).map((node) => node.textContent.trim()).join(' ').trim();
      if (text === '') continue;
      // Only texts with no background of their own between them and the row.
      let on = element;
      while (on !== box && (channels(style(on).backgroundColor)[3] ?? 1) === 0) on = on.parentElement;
      if (on !== box) continue;
      const ink = luminance(style(element).color);
      const ratio = (Math.max(ink, ground) + 0.05) / (Math.min(ink, ground) + 0.05);
      if (ratio < 4.5) faint.push(`"${text}" at ${ratio.toFixed(2)}:1`);
    }
    return faint;
  });
}

// ---- Duels ----

/** An answer tile of the question being played (between rounds the last one's tiles are disabled). */
const tile = (page, letter) => page.getByRole('button', { name: new RegExp(`^${letter}\\. `), disabled: false });

/**
 * Plays one round on one student's screen: waits for the question (then calls `onQuestion`),
 * waits for `before` if given, picks `letter`, and checks the verdict and the right tile's mark.
 * Answers the options shown and the points won; `answered` resolves once the verdict shows.
 */
function playRound(player, round, letter, right, { before, onQuestion } = {}) {
  let verdictShown;
  const answered = new Promise((resolve) => {
    verdictShown = resolve;
  });
  const played = (async () => {
    const { page } = player;
    await page.getByLabel(`Question ${String(round + 1)}/${String(ROUNDS)}`).waitFor();
    await tile(page, 'A').waitFor();
    onQuestion?.();
    const options = await page.getByRole('button', { name: /^[A-E]\. /, disabled: false }).evaluateAll((buttons) => buttons.map((button) => button.getAttribute('aria-label')));
    await before?.();
    await tile(page, letter).click();
    const verdict = page.getByRole('status').filter({ hasText: /^(Right! \+\d+|Not this one)$/ });
    await verdict.waitFor();
    verdictShown();
    return { options, text: await verdict.textContent() };
  })();
  return { answered, result: played.then(({ options, text }) => judgeRound(player, round, letter, right, options, text)) };
}

/** Checks a round's verdict and the right tile's mark; answers the options shown and the points won. */
async function judgeRound(player, round, letter, right, options, text) {
  const { page } = player;
  const rightTile = page.getByRole('button', { name: new RegExp(`^${right}\\. `) });
  assert.equal(await rightTile.locator('[data-mark="check"]').count(), 1, `${player.name}, round ${String(round + 1)}: the right answer ${right} is marked`);
  if (letter !== right) {
    assert.equal(text, 'Not this one', `${player.name}, round ${String(round + 1)}: ${letter} is wrong`);
    return { options, points: 0 };
  }
  const [, points] = /^Right! \+(\d+)$/.exec(text) ?? [];
  assert.ok(points, `${player.name}, round ${String(round + 1)}: ${letter} is right, got "${text}"`);
  assert.ok(Number(points) >= 10 && Number(points) <= 20, `${points} points for a right answer`);
  return { options, points: Number(points) };
}

/** The two sides of a duel's result card: points and right answers. */
async function resultScores(page, opponent) {
  const text = await page.getByRole('group', { name: 'Scores' }).innerText();
  const side = (label) => {
    const match = new RegExp(`${label}\\s+(\\d+)\\s+(\\d+) of ${String(ROUNDS)} right`).exec(text);
    assert.ok(match, `a side for ${label} in: ${text}`);
    return { score: Number(match[1]), correct: Number(match[2]) };
  };
  return { me: side('You'), opponent: side(opponent) };
}

/** Device time as the duel screen writes it. */
const deviceTimes = (page, msList) =>
  page.evaluate((list) => list.map((ms) => new Date(ms).toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' })), msList);

// The challenge's student is online, and at times free, until their window closes; a search
// must not ask them. Resolves with the moment it closed.
let challengeClosed;
const challengeDone = new Promise((resolve) => {
  challengeClosed = resolve;
});

describe('competition', { concurrency: true }, () => {
  test('a friend duel to the end, a searched duel left by its host, both students on the leaderboard, and a duel walked out of', async (t) => {
    const amaka = await student('Amaka Obi');
    const bayo = await student('Bayo Lawal');

    // Amaka opens Quiz duel from the side navigation and makes an invite on Mathematics.
    await sideLink(amaka.page, 'Quiz duel').click();
    await amaka.page.getByRole('radiogroup', { name: 'Subject' }).getByRole('radio', { name: 'Mathematics' }).click();
    await amaka.page.getByRole('button', { name: 'Find an opponent in Mathematics' }).waitFor();
    const invited = amaka.page.waitForResponse((response) => response.url().endsWith('/api/duels/invite') && response.request().method() === 'POST');
    const invitedAt = Date.now();
    await amaka.page.getByRole('button', { name: 'Invite a friend with a link' }).click();
    const duelId = (await (await invited).json()).id;
    await amaka.page.getByText('INVITE CODE', { exact: true }).waitFor();
    const code = await amaka.page.getByLabel(/^Invite code [A-Z0-9]( [A-Z0-9]){5}$/).textContent();
    assert.match(code, /^[A-Z0-9]{6}$/);
    const waitLine = await amaka.page.getByRole('status').filter({ hasText: /^Waiting for your friend/ }).textContent();
    await screenshot(amaka.page, 'invite');
    await t.test('the invite says until when it works in the device\'s own time', async () => {
      // The link works for 30 minutes from now, whatever the server's clock says.
      const ends = await deviceTimes(amaka.page, [invitedAt + 30 * 60_000, Date.now() + 30 * 60_000]);
      assert.ok(ends.some((end) => waitLine === `Waiting for your friend · the link works until ${end}`), `"${waitLine}" names ${ends.join(' or ')}`);
    });

    // Bayo opens the duel from Home's tool and joins with the code.
    await bayo.page.locator('[data-tab="Home"]').getByRole('button', { name: /^Quiz duel: / }).click();
    await bayo.page.getByLabel('Invite code', { exact: true }).fill(code.toLowerCase());
    await bayo.page.getByRole('button', { name: 'Join', exact: true }).click();
    for (const [player, opponent] of [
      [amaka, bayo],
      [bayo, amaka],
    ]) {
      await player.page.getByRole('heading', { name: 'Mathematics duel' }).waitFor();
      await player.page.getByText(`You vs ${opponent.name}`, { exact: true }).waitFor();
    }

    // Both are right six times out of seven; Amaka always answers at once, Bayo four seconds after
    // her answer is in (points go by the time taken, so his must come later however slow the machine).
    const [duel] = await query(`SELECT questions FROM duels WHERE id = ${String(Number(duelId))}`);
    const ids = JSON.parse(duel.questions);
    const key = await answerKey(ids);
    const amakaMisses = 1;
    const bayoMisses = 4;
    const totals = { amaka: 0, bayo: 0 };
    for (let round = 0; round < ROUNDS; round += 1) {
      const { right, wrong } = key.get(ids[round]);
      const amakaPick = round === amakaMisses ? wrong : right;
      const bayoPick = round === bayoMisses ? wrong : right;
      // Between the rounds each screen shows both picks of the round just played: watched for
      // from the question on, as those three seconds may pass before the slower answer is checked.
      let picks = null;
      const watchPicks = () => {
        picks = Promise.all(
          [
            amaka.page.getByText(`You picked ${amakaPick} ✗`, { exact: true }),
            amaka.page.getByText(`${bayo.name} picked ${bayoPick} ✓`, { exact: true }),
            bayo.page.getByText(`You picked ${bayoPick} ✓`, { exact: true }),
            bayo.page.getByText(`${amaka.name} picked ${amakaPick} ✗`, { exact: true }),
          ].map((line) => line.waitFor()),
        );
        // Awaited below; a failure of the round itself is the one to report.
        picks.catch(() => undefined);
      };
      const amakas = playRound(amaka, round, amakaPick, right, { onQuestion: round === amakaMisses ? watchPicks : undefined });
      const bayos = playRound(bayo, round, bayoPick, right, {
        before: async () => {
          await amakas.answered;
          await bayo.page.waitForTimeout(4_000);
        },
      });
      const [mine, theirs] = await Promise.all([amakas.result, bayos.result]);
      await picks;
      assert.deepEqual(mine.options, theirs.options, `round ${String(round + 1)}: the same question on both screens`);
      if (mine.points > 0 && theirs.points > 0) assert.ok(mine.points > theirs.points, `round ${String(round + 1)}: the quicker right answer earns more (${String(mine.points)} against ${String(theirs.points)})`);
      totals.amaka += mine.points;
      totals.bayo += theirs.points;
      if (round === 2) await Promise.all([screenshot(amaka.page, 'duel-round-amaka'), screenshot(bayo.page, 'duel-round-bayo')]);
      if (round === amakaMisses) {
        // The score bar has both players' points so far.
        await amaka.page.getByLabel(`You: ${String(totals.amaka)} points`, { exact: true }).waitFor();
        await amaka.page.getByLabel(`${bayo.name}: ${String(totals.bayo)} points`, { exact: true }).waitFor();
        await bayo.page.getByLabel(`${amaka.name}: ${String(totals.amaka)} points`, { exact: true }).waitFor();
      }
    }

    // The result: the same two scores on both screens, each the sum of its rounds, and Amaka ahead.
    await amaka.page.getByRole('heading', { name: 'You won!' }).waitFor();
    await bayo.page.getByRole('heading', { name: `${amaka.name} won this one` }).waitFor();
    await amaka.page.getByText(`${String(ROUNDS - 1)} of ${String(ROUNDS)} right, and quicker when it counted.`, { exact: true }).waitFor();
    const onAmakas = await resultScores(amaka.page, bayo.name);
    const onBayos = await resultScores(bayo.page, amaka.name);
    await Promise.all([screenshot(amaka.page, 'duel-won'), screenshot(bayo.page, 'duel-lost')]);
    assert.deepEqual(onAmakas, { me: { score: totals.amaka, correct: ROUNDS - 1 }, opponent: { score: totals.bayo, correct: ROUNDS - 1 } });
    assert.deepEqual(onBayos, { me: onAmakas.opponent, opponent: onAmakas.me });
    assert.ok(totals.amaka > totals.bayo);
    const held = await accountGet(stack.backend, amaka, `/duels/${String(duelId)}`);
    assert.equal(held.status, 'finished');
    assert.deepEqual(held.result, { outcome: 'won', leftBy: null });
    assert.deepEqual([held.me.score, held.opponent.score], [totals.amaka, totals.bayo]);
    assert.deepEqual((await accountGet(stack.backend, bayo, '/games/stats')).games.duel, { played: 1, wins: 0 });

    // Both close the result; Bayo is back on Home, free to be asked.
    await bayo.page.getByRole('button', { name: 'Done', exact: true }).click();
    await amaka.page.getByRole('button', { name: 'Done', exact: true }).click();
    await bayo.page.locator('[data-tab="Home"]').getByRole('button', { name: /^Quiz duel: / }).waitFor();

    // Amaka picks Physics in the games menu and takes its duel card, which carries the subject over.
    await sideLink(amaka.page, 'Games').click();
    await amaka.page.getByRole('radiogroup', { name: 'Subject' }).getByRole('radio', { name: 'Physics' }).click();
    await amaka.page.getByRole('button', { name: 'Quiz duel: play another student live' }).click();
    const find = amaka.page.getByRole('button', { name: 'Find an opponent in Physics' });
    await find.waitFor();

    // No one else free is online: the challenge's student has been gone longer than a beat counts (20 s).
    const closedAt = await challengeDone;
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, closedAt + 21_000 - Date.now())));
    await find.click();
    await amaka.page.getByRole('heading', { name: `Asking ${bayo.name}` }).waitFor();
    await screenshot(amaka.page, 'asking');
    const card = bayo.page.getByRole('dialog', { name: `${amaka.name} wants a Physics duel` });
    await card.waitFor();
    await screenshot(bayo.page, 'invite-card');
    await card.getByRole('button', { name: 'Accept', exact: true }).click();
    await card.waitFor({ state: 'detached' });
    for (const [player, opponent] of [
      [amaka, bayo],
      [bayo, amaka],
    ]) {
      await player.page.getByRole('heading', { name: 'Physics duel' }).waitFor();
      await player.page.getByText(`You vs ${opponent.name}`, { exact: true }).waitFor();
    }

    // Amaka leaves once the first question is up, and says yes to the warning.
    await tile(amaka.page, 'A').waitFor();
    await amaka.page.getByRole('button', { name: 'Go back' }).click();
    await amaka.page.getByRole('alertdialog').waitFor();
    await screenshot(amaka.page, 'leave-question');
    assert.deepEqual(await answerDialog(amaka.page, 'Leave'), { title: 'Leave the duel?', message: 'It counts as a loss.', buttons: ['Keep playing', 'Leave'] });
    await amaka.page.getByRole('heading', { name: 'Revision games' }).waitFor();
    await bayo.page.getByRole('heading', { name: 'You won!' }).waitFor();
    await bayo.page.getByText(`${amaka.name} left, so the win is yours.`, { exact: true }).waitFor();
    await screenshot(bayo.page, 'opponent-left');
    assert.deepEqual((await accountGet(stack.backend, amaka, '/games/stats')).games.duel, { played: 2, wins: 1 });
    assert.deepEqual((await accountGet(stack.backend, bayo, '/games/stats')).games.duel, { played: 2, wins: 1 });
    await bayo.page.getByRole('button', { name: 'Done', exact: true }).click();
    await amaka.page.getByRole('button', { name: 'Go back' }).click();

    // The leaderboard: each finds their own row, five points for their one duel won and no quizzes.
    await Promise.all(
      [amaka, bayo].map(async (player) => {
        const { page } = player;
        await sideLink(page, 'Leaderboard').click();
        const own = page.locator('li[aria-current="true"]');
        await own.waitFor();
        const board = await accountGet(stack.backend, player, '/leaderboard?period=week&sort=points');
        assert.equal(board.currentUser.points, 5);
        assert.equal(board.currentUser.duelWins, 1);
        assert.equal(await own.count(), 1);
        assert.equal(await own.getByText(`${player.name}  (You)`, { exact: true }).count(), 1);
        await own.getByText('0 quizzes · 1 duel won', { exact: true }).waitFor();
        await own.getByLabel(`Rank ${String(board.currentUser.rank)}`, { exact: true }).waitFor();
        assert.match(await own.innerText(), /\s5\s+points$/);
        const standing = page.getByRole('region', { name: 'Your standing' });
        await standing.getByText(`You're #${String(board.currentUser.rank)} of ${String(board.rankedStudents)} this week`, { exact: true }).waitFor();
        await standing.getByText('5 points · 0 right answers · 1 duel won', { exact: true }).waitFor();
        await screenshot(page, `leaderboard-${player.name.split(' ')[0].toLowerCase()}`);
      }),
    );
    await t.test('the own row on the leaderboard is legible', async () => {
      assert.deepEqual(await faintTexts(amaka.page.locator('li[aria-current="true"]')), []);
    });

    // A new invite from Amaka; Bayo joins it and closes his window as the duel begins.
    await Promise.all([amaka, bayo].map(({ page }) => page.getByRole('button', { name: 'Go back' }).click()));
    await sideLink(amaka.page, 'Quiz duel').click();
    await amaka.page.getByRole('radiogroup', { name: 'Subject' }).getByRole('radio', { name: 'Mathematics' }).click();
    const reinvited = amaka.page.waitForResponse((response) => response.url().endsWith('/api/duels/invite') && response.request().method() === 'POST');
    await amaka.page.getByRole('button', { name: 'Invite a friend with a link' }).click();
    const walkedOutId = Number((await (await reinvited).json()).id);
    const newCode = await amaka.page.getByLabel(/^Invite code [A-Z0-9]( [A-Z0-9]){5}$/).textContent();
    await sideLink(bayo.page, 'Quiz duel').click();
    await bayo.page.getByLabel('Invite code', { exact: true }).fill(newCode);
    await bayo.page.getByRole('button', { name: 'Join', exact: true }).click();
    for (const [player, opponent] of [
      [amaka, bayo],
      [bayo, amaka],
    ]) {
      await player.page.getByText(`You vs ${opponent.name}`, { exact: true }).waitFor();
    }
    // As a real window closes: beforeunload first, then pagehide as the page goes.
    const windowClosed = new Promise((resolve) => bayo.page.once('close', resolve));
    await bayo.page.close({ runBeforeUnload: true });
    await windowClosed;
    await amaka.page.getByRole('heading', { name: 'You won!' }).waitFor();
    await amaka.page.getByText(`${bayo.name} left, so the win is yours.`, { exact: true }).waitFor();
    // Ended by Bayo's own leave, not by his staying away: the backend heard from him at the end or
    // after it (a poll on its way as the window closed may land later). Read before a request of
    // his below marks him seen again.
    const [ended] = await query(`SELECT status, left_by = guest_id AS byBayo, ended_at, guest_seen_at FROM duels WHERE id = ${String(walkedOutId)}`);
    assert.deepEqual([ended.status, ended.byBayo], ['finished', 1]);
    assert.ok(ended.ended_at <= ended.guest_seen_at, `ended at ${String(ended.ended_at)}, Bayo last seen at ${String(ended.guest_seen_at)}`);
    assert.deepEqual((await accountGet(stack.backend, amaka, `/duels/${String(walkedOutId)}`)).result, { outcome: 'won', leftBy: 'opponent' });
    assert.deepEqual((await accountGet(stack.backend, bayo, `/duels/${String(walkedOutId)}`)).result, { outcome: 'lost', leftBy: 'me' });
    await screenshot(amaka.page, 'opponent-closed-window');
    await Promise.all([amaka.page.context().close(), bayo.page.context().close()]);
  });

  test('a weekly challenge sitting keeps its clock while the student is away, then ranks them', async (t) => {
    let page;
    try {
      const chidi = await student('Chidi Okeke');
      ({ page } = chidi);
      await sideLink(page, 'Weekly challenge').click();
      const current = await accountGet(stack.backend, chidi, '/challenges/current');
      const { challenge } = current;
      assert.equal(challenge.status, 'live');
      const card = page.getByRole('region', { name: challenge.title });
      await card.waitFor();
      // The time left is counted on the server's clock, which is a day or more from the page's.
      const daysLeft = Math.floor((Date.parse(challenge.endsAt) - Date.parse(current.serverNow)) / DAY);
      await card.getByText(`LIVE · ${String(daysLeft)} DAYS LEFT`, { exact: true }).waitFor();
      await card.getByText('20 questions', { exact: true }).waitFor();
      await screenshot(page, 'challenge');

      const started = page.waitForResponse((response) => response.url().endsWith(`/api/challenges/${challenge.id}/start`));
      const startedAt = Date.now();
      await card.getByRole('button', { name: 'Start the challenge' }).click();
      const { quiz } = await (await started).json();
      const paper = quiz.groupedQuestions.flatMap((group) => group.questions);
      const key = await answerKey(paper.map((question) => question.id));
      await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
      const secondsLeft = async () => {
        const [, minutes, seconds] = /^(\d+):(\d\d) left$/.exec(await page.getByRole('timer').getAttribute('aria-label')) ?? [];
        return Number(minutes) * 60 + Number(seconds);
      };
      /** The seconds shown, and the test's clock just before and just after reading them. */
      const readClock = async () => {
        const before = Date.now();
        const left = await secondsLeft();
        return { left, before, after: Date.now() };
      };
      const first = await readClock();
      const sinceStart = Math.ceil((first.after - startedAt) / 1000);
      assert.ok(first.left >= 25 * 60 - Math.max(5, sinceStart + 1), `a new sitting has its 25 minutes: ${String(first.left)} s left ${String(sinceStart)} s after the start`);

      /** Answers the question shown (by its place on the paper) rightly or not, and moves on. */
      const answerAt = async (at, rightly) => {
        const question = paper[at];
        await page.getByText(`QUESTION ${String(at + 1)} OF 10`, { exact: true }).waitFor();
        await page.getByRole('radio', { name: `Option A: ${question.options[0].text}`, exact: true }).waitFor();
        const { right, wrong } = key.get(question.id);
        await page.keyboard.press((rightly ? right : wrong).toLowerCase());
        await page.keyboard.press('n');
      };
      await answerAt(0, true);
      await answerAt(1, false);
      await answerAt(2, true);
      await page.getByRole('tab', { name: /^\S+ 3\/10$/ }).waitFor();
      const leaving = await readClock();
      const leftBefore = leaving.left;
      const leftAt = leaving.after;

      // Away: the page is reloaded, the student waits on Home, then comes back to the challenge.
      // Eight seconds away, for the clock to show that it ran on meanwhile.
      await page.reload();
      await page.locator('[data-tab="Home"]').getByText('WEEKLY CHALLENGE IN PROGRESS', { exact: true }).waitFor();
      await page.waitForTimeout(Math.max(0, leftAt + 8_000 - Date.now()));
      await sideLink(page, 'Weekly challenge').click();
      await card.getByText('You have started. The clock kept running while you were away, so carry on now.', { exact: true }).waitFor();
      await card.getByRole('button', { name: 'Carry on' }).click();
      await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
      const back = await readClock();
      const leftAfter = back.left;
      // Between the two readings at least this long passed, and at most that (give or take a tick).
      const away = (back.before - leaving.after) / 1000;
      const awayAtMost = (back.after - leaving.before) / 1000;
      assert.ok(leftBefore - leftAfter >= Math.floor(away) - 1, `${String(leftBefore)} s left before, ${String(leftAfter)} s after ${away.toFixed(1)} s away`);
      assert.ok(leftBefore - leftAfter <= Math.ceil(awayAtMost) + 1, `no more than the time away is gone: ${String(leftBefore)} s, then ${String(leftAfter)} s, at most ${awayAtMost.toFixed(1)} s away`);
      await page.getByRole('tab', { name: /^\S+ 3\/10$/ }).waitFor();
      await answerAt(3, true);
      await answerAt(4, true);

      // Submitted with four right: the result, then the card and the standings with Chidi's row.
      await page.keyboard.press('s');
      await page.getByRole('alert').getByRole('button', { name: 'Submit now' }).click();
      await page.getByText('4 of 20 questions right.', { exact: true }).waitFor();
      await page.getByRole('button', { name: 'Back to Home' }).click();
      await sideLink(page, 'Weekly challenge').click();
      const standings = await accountGet(stack.backend, chidi, `/challenges/${challenge.id}/standings`);
      assert.equal(standings.currentUser.score, 4);
      assert.equal(standings.currentUser.total, 20);
      assert.ok(standings.currentUser.timeSeconds >= Math.floor(away), `the time taken, ${String(standings.currentUser.timeSeconds)} s, counts ${away.toFixed(1)} s away`);
      await card.getByText(`4 of 20 · 1st of ${String(standings.finished)}`, { exact: true }).waitFor();
      const own = page.getByRole('region', { name: 'Standings' }).locator('li[aria-current="true"]');
      await own.getByText(`${chidi.name} (you)`, { exact: true }).waitFor();
      await own.getByText('4/20', { exact: true }).waitFor();
      await screenshot(page, 'challenge-standings');
      await t.test('the own row in the standings is legible', async () => {
        assert.deepEqual(await faintTexts(own), []);
      });
    } finally {
      try {
        await page?.context().close();
      } finally {
        challengeClosed(Date.now());
      }
    }
  });
});
