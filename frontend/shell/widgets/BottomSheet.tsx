import { type CSSProperties, type ReactNode, type RefObject, useEffect, useLayoutEffect, useRef } from 'react';
import { useTheme } from '../theme/ThemeContext';

export interface BottomSheetProps {
  /** The id of the element that names the sheet. */
  labelledBy: string;
  onClose: () => void;
  /** Added to the panel's look, e.g. a height limit for a long sheet. */
  panelStyle?: CSSProperties;
  children: ReactNode;
}

const BACKDROP: CSSProperties = { position: 'fixed', inset: 0, background: 'rgba(15, 23, 42, 0.5)', border: 'none', padding: 0, cursor: 'default' };

/**
 * What every sheet does as it opens: the panel slides up once, and Escape asks the newest `close`
 * (so a parent that redraws, the exam clock every second, restarts neither the slide nor the key
 * listener).
 */
export function useSlideUpSheet(panel: RefObject<HTMLElement | null>, close: () => void): void {
  const closeRef = useRef(close);
  useLayoutEffect(() => {
    closeRef.current = close;
  });
  useEffect(() => {
    const element = panel.current;
    if (element && typeof element.animate === 'function') {
      element.animate([{ transform: 'translateY(100%)' }, { transform: 'translateY(0)' }], { duration: 220, easing: 'ease-out' });
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [panel]);
}

/**
 * A dialog panel at the bottom of the window over a dimmed backdrop. It slides up when it is
 * drawn; the backdrop and Escape close it. Render it only while the sheet is open.
 */
export function BottomSheet({ labelledBy, onClose, panelStyle, children }: BottomSheetProps) {
  const { theme } = useTheme();
  const panel = useRef<HTMLDivElement>(null);
  useSlideUpSheet(panel, onClose);

  const look: CSSProperties = {
    position: 'fixed',
    left: 0,
    right: 0,
    bottom: 0,
    maxWidth: 560,
    margin: '0 auto',
    padding: '22px 20px 20px',
    borderRadius: '20px 20px 0 0',
    background: theme.card,
    color: theme.text,
    fontFamily: 'DMSans-Regular, system-ui, sans-serif',
    boxShadow: '0 -8px 30px rgba(0, 0, 0, 0.18)',
    ...panelStyle,
  };

  return (
    <div style={{ position: 'fixed', inset: 0, zIndex: 1000 }}>
      <button type="button" aria-label="Close" style={BACKDROP} onClick={onClose} />
      <div ref={panel} role="dialog" aria-modal="true" aria-labelledby={labelledBy} style={look}>
        {children}
      </div>
    </div>
  );
}
