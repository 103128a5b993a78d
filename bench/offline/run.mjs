// Offline packs benchmark, run on demand: node bench/offline/run.mjs
// Times downloading and storing a 1,000-question pack and building a 180-question offline mock
// exam from four stored packs, and reports the stored size of that pack. It runs the real
// modules in Node over fake-indexeddb (loaded through Vite), with the backend's reply served
// from memory, so it measures the front end's own work: parsing, checks, bank summary, storage.
import 'fake-indexeddb/auto';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { failLoudly, median } from '../report.mjs';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const QUESTIONS = 1000;
const ROUNDS = 9;
// A UTME paper: English 60 and three subjects of 40.
const EXAM = [
  { subjectId: '1', numberOfQuestions: 60 },
  { subjectId: '2', numberOfQuestions: 40 },
  { subjectId: '3', numberOfQuestions: 40 },
  { subjectId: '4', numberOfQuestions: 40 },
];

failLoudly('Offline benchmark');
const ms = (value) => `${value.toFixed(1)} ms`;

/** A pack as the backend sends it: questions with TeX, four options, a year and a paper each. */
function packReply(subjectId) {
  const questions = Array.from({ length: QUESTIONS }, (_, n) => ({
    id: subjectId * 100_000 + n,
    question: `Question ${n}: if $x^2 - ${n % 9}x + ${n % 7} = 0$, find \\(\\frac{x}{2}\\) to the nearest <b>whole</b> number, showing that the roots are real.`,
    options: ['$x = 1$', '$x = 2$', '$x = \\sqrt{3}$', 'none of these'].map((text) => ({ text: `${text} (${n})`, image: null })),
    answer: 'abcd'[n % 4],
    explanation: `Factorise, then use $x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}$ with $a = 1$ (question ${n}).`,
    image: null,
    imagePosition: 'top',
    explanationImage: null,
    topic: ['Algebra', 'Quadratics', 'Indices', 'Logarithms'][n % 4],
    year: 2015 + (n % 10),
    paperModel: 1 + (n % 2),
  }));
  return JSON.stringify({ subjectId, name: `Subject ${subjectId}`, version: 'bench', count: QUESTIONS, questions });
}

const replies = new Map([1, 2, 3, 4].map((id) => [id, packReply(id)]));

globalThis.fetch = async (input) => {
  const url = String(input);
  const match = /\/questions\/offline-pack\/(\d+)$/.exec(url);
  const body = match ? replies.get(Number(match[1])) : undefined;
  if (!body) throw new Error(`[bench] no reply for ${url}`);
  return new Response(body, { status: 200, headers: { 'content-type': 'application/json' } });
};

const vite = await createServer({ root: ROOT, configFile: false, envPrefix: 'MV_', logLevel: 'error', appType: 'custom', server: { middlewareMode: true, hmr: false } });
try {
  const packs = await vite.ssrLoadModule('/frontend/offline/packStore.ts');
  const quizzes = await vite.ssrLoadModule('/frontend/offline/offlineQuiz.ts');
  // The client warns about headers it cannot fill outside a page; the figures need no noise.
  console.warn = () => undefined;

  const downloads = [];
  let entry;
  for (let round = 0; round < ROUNDS; round += 1) {
    const store = packs.createPackStore({ mathAssets: () => Promise.resolve() });
    const started = performance.now();
    entry = await store.downloadPack(1);
    downloads.push(performance.now() - started);
  }
  const store = packs.createPackStore({ mathAssets: () => Promise.resolve() });
  for (const id of [2, 3, 4]) await store.downloadPack(id);

  const cold = [];
  const warm = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    // A fresh store reads every pack from storage, as the first quiz of a run does.
    const fresh = packs.createPackStore();
    const builder = quizzes.createOfflineQuiz({ packs: fresh, account: () => Promise.resolve('bench') });
    let started = performance.now();
    const quiz = await builder.startOfflineQuiz({ mode: 'exam', subjects: EXAM, durationInMinutes: 120 });
    cold.push(performance.now() - started);
    if (quiz.totalQuestions !== 180) throw new Error(`[bench] built ${quiz.totalQuestions} questions`);
    started = performance.now();
    await builder.startOfflineQuiz({ mode: 'exam', subjects: EXAM, durationInMinutes: 120 });
    warm.push(performance.now() - started);
  }

  const utf8 = Buffer.byteLength(replies.get(1));
  console.log('Offline packs (Node, fake-indexeddb; median of %d rounds)', ROUNDS);
  console.log(`  download and store a ${QUESTIONS}-question pack: ${ms(median(downloads))}`);
  console.log(`  stored size of that pack: ${entry.bytes} characters (${packs.formatSize(entry.bytes)}); the reply was ${(utf8 / 1024).toFixed(1)} KB`);
  console.log(`  build a 180-question mock exam from four stored packs: ${ms(median(cold))} reading the packs from storage, ${ms(median(warm))} with them in memory`);
} finally {
  await vite.close();
}
