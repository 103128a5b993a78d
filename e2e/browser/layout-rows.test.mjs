// Rows that scroll sideways (subject chips, tabs, number strips) are drawn at their full height in
// the desktop window's default and smallest sizes. A box that scrolls has no minimum height of
// its own in a flex column, so a column short of room can squeeze such a row into a strip that a
// click by role still finds (it lands in the middle) but a student can neither read nor aim at:
// the drawn heights are what is checked.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin } from './accountSteps.mjs';
import { startStack } from './harness.mjs';
import { assertRowsWhole, SIDE_NAV, sideLink } from './layoutSteps.mjs';
import { answer, startMathematics } from './quizSteps.mjs';

const SIZES = [
  { width: 1280, height: 820 },
  { width: 1024, height: 640 },
];

let stack;
let account;

before(async () => {
  stack = await startStack();
  account = await createAccount(stack.backend, { name: 'Rowan Rows' });
});

after(async () => {
  await stack?.stop();
});

// Each screen: how to reach it (from the one before, or through the side navigation), and the
// rows it must hold, so that a row drawn with no height at all still counts.
const SCREEN_SETS = [
  {
    name: 'games: the menu, the country set-up and the duel lobby',
    screens: [
      {
        name: 'the games menu',
        rows: ['"Subject"'],
        async open(page) {
          await sideLink(page, 'Games');
          await page.getByRole('radiogroup', { name: 'Subject' }).getByRole('radio').first().waitFor();
        },
      },
      {
        name: 'the country set-up',
        async open(page) {
          await page.getByRole('button', { name: /^Guess the Country\. / }).click();
          await page.getByRole('button', { name: 'Play', exact: true }).waitFor();
        },
      },
      {
        name: 'the duel lobby',
        async open(page) {
          await page.getByRole('button', { name: 'Back to games' }).click();
          await page.getByRole('button', { name: 'Quiz duel: play another student live' }).click();
          await page.getByRole('button', { name: /^Find an opponent in / }).waitFor();
        },
      },
    ],
  },
  {
    name: 'study: Home, the test set-up, video lessons and flashcards',
    screens: [
      {
        name: 'Home',
        async open(page) {
          await sideLink(page, 'Home');
          await page.locator('[data-tab="Home"]').getByRole('heading', { name: 'Study tools' }).waitFor();
        },
      },
      {
        name: 'the test set-up',
        async open(page) {
          await sideLink(page, 'Practice');
          await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
          await page.getByRole('checkbox', { name: 'Mathematics', exact: true }).click();
          await page.getByRole('article', { name: /^Mathematics: / }).waitFor();
        },
      },
      {
        name: 'the video lessons',
        async open(page) {
          await sideLink(page, 'Video lessons');
          await page.locator('[data-tab="Videos"]').getByRole('button', { name: /^Mathematics\. / }).click();
          await page.getByRole('heading', { name: 'Mathematics' }).waitFor();
        },
      },
      {
        name: 'the flashcards',
        async open(page) {
          await sideLink(page, 'Flashcards');
          await page.getByRole('button', { name: /^Show the (answer|question)$/ }).waitFor();
        },
      },
    ],
  },
  {
    name: 'profile: study groups',
    screens: [
      {
        name: 'the study groups',
        rows: ['the row starting "All'],
        async open(page) {
          await sideLink(page, 'Home');
          await page.locator(SIDE_NAV).getByRole('link', { name: /Settings$/ }).click();
          await page.locator('[data-tab="Profile"]').getByRole('button', { name: /^Study groups/ }).first().click();
          await page.getByRole('heading', { name: 'Study groups' }).waitFor();
          await page.getByRole('button', { name: 'All', exact: true }).waitFor();
        },
      },
    ],
  },
  {
    name: 'quiz: the mock exam and its answer review',
    screens: [
      {
        name: 'the mock exam',
        rows: ['"Subjects"'],
        async open(page) {
          await sideLink(page, 'Home');
          await startMathematics(page, 'exam');
          await answer(page, 2, 'exam');
        },
      },
      {
        name: 'the answer review',
        rows: ['"Answers to show"'],
        async open(page) {
          await page.getByRole('button', { name: /^Submit/ }).click();
          await page.getByRole('alert').getByRole('button', { name: /Submit now/ }).click();
          await page.getByRole('button', { name: 'Review my answers' }).click();
          await page.getByRole('heading', { name: 'Review answers' }).waitFor();
        },
      },
    ],
  },
];

// One session per account: each size signs in afresh once the one before has closed its page.
for (const size of SIZES) {
  describe(`rows that scroll sideways at ${String(size.width)}×${String(size.height)}`, () => {
    let page;

    before(async () => {
      page = await stack.page(size);
      await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    });

    after(async () => {
      await page?.context().close();
    });

    for (const set of SCREEN_SETS) {
      test(`keep their height in ${set.name}`, async () => {
        for (const screen of set.screens) {
          await screen.open(page);
          const names = await assertRowsWhole(page, screen.name);
          for (const wanted of screen.rows ?? []) {
            assert.ok(names.some((name) => name.startsWith(wanted)), `${screen.name} shows the row ${wanted} (found ${names.join(', ') || 'none'})`);
          }
        }
      });
    }
  });
}
