// How long a maths-heavy paper takes to turn into safe HTML, run on demand:
//   npx vitest bench --run frontend/shell/questionText.bench.ts
import { bench, describe } from 'vitest';
import { toSafeHtml } from './questionText';

const STEMS = [
  'Solve for $x$ in $2x^2 - 5x + 3 = 0$.',
  'Evaluate $$\\int_0^1 (3x^2 + 2x)\\,dx$$',
  'If $\\log_{10} 2 = 0.3010$, find $\\log_{10} 8$.',
  'Simplify \\(\\frac{\\sqrt{48}}{\\sqrt{3}}\\) and give the answer in its <b>simplest</b> form.',
  'The matrix \\[\\begin{pmatrix} 2 & 1 \\\\ 3 & 4 \\end{pmatrix}\\] has determinant',
  'A body of mass $5\\,\\text{kg}$ accelerates at $2\\,\\text{m s}^{-2}$. Find the force.<br>Take $g = 10\\,\\text{m s}^{-2}$.',
];
const OPTIONS = ['$\\frac{1}{2}$', '$\\sqrt{2}$', '$x = 3$ or $x = \\frac{1}{2}$', '$0.9030$', '$10\\,\\text{N}$', 'H<sub>2</sub>SO<sub>4</sub>'];

/** 60 questions, each a stem, four options and an explanation. */
const PAPER: string[] = [];
for (let i = 0; i < 60; i += 1) {
  PAPER.push(STEMS[i % STEMS.length] as string);
  for (let option = 0; option < 4; option += 1) PAPER.push(OPTIONS[(i + option) % OPTIONS.length] as string);
  PAPER.push(`Since ${STEMS[(i + 1) % STEMS.length] as string}, the answer follows: $$x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}$$`);
}

// Sixteen \edef doublings of one macro, used four times: 2.6 MB of MathML if it were typeset.
const DOUBLINGS = `$\\def\\a{x}${'\\edef\\a{\\a\\a}'.repeat(16)}\\a\\a\\a\\a$`;

describe('toSafeHtml', () => {
  bench('a 60-question maths paper (360 texts)', () => {
    for (const text of PAPER) toSafeHtml(text);
  });
  bench('a formula of 16 \\edef doublings', () => {
    toSafeHtml(DOUBLINGS);
  });
});
