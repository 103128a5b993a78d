// The study library as a student uses it, in Chromium against the stand-in: the Study tab, a
// category and a PDF read to page 3, reopened there from the reader and from Home's resume card,
// a question about the open page answered from that page's text, and a literature section; a PDF
// that does not load, which says so and opens on a retry.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin, waitUntil } from './accountSteps.mjs';
import { ARTIFACTS, getStoredItem, ownedKey, startStack } from './harness.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { openMathematicsFiles, viewer } from './librarySteps.mjs';

let stack;

before(async () => {
  stack = await startStack();
});

after(async () => {
  await stack?.stop();
});

const SIDE_NAV = 'nav[aria-label="Main"]';
const back = (page) => page.getByRole('button', { name: /^(Back|Go back)$/ }).first().click();

describe('study library', () => {
  test('a student reads a PDF to page 3, comes back to it from the reader and from Home, asks about the page, and reads a literature section', async () => {
    const account = await createAccount(stack.backend, { name: 'Ifeoma Reader' });
    const page = await stack.page({ width: 1280, height: 860 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });

    // The Study tab lists the categories; a category lists its files.
    const { material, title } = await openMathematicsFiles(page);
    await material.click();

    // The reader opens at page 1; reading on to page 3 is remembered.
    const pages = page.getByText(/^Page \d+ of \d+$/).first();
    await pages.waitFor();
    assert.match(await pages.textContent(), /^Page 1 of \d+$/);
    let frame = await viewer(page);
    await frame.evaluate(() => { globalThis.document.getElementById('p3').scrollIntoView(); });
    await page.getByText(/^Page 3 of \d+$/).first().waitFor();
    await page.screenshot({ path: path.join(ARTIFACTS, 'library-reader.png') });
    await waitUntil(async () => {
      const points = Object.values(JSON.parse((await getStoredItem(page, await ownedKey(page, 'resume.media'))) ?? '{}'));
      return points.some((point) => point.kind === 'pdf' && point.position === 3);
    }, 'page 3 to be kept');

    // A smaller window lays the pages out again to fit it, still at page 3.
    await page.setViewportSize({ width: 1024, height: 640 });
    await waitUntil(
      () => frame.evaluate(() => [...globalThis.document.querySelectorAll('.slot')].every((slot) => slot.getBoundingClientRect().right <= globalThis.innerWidth && slot.getBoundingClientRect().left >= 0)),
      'the pages to fit the narrower reader',
    );
    assert.match(await pages.textContent(), /^Page 3 of \d+$/);
    await page.setViewportSize({ width: 1280, height: 860 });
    await back(page);

    // Reopened from the list, it opens at page 3 and says so.
    await material.click();
    await page.getByText(/Opened at page 3, where you stopped/).waitFor();
    await back(page);
    await back(page);

    // Home's resume card offers the document at its page.
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Home', exact: true }).click();
    const home = page.locator('[data-tab="Home"]');
    await home.getByText('PICK UP WHERE YOU LEFT OFF').waitFor();
    const resumeRow = home.getByRole('button', { name: new RegExp(`^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}, Page 3 of \\d+$`) });
    await resumeRow.click();
    await page.getByText(/Opened at page 3, where you stopped/).waitFor();

    // Asked about the open page, the study helper answers from that page's text.
    await viewer(page);
    const asked = page.waitForRequest((request) => request.method() === 'POST' && request.url().endsWith('/vale/message'));
    await page.getByRole('button', { name: 'Explain this page simply' }).click();
    await answerDialog(page, 'Allow');
    const { reading } = (await asked).postDataJSON();
    assert.equal(reading.page, 3);
    assert.ok(reading.text.length > 100, reading.text);
    const reply = page.getByText(/local study helper/i).first();
    await reply.waitFor();
    const answer = await reply.innerText();
    // The summary is the page's own sentences, one to a line.
    const quoted = answer.split('\n').filter((line) => line.startsWith('• ')).map((line) => line.slice(2).trim());
    assert.ok(quoted.length > 0 && quoted.every((sentence) => reading.text.includes(sentence)), `${answer}\n---\n${reading.text}`);
    await page.screenshot({ path: path.join(ARTIFACTS, 'library-ask.png') });
    await back(page);

    // A literature text read section by section.
    await page.locator(SIDE_NAV).getByRole('link', { name: 'Literature text', exact: true }).click();
    await page.getByPlaceholder('Search books, authors...').waitFor();
    await page.getByRole('button', { name: /^.+by .+/ }).first().click();
    await page.getByText('Table of Contents').waitFor();
    const section = page.getByRole('button', { name: /chapter/i }).first();
    const sectionTitle = (await section.innerText()).trim();
    await section.click();
    await page.getByRole('heading', { name: sectionTitle }).waitFor();
    // The section's own text, read as plain text.
    const body = page.locator('p').filter({ hasText: /\S[\s\S]{120,}/ }).last();
    await body.waitFor();
    assert.notEqual(await body.textContent(), 'Content not available.');
    await page.screenshot({ path: path.join(ARTIFACTS, 'library-literature.png') });
    await page.context().close();
  });

  test('a PDF that does not load says what happened, and opens when the student tries again', async () => {
    const account = await createAccount(stack.backend, { name: 'Tunde Retry' });
    const page = await stack.page({ width: 1280, height: 820 });
    await signInThroughLogin(page, { email: account.email, password: account.password, url: stack.site.url });
    // The library's files answer 404 until the route goes.
    const missing = /\/media\/[^/?#]+\.pdf(\?.*)?$/;
    const notFound = (route) => route.fulfill({ status: 404, headers: { 'Access-Control-Allow-Origin': '*' }, contentType: 'application/json', body: '{"message":"File not found"}' });
    await page.route(missing, notFound);
    const { material } = await openMathematicsFiles(page);
    await material.click();

    const failure = page.getByRole('alert').filter({ hasText: 'This document did not open' });
    await failure.waitFor();
    assert.match(await failure.innerText(), /Check your connection and try again, or open it in your browser\./);
    await failure.getByRole('button', { name: 'Not showing? Open it in your browser' }).waitFor();
    assert.equal(await page.getByText(/^Page \d+ of \d+$/).count(), 0);
    await page.screenshot({ path: path.join(ARTIFACTS, 'library-reader-failed.png') });

    await page.unroute(missing, notFound);
    await failure.getByRole('button', { name: 'Try again' }).click();
    await page.getByText(/^Page 1 of \d+$/).first().waitFor();
    await viewer(page);
    assert.equal(await page.getByRole('alert').filter({ hasText: 'This document did not open' }).count(), 0);
    await page.context().close();
  });
});
