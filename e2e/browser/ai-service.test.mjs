// The study bot with a chat service behind the stand-in, in Chromium: the consent names that
// service, and a maths answer is typeset in the chat's bubble and in the reader's page panel, at
// the desktop window's default and smallest sizes, in both themes.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createAccount, signInThroughLogin } from './accountSteps.mjs';
import { answerDialog } from './dialogSteps.mjs';
import { ARTIFACTS, animationsSettled, startStack } from './harness.mjs';
import { openMathematicsFiles, viewer } from './librarySteps.mjs';

const MODEL = 'tutor-1';
const ANSWER = 'By the power rule, $\\frac{d}{dx}(ax^n) = nax^{n-1}$.\n\nSo $$\\frac{d}{dx}\\left(3x^2 + 5x - 7\\right) = 6x + 5$$ for every $x$.';

let stack;
let service;
const asked = [];

/** Where the first formula of a bot bubble sits against the words before it. */
function firstLine(answer) {
  return answer.evaluate((bubble) => {
    const words = bubble.querySelector('[style*="pre-line"]').firstChild;
    const range = globalThis.document.createRange();
    range.selectNodeContents(words);
    const text = range.getBoundingClientRect();
    const formula = bubble.querySelector('math').getBoundingClientRect();
    return { text: [text.top, text.bottom], formula: [formula.top, formula.bottom] };
  });
}
const sameLine = ({ text, formula }) => formula[0] < text[1] && formula[1] > text[0];

/** A chat-completions service of the common form that answers every question with ANSWER. */
function startChatService() {
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => {
      body += chunk;
    });
    request.on('end', () => {
      asked.push({ path: request.url, body: JSON.parse(body) });
      response.writeHead(200, { 'content-type': 'application/json' });
      response.end(JSON.stringify({ choices: [{ index: 0, message: { role: 'assistant', content: ANSWER } }] }));
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ host: `127.0.0.1:${String(server.address().port)}`, stop: () => new Promise((done) => server.close(done)) });
    });
  });
}

before(async () => {
  service = await startChatService();
  stack = await startStack({ backendArgs: ['--chat-url', `http://${service.host}`, '--chat-model', MODEL] });
});

after(async () => {
  await stack?.stop();
  await service?.stop();
});

describe('study bot with a chat service', () => {
  for (const [width, height] of [[1280, 820], [1024, 640]]) {
    for (const colorScheme of ['light', 'dark']) {
      test(`names the service in the consent and typesets its maths (${width}×${height}, ${colorScheme})`, async () => {
        const page = await stack.page({ width, height, colorScheme });
        await signInThroughLogin(page, { ...(await createAccount(stack.backend)), url: stack.site.url });
        await page.locator('[data-tab="Home"] [data-tool="vale"]').click();
        await page.getByRole('heading', { name: "Hi, I'm Vale", exact: true }).waitFor();
        const question = `Differentiate 3x^2 + 5x - 7 (${width} ${colorScheme})`;
        await page.getByRole('textbox', { name: 'Message to Vale' }).fill(question);
        await page.getByRole('button', { name: 'Send', exact: true }).click();

        const dialog = page.getByRole('alertdialog');
        await dialog.waitFor();
        await animationsSettled(page);
        const box = await dialog.boundingBox();
        assert.ok(box && box.y >= 0 && box.y + box.height <= height && box.x >= 0 && box.x + box.width <= width, `the consent fits the window: ${JSON.stringify(box)}`);
        await page.screenshot({ path: path.join(ARTIFACTS, `ai-service-consent-${width}-${colorScheme}.png`) });
        const consent = await answerDialog(page, 'Allow');
        assert.equal(consent.title, `Vale uses the AI service at ${service.host}`);
        assert.ok(consent.message.includes(`to the AI service at ${service.host} (model ${MODEL}).`), consent.message);

        const answer = page.locator('[data-from="vale"]').first();
        await answer.locator('math').first().waitFor();
        assert.equal(await answer.locator('math').count(), 3);
        assert.equal(await answer.locator('math[display="block"]').count(), 1);
        const shown = await answer.innerText();
        assert.ok(!shown.includes('$') && !shown.includes('\\frac'), `no TeX source shows: ${shown}`);
        assert.ok(shown.startsWith('By the power rule,'), shown);
        // A short line keeps its formula beside its words rather than wrapping early.
        const line = await firstLine(answer);
        assert.ok(sameLine(line), `the first formula is on the first line: ${JSON.stringify(line)}`);
        // The bubble keeps to the conversation's width; a wide formula would scroll inside it.
        const [bubble, log] = await Promise.all([answer.boundingBox(), page.getByRole('log').boundingBox()]);
        assert.ok(bubble.x >= log.x && bubble.x + bubble.width <= log.x + log.width, `the answer stays in the conversation: ${JSON.stringify({ bubble, log })}`);
        assert.equal(asked.at(-1)?.body.messages.at(-1)?.content, question);
        assert.equal(asked.at(-1)?.path, '/v1/chat/completions');

        await animationsSettled(page);
        await page.screenshot({ path: path.join(ARTIFACTS, `ai-service-chat-${width}-${colorScheme}.png`) });
        await page.context().close();
      });
    }
  }

  test('the page panel typesets a maths answer beside the page', async () => {
    const page = await stack.page({ width: 1280, height: 820 });
    await signInThroughLogin(page, { ...(await createAccount(stack.backend)), url: stack.site.url });
    const { material } = await openMathematicsFiles(page);
    await material.click();
    await viewer(page);
    // A question about a page with text is answered from that text; here it gets the answer a
    // chat service would give, maths and all.
    await page.route('**/vale/message', async (route) => {
      const response = await route.fetch();
      await route.fulfill({ response, json: { reply: ANSWER } });
    });
    const panel = page.getByRole('complementary', { name: 'Ask Vale about this page' });
    let asked = 0;
    for (const [width, height] of [[1280, 820], [1024, 640]]) {
      for (const colorScheme of ['light', 'dark']) {
        await page.setViewportSize({ width, height });
        await page.emulateMedia({ colorScheme });
        await panel.getByRole('textbox', { name: 'Your question for Vale' }).fill(`What is the derivative? (${width} ${colorScheme})`);
        await panel.getByRole('textbox', { name: 'Your question for Vale' }).press('Enter');
        if (asked === 0) await answerDialog(page, 'Allow');
        asked += 1;
        const answer = panel.locator('[data-from="vale"]').nth(asked - 1);
        await answer.locator('math').first().waitFor();
        assert.equal(await answer.locator('math').count(), 3);
        const shown = await answer.innerText();
        assert.ok(!shown.includes('$') && !shown.includes('\\frac'), `no TeX source shows: ${shown}`);
        const line = await firstLine(answer);
        assert.ok(sameLine(line), `the first formula is on the first line: ${JSON.stringify(line)}`);
        const [bubble, box] = await Promise.all([answer.boundingBox(), panel.boundingBox()]);
        assert.ok(bubble.x >= box.x && bubble.x + bubble.width <= box.x + box.width, `the answer stays in the panel: ${JSON.stringify({ bubble, box })}`);
        await answer.scrollIntoViewIfNeeded();
        await animationsSettled(page);
        await page.screenshot({ path: path.join(ARTIFACTS, `ai-service-panel-${width}-${colorScheme}.png`) });
      }
    }
    await page.context().close();
  });
});
