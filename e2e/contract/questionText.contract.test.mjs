// Every text of the seeded bank that the app shows through QuestionText (the subjects' questions,
// options and explanations as the offline packs give them, the flashcards, Brain Ladder), drawn
// by the front end's own renderer: each formula is typeset, none falls back to its source.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PASSWORD, startBackend } from './support.mjs';

let backend;
let texts;
let renderer;

async function call(route, { body, token } = {}) {
  const response = await fetch(`${backend.url}${route}`, {
    method: body ? 'POST' : 'GET',
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    ...(body ? { body: JSON.stringify(body) } : {}),
  });
  const data = await response.json();
  if (!response.ok) throw new Error(`${route} answered ${response.status}: ${data.message}`);
  return data;
}

/** Every text the bank's screens hand to QuestionText. */
async function bankTexts() {
  const email = `walker.${Date.now()}@example.ng`;
  await call('/auth/register', { body: { name: 'Bank Walker', email, password: PASSWORD } });
  const { accessToken: token } = await call('/auth/verify', { body: { email, otp: await backend.codeFor(email) } });
  const found = [];
  const { packs } = await call('/questions/offline-packs', { token });
  for (const { subjectId } of packs) {
    const pack = await call(`/questions/offline-pack/${String(subjectId)}`, { token });
    for (const question of pack.questions) found.push(question.question, question.explanation, ...question.options.map((option) => option.text));
  }
  for (const card of await call('/flashcards/app')) found.push(card.question, card.answer);
  for (const question of (await call('/games/millionaire', { token })).questions) found.push(question.question, ...question.options.map(String));
  return found.filter((text) => typeof text === 'string' && text !== '');
}

beforeAll(async () => {
  backend = await startBackend('question-text-contract');
  renderer = await import('../../frontend/shell/widgets/questionText.ts');
  texts = await bankTexts();
});

afterAll(async () => {
  await backend?.stop();
});

// Maths delimiters left in the text once the typeset formulas are taken out: a formula shown as its source.
const SOURCE_LEFT = /\$\$|\\\(|\\\[|\$[^$\s][^$\n]*\$|\\[a-zA-Z]+/;

describe('the seeded bank through QuestionText', () => {
  it('typesets every formula, leaving none as its source', () => {
    let formulas = 0;
    const failures = [];
    for (const text of texts) {
      if (!renderer.isRichText(text)) continue;
      const box = globalThis.document.createElement('div');
      box.innerHTML = renderer.toSafeHtml(text);
      const typeset = box.querySelectorAll('.katex');
      formulas += typeset.length;
      const refused = box.querySelectorAll('.katex-error').length;
      for (const element of box.querySelectorAll('.katex-display, .katex')) element.remove();
      if (refused > 0 || SOURCE_LEFT.test(box.textContent ?? '')) failures.push(text);
    }
    expect(failures).toEqual([]);
    // The walk must reach the sciences' maths for the check to mean something.
    expect(formulas).toBeGreaterThan(1000);
  });
});
