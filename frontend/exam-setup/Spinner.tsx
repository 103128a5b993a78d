import { useEffect, useRef } from 'react';

export interface SpinnerProps {
  size: number;
  color: string;
  track: string;
  label: string;
}

/** A turning ring that says what is being waited for. */
export function Spinner({ size, color, track, label }: SpinnerProps) {
  const ring = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const element = ring.current;
    if (!element || typeof element.animate !== 'function') return undefined;
    const spin = element.animate([{ transform: 'rotate(0deg)' }, { transform: 'rotate(360deg)' }], { duration: 800, iterations: Infinity });
    return () => {
      spin.cancel();
    };
  }, []);
  const border = Math.max(2, Math.round(size / 10));
  return (
    <span
      ref={ring}
      role="progressbar"
      aria-label={label}
      style={{ display: 'inline-block', boxSizing: 'border-box', width: size, height: size, borderRadius: size / 2, border: `${String(border)}px solid ${track}`, borderTopColor: color }}
    />
  );
}
