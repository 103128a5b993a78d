// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { CAMEO_LINES, pickCameo } from './cameoActs';

/** Answers the numbers in turn: the act, the line, then the place. */
const sequence = (...numbers: number[]) => {
  let next = 0;
  return () => numbers[next++] ?? 0;
};

describe('pickCameo', () => {
  it.each([
    ['dance at the left end', [0, 0, 0], { act: 'dance', x: 32 }],
    ['spin at the right end', [0.4, 0, 0.999999], { act: 'spin', x: 768 }],
    ['peek high up', [0.9, 0, 0], { act: 'peek', y: 150 }],
    ['peek low down', [0.9, 0, 0.999999], { act: 'peek', y: 330 }],
  ])('%s of a 1000 by 600 overlay', (_case, numbers, expected) => {
    expect(pickCameo(1000, 600, sequence(...numbers))).toMatchObject(expected);
  });

  it('picks its line from the list and keeps a bottom act inside a narrow overlay', () => {
    const cameo = pickCameo(150, 600, sequence(0, 0.95, 0.5));
    expect(cameo).toMatchObject({ act: 'dance', x: 0, line: CAMEO_LINES[9] });
  });
});
