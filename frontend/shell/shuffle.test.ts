// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { shuffled } from './shuffle';

/** A random source that answers the given values in turn. */
const sequence = (...values: number[]) => () => values.shift() ?? 0;

describe('shuffled', () => {
  it('swaps each position from the last down with one picked at or before it, leaving the input alone', () => {
    const input = ['a', 'b', 'c', 'd'];
    // i=3 picks 0, i=2 picks 2, i=1 picks 0.
    expect(shuffled(input, sequence(0, 0.99, 0))).toEqual(['b', 'd', 'c', 'a']);
    expect(input).toEqual(['a', 'b', 'c', 'd']);
  });

  it.each([[[]], [['only']]])('keeps %j as it is', (items) => {
    expect(shuffled(items, () => 0.5)).toEqual(items);
  });
});
