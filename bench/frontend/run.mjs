// Front-end benchmark, run on demand: node bench/frontend/run.mjs
// Reports the initial script chunk's size (plain and brotli), the whole bundle's, and how long
// QuestionText takes to draw a 180-question maths paper in headless Chromium.
import { readdir, readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import { BUILD_DIR, buildFrontend, buildQuestionTextFixture, FULL_CHROMIUM, launchBrowser, ROOT, serveStatic } from '../../e2e/browser/harness.mjs';
import { failLoudly, median } from '../report.mjs';

const INITIAL_TARGET_KB = 300;
const ROUNDS = 7;

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const brotli = (buffer) => brotliCompressSync(buffer, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

failLoudly('Front-end benchmark');

async function bundleReport() {
  const dist = await buildFrontend(path.join(BUILD_DIR, 'bench-frontend-dist'), 'http://127.0.0.1:4780');
  const html = await readFile(path.join(dist, 'index.html'), 'utf8');
  const entries = [...html.matchAll(/<script[^>]*\bsrc="\/([^"]+)"/g)].map((match) => match[1]);
  if (entries.length !== 1) throw new Error(`expected one entry script, found ${entries.join(', ')}`);
  const initial = await readFile(path.join(dist, entries[0]));
  const jsDir = path.join(dist, 'assets', 'js');
  let total = 0;
  let totalBrotli = 0;
  for (const name of await readdir(jsDir)) {
    const bytes = await readFile(path.join(jsDir, name));
    total += (await stat(path.join(jsDir, name))).size;
    totalBrotli += brotli(bytes);
  }
  const initialBrotli = brotli(initial);
  const hasKatex = initial.includes('katex') || initial.includes('KaTeX');
  console.log('Script bundle');
  console.log(`  initial chunk  ${entries[0]}: ${kb(initial.length)} plain, ${kb(initialBrotli)} brotli (target under ${INITIAL_TARGET_KB} KB brotli: ${initialBrotli < INITIAL_TARGET_KB * 1024 ? 'met' : 'MISSED'})`);
  console.log(`  KaTeX in the initial chunk: ${hasKatex ? 'YES (it must load lazily)' : 'no'}`);
  console.log(`  all chunks: ${kb(total)} plain, ${kb(totalBrotli)} brotli`);
}

const STEMS = [
  'Solve for $x$ in $2x^2 - 5x + 3 = 0$.',
  'Evaluate $$\\int_0^1 (3x^2 + 2x)\\,dx$$',
  'If $\\log_{10} 2 = 0.3010$, find $\\log_{10} 8$.',
  'Simplify \\(\\frac{\\sqrt{48}}{\\sqrt{3}}\\) and give the answer in its <b>simplest</b> form.',
  'The matrix \\[\\begin{pmatrix} 2 & 1 \\\\ 3 & 4 \\end{pmatrix}\\] has determinant',
  'A body of mass $5\\,\\text{kg}$ accelerates at $2\\,\\text{m s}^{-2}$. Find the force.',
];
const OPTIONS = ['$\\frac{1}{2}$', '$\\sqrt{2}$', '$x = 3$ or $x = \\frac{1}{2}$', '$0.9030$', '$10\\,\\text{N}$', 'H<sub>2</sub>SO<sub>4</sub>'];

// A macro that doubles sixteen times, used four times: 2.6 MB of MathML if it were typeset.
const DOUBLINGS = `$\\def\\a{x}${'\\edef\\a{\\a\\a}'.repeat(16)}\\a\\a\\a\\a$`;

/** 180 questions, each a stem and four options: 900 texts. */
function paper() {
  const texts = [];
  for (let i = 0; i < 180; i += 1) {
    texts.push(`${i + 1}. ${STEMS[i % STEMS.length]}`);
    for (let option = 0; option < 4; option += 1) texts.push(OPTIONS[(i + option) % OPTIONS.length]);
  }
  return texts;
}

async function renderReport() {
  const site = await serveStatic(await buildQuestionTextFixture(path.join(BUILD_DIR, 'bench-question-text')));
  const browser = await launchBrowser([], { executable: FULL_CHROMIUM });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
    await page.goto(site.url);
    await page.waitForFunction(() => globalThis.fixtureReady === true);
    const texts = paper();
    // One untimed round loads KaTeX and warms the engine.
    await page.evaluate((items) => globalThis.renderPaper(items), texts);
    const rounds = [];
    for (let i = 0; i < ROUNDS; i += 1) rounds.push(await page.evaluate((items) => globalThis.renderPaper(items), texts));
    const maths = await page.evaluate(() => globalThis.document.querySelectorAll('math').length);
    console.log(`QuestionText, 180-question paper (${texts.length} texts, ${maths} formulas), median of ${ROUNDS} rounds`);
    console.log(`  render: ${median(rounds.map((round) => round.rendered)).toFixed(1)} ms; to the next painted frame: ${median(rounds.map((round) => round.painted)).toFixed(1)} ms`);
    const bomb = [];
    for (let i = 0; i < ROUNDS; i += 1) bomb.push(await page.evaluate((items) => globalThis.renderPaper(items), [DOUBLINGS]));
    const bombSize = await page.evaluate(() => globalThis.document.getElementById('root').innerHTML.length);
    console.log(`QuestionText, one formula of 16 \\edef doublings (${DOUBLINGS.length} characters), median of ${ROUNDS} rounds`);
    console.log(`  render: ${median(bomb.map((round) => round.rendered)).toFixed(1)} ms; to the next painted frame: ${median(bomb.map((round) => round.painted)).toFixed(1)} ms; ${kb(bombSize)} of markup`);
  } finally {
    await browser.close();
    await site.stop();
  }
}

console.log(`Front-end benchmark (${path.relative(process.cwd(), ROOT) || '.'})`);
await bundleReport();
await renderReport();
