import { useEffect, useRef } from 'react';

/** The turning ring a button shows while its request runs. */
export function BusySpinner({ label, color = '#FFFFFF', size = 18 }: { label: string; color?: string; size?: number }) {
  const ring = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const element = ring.current;
    if (!element || typeof element.animate !== 'function') return undefined;
    const spin = element.animate([{ transform: 'rotate(0deg)' }, { transform: 'rotate(360deg)' }], { duration: 800, iterations: Infinity });
    return () => {
      spin.cancel();
    };
  }, []);
  return (
    <span
      ref={ring}
      role="progressbar"
      aria-label={label}
      style={{ display: 'inline-block', width: size, height: size, borderRadius: size / 2, border: '2px solid rgba(148,163,184,0.45)', borderTopColor: color, boxSizing: 'border-box' }}
    />
  );
}
