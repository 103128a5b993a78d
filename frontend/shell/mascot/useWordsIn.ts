import type { CSSProperties } from 'react';
import { wordsInFrame } from '../root/logoTimeline';
import { type FrameClock, pageFrameClock, useElapsed } from '../useElapsed';

const SECOND_LINE_DELAY_MS = 140;
const LINE_MS = 450;

function style(frame: { opacity: number; lift: number }): CSSProperties {
  return { opacity: frame.opacity, transform: `translateY(${String(frame.lift)}px)` };
}

/** Entrance styles for a title and a line under it, which move in once `start` is true. */
export function useWordsIn(start: boolean, clock: FrameClock = pageFrameClock): { titleStyle: CSSProperties; lineStyle: CSSProperties } {
  const t = useElapsed(start, SECOND_LINE_DELAY_MS + LINE_MS, clock);
  return { titleStyle: style(wordsInFrame(start ? t : 0, 0)), lineStyle: style(wordsInFrame(start ? t : 0, SECOND_LINE_DELAY_MS)) };
}
