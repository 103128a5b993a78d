// Timed and spring motions of the mascot as plain functions of elapsed time, so one animation
// frame clock can drive them all and tests can read any moment of a move.

export type Easing = (t: number) => number;

export const linear: Easing = (t) => t;
export const easeIn: Easing = (t) => t * t;
export const easeOut: Easing = (t) => 1 - (1 - t) * (1 - t);
export const easeInOut: Easing = (t) => (t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t));

/** A value over time: from 0 ms to `duration`, then the final value for ever after. */
export interface Track {
  duration: number;
  at(ms: number): number;
  readonly end: number;
}

export function timing(from: number, to: number, duration: number, easing: Easing = linear): Track {
  return {
    duration,
    end: to,
    at: (ms) => (ms >= duration ? to : ms <= 0 ? from : from + (to - from) * easing(ms / duration)),
  };
}

export function hold(value: number, duration: number): Track {
  return timing(value, value, duration);
}

export interface SpringConfig {
  friction: number;
  /** 40 unless given. */
  tension?: number;
}

/** Settled once within this much of the target. */
const REST = 0.001;

/**
 * A spring from rest at `from` to `to`, in the tension and friction terms of the classic
 * animation tools (tension 40 and friction 7 are their defaults): stiffness and damping follow
 * their conversion, with a mass of 1.
 */
export function spring(from: number, to: number, { friction, tension = 40 }: SpringConfig): Track {
  const stiffness = (tension - 30) * 3.62 + 194;
  const damping = (friction - 8) * 3 + 25;
  const omega = Math.sqrt(stiffness);
  const zeta = damping / (2 * omega);
  const distance = from - to;

  let offset: (seconds: number) => number;
  if (zeta < 1) {
    const omegaD = omega * Math.sqrt(1 - zeta * zeta);
    const ratio = (zeta * omega) / omegaD;
    offset = (s) => distance * Math.exp(-zeta * omega * s) * (Math.cos(omegaD * s) + ratio * Math.sin(omegaD * s));
  } else if (zeta === 1) {
    offset = (s) => distance * Math.exp(-omega * s) * (1 + omega * s);
  } else {
    const root = Math.sqrt(zeta * zeta - 1);
    const r1 = -omega * (zeta - root);
    const r2 = -omega * (zeta + root);
    offset = (s) => (distance * (r2 * Math.exp(r1 * s) - r1 * Math.exp(r2 * s))) / (r2 - r1);
  }

  // The first whole millisecond after which the spring stays within REST of its target.
  let duration = 0;
  if (Math.abs(distance) >= REST) {
    const last = 5000;
    duration = last;
    for (let ms = last; ms >= 0; ms -= 1) {
      if (Math.abs(offset(ms / 1000)) >= REST) break;
      duration = ms;
    }
  }
  return { duration, end: to, at: (ms) => (ms >= duration ? to : to + offset(Math.max(ms, 0) / 1000)) };
}

/** The tracks one after another. */
export function sequence(...tracks: Track[]): Track {
  const duration = tracks.reduce((sum, track) => sum + track.duration, 0);
  const end = tracks.length > 0 ? (tracks[tracks.length - 1] as Track).end : 0;
  return {
    duration,
    end,
    at(ms) {
      let start = 0;
      for (const track of tracks) {
        if (ms < start + track.duration) return track.at(ms - start);
        start += track.duration;
      }
      return end;
    },
  };
}

/** A one-shot move of the whole figure: its channels share one clock. */
export interface Move {
  duration: number;
  /** Units up (negative) or down, and the figure's scale. */
  y: Track;
  scaleX: Track;
  scaleY: Track;
  /** Degrees. */
  tilt: Track;
}

function settle(move: Omit<Move, 'duration'>): Move {
  return { ...move, duration: Math.max(move.y.duration, move.scaleX.duration, move.scaleY.duration, move.tilt.duration) };
}

const still = (value: number) => hold(value, 0);

/** A spring up to 12 units higher and 5 % larger, and back. */
export function celebrateMove(): Move {
  const up = spring(0, 1, { friction: 4, tension: 150 });
  const back = spring(1, 0, { friction: 5 });
  const amount = sequence(up, back);
  const scale: Track = { duration: amount.duration, end: 1, at: (ms) => 1 + 0.05 * amount.at(ms) };
  return settle({ y: { duration: amount.duration, end: 0, at: (ms) => -12 * amount.at(ms) }, scaleX: scale, scaleY: scale, tilt: still(0) });
}

/** A head tilt to one side, to the other, and back. */
export function encourageMove(): Move {
  const tilt = sequence(timing(0, 6, 150, easeOut), timing(6, -6, 210, easeInOut), timing(-6, 0, 170, easeIn));
  return settle({ y: still(0), scaleX: still(1), scaleY: still(1), tilt });
}

/** Three hops, each lower and quicker, stretching on the way up and squashing on landing. */
export function cheerMove(): Move {
  const y: Track[] = [];
  const scaleX: Track[] = [];
  const scaleY: Track[] = [];
  for (const [height, time] of [
    [1, 230],
    [0.72, 200],
    [0.45, 180],
  ] as const) {
    const rise = timing(0, -26 * height, time, easeOut);
    const fall = timing(-26 * height, 0, 1.1 * time, easeIn);
    const backX = spring(1.1, 1, { friction: 4, tension: 180 });
    const backY = spring(0.9, 1, { friction: 4, tension: 180 });
    const recover = Math.max(backX.duration, backY.duration);
    y.push(rise, fall, hold(0, recover));
    scaleX.push(timing(1, 0.94, 0.6 * time), hold(0.94, 0.4 * time), timing(0.94, 1.1, 1.1 * time), backX, hold(1, recover - backX.duration));
    scaleY.push(timing(1, 1.08, 0.6 * time), hold(1.08, 0.4 * time), timing(1.08, 0.9, 1.1 * time), backY, hold(1, recover - backY.duration));
  }
  return settle({ y: sequence(...y), scaleX: sequence(...scaleX), scaleY: sequence(...scaleY), tilt: still(0) });
}
