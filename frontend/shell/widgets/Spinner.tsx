import { useEffect, useRef } from 'react';

export interface SpinnerProps {
  /** What is being waited for, read out by screen readers. */
  label: string;
  color?: string;
  /** The ring's faint part. */
  track?: string;
  size?: number;
}

/** The turning ring shown while something loads or a button's request runs. */
export function Spinner({ label, color = '#FFFFFF', track = 'rgba(148,163,184,0.45)', size = 18 }: SpinnerProps) {
  const ring = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const element = ring.current;
    // jsdom has no Web Animations.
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
