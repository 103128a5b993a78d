// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { celebrateMove, cheerMove, easeIn, easeOut, encourageMove, sequence, spring, timing } from './mascotMotion';

describe('timing and sequence', () => {
  it('runs each track in turn and holds the last value', () => {
    const track = sequence(timing(0, 6, 150, easeOut), timing(6, -6, 200), timing(-6, 0, 100, easeIn));
    expect(track.duration).toBe(450);
    expect([track.at(0), track.at(75), track.at(150), track.at(250), track.at(400), track.at(450), track.at(9999)]).toEqual([0, 4.5, 6, 0, -4.5, 0, 0]);
  });
});

describe('spring', () => {
  it.each([
    [{ friction: 7, tension: 70 }],
    [{ friction: 4, tension: 150 }],
    [{ friction: 5 }],
    [{ friction: 40, tension: 40 }],
  ])('starts at rest and settles on its target (%o)', (config) => {
    const track = spring(0, 1, config);
    expect(track.at(0)).toBeCloseTo(0, 6);
    expect(track.at(1)).toBeLessThan(0.01);
    expect(track.duration).toBeGreaterThan(50);
    expect(track.duration).toBeLessThan(5000);
    for (let ms = track.duration; ms < track.duration + 500; ms += 10) expect(Math.abs(track.at(ms) - 1)).toBeLessThan(0.0011);
  });

  it('overshoots when loosely damped and not when heavily damped', () => {
    const peak = (track: ReturnType<typeof spring>) => Math.max(...Array.from({ length: track.duration }, (_, ms) => track.at(ms)));
    expect(peak(spring(0, 1, { friction: 4, tension: 150 }))).toBeGreaterThan(1.3);
    expect(peak(spring(0, 1, { friction: 40 }))).toBeLessThanOrEqual(1);
  });
});

describe('the one-shot moves', () => {
  it('celebrate rises 12 units and grows 5 % at the height of the spring, then comes back', () => {
    const move = celebrateMove();
    const samples = Array.from({ length: move.duration }, (_, ms) => ms);
    const top = samples.reduce((best, ms) => (move.y.at(ms) < move.y.at(best) ? ms : best), 0);
    expect(move.y.at(top)).toBeLessThan(-12);
    expect(move.scaleX.at(top)).toBeCloseTo(1 + (0.05 * -move.y.at(top)) / 12);
    expect(move.y.at(move.duration)).toBeCloseTo(0);
    expect(move.scaleX.at(move.duration)).toBe(1);
  });

  it('encourage tilts to 6°, to −6° and back within 530 ms', () => {
    const move = encourageMove();
    expect(move.duration).toBe(530);
    expect([move.tilt.at(150), move.tilt.at(360), move.tilt.at(530)]).toEqual([6, -6, 0]);
  });

  it('cheer hops three times, lower each time, stretched going up and squashed landing', () => {
    const move = cheerMove();
    // The first hop: 230 ms up, 253 ms down.
    expect(move.y.at(230)).toBeCloseTo(-26);
    expect([move.scaleX.at(138), move.scaleY.at(138)]).toEqual([0.94, 1.08]);
    expect(move.y.at(483)).toBeCloseTo(0);
    expect([move.scaleX.at(483), move.scaleY.at(483)].map((value) => Math.round(value * 100) / 100)).toEqual([1.1, 0.9]);
    const peaks: number[] = [];
    let wasRising = false;
    for (let ms = 1; ms <= move.duration; ms += 1) {
      const rising = move.y.at(ms) < move.y.at(ms - 1);
      if (wasRising && !rising) peaks.push(Math.round(-move.y.at(ms - 1) * 100) / 100);
      wasRising = rising;
    }
    expect(peaks).toEqual([26, 18.72, 11.7]);
    expect([move.y.at(move.duration), move.scaleX.at(move.duration), move.scaleY.at(move.duration)]).toEqual([0, 1, 1]);
  });
});
