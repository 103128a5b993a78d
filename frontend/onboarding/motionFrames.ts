// Timed and spring tracks turned into keyframes, so the compositor plays Vale's entrances and
// exits while the page's timers only mark their ends.
import type { Track } from '../shell/mascot/mascotMotion';

/** Easing out with a back factor of 1.7: overshoots a little, then settles. */
export const EASE_OUT_BACK = 'cubic-bezier(0.34, 1.56, 0.64, 1)';
export const EASE_IN = 'cubic-bezier(0.42, 0, 1, 1)';
export const EASE_OUT = 'cubic-bezier(0, 0, 0.58, 1)';
export const EASE_IN_OUT = 'cubic-bezier(0.42, 0, 0.58, 1)';
export const EASE_SINE = 'cubic-bezier(0.37, 0, 0.63, 1)';

const FRAME_MS = 1000 / 60;

/** The value between the points of `inputs`, mapped onto `outputs`; extended past both ends. */
export function interpolate(value: number, inputs: readonly number[], outputs: readonly number[]): number {
  let i = 0;
  while (i < inputs.length - 2 && value > (inputs[i + 1] as number)) i += 1;
  const x0 = inputs[i] as number;
  const x1 = inputs[i + 1] as number;
  const y0 = outputs[i] as number;
  const y1 = outputs[i + 1] as number;
  return y0 + ((value - x0) / (x1 - x0)) * (y1 - y0);
}

export const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

/** Keyframes sampled from the track once a frame, each drawn by `frame` from the track's value. */
export function trackFrames(track: Track, frame: (value: number) => Keyframe): Keyframe[] {
  if (track.duration <= 0) return [frame(track.end), frame(track.end)];
  const frames: Keyframe[] = [];
  for (let ms = 0; ms < track.duration; ms += FRAME_MS) frames.push({ ...frame(track.at(ms)), offset: ms / track.duration });
  frames.push({ ...frame(track.end), offset: 1 });
  return frames;
}

/** Plays the animation where the page can (jsdom cannot), else does nothing. */
export function play(element: Element | null, keyframes: Keyframe[], options: KeyframeAnimationOptions): Animation | null {
  if (!element || typeof element.animate !== 'function') return null;
  return element.animate(keyframes, options);
}
