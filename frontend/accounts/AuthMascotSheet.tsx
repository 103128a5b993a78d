import { type CSSProperties, useEffect, useId, useRef } from 'react';
import { Icon } from '../shell/widgets/Icon';
import { Mascot, type MascotMood } from '../shell/mascot/Mascot';
import { useReducedMotion } from '../shell/reducedMotion';
import { useTheme } from '../shell/theme/ThemeContext';
import type { AuthAction } from './authErrors';

export interface AuthMascotSheetProps {
  visible: boolean;
  title?: string;
  message?: string;
  mood?: MascotMood;
  actions?: readonly AuthAction[];
  onAction?: (action: AuthAction) => void;
  onClose?: () => void;
}

const BACKDROP = 'rgba(15,23,42,0.42)';
const FADE_MS = 180;
const SLIDE_MS = 280;

/** The mascot explains what to do when a student is stuck signing in. */
export function AuthMascotSheet({ visible, title, message, mood = 'thinking', actions = [], onAction, onClose }: AuthMascotSheetProps) {
  const { theme } = useTheme();
  const reduced = useReducedMotion();
  const backdrop = useRef<HTMLButtonElement>(null);
  const sheet = useRef<HTMLDivElement>(null);
  const titleId = useId();
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });

  useEffect(() => {
    if (!visible) return undefined;
    if (!reduced) {
      if (typeof backdrop.current?.animate === 'function') backdrop.current.animate([{ opacity: 0 }, { opacity: 1 }], { duration: FADE_MS });
      if (typeof sheet.current?.animate === 'function') {
        sheet.current.animate([{ transform: 'translateY(100vh)' }, { transform: 'translateY(0)' }], { duration: SLIDE_MS, easing: 'ease-out' });
      }
    }
    sheet.current?.querySelector<HTMLElement>('button')?.focus();
    // The window's back request (Escape) closes the sheet.
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current?.();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [visible, reduced]);

  if (!visible) return null;

  const primaries = actions.filter((action) => action.kind === 'primary');
  const secondaries = actions.filter((action) => action.kind !== 'primary');
  const base: CSSProperties = { font: 'inherit', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 15, borderRadius: 12, cursor: 'pointer', whiteSpace: 'nowrap' };

  return (
    <div style={{ position: 'fixed', inset: 0, zIndex: 50, display: 'flex', flexDirection: 'column', justifyContent: 'flex-end' }}>
      <button
        ref={backdrop}
        type="button"
        aria-label="Close"
        onClick={() => onClose?.()}
        style={{ position: 'absolute', inset: 0, border: 'none', padding: 0, background: BACKDROP, cursor: 'default' }}
      />
      <div
        ref={sheet}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        style={{
          position: 'relative',
          width: '100%',
          maxWidth: 560,
          margin: '0 auto',
          boxSizing: 'border-box',
          padding: '10px 20px 24px',
          borderTopLeftRadius: 24,
          borderTopRightRadius: 24,
          background: theme.card,
          color: theme.text,
          boxShadow: '0 -8px 30px rgba(15,23,42,0.18)',
        }}
      >
        <div aria-hidden="true" style={{ width: 40, height: 5, borderRadius: 3, background: theme.border, margin: '0 auto 16px' }} />
        <div style={{ display: 'flex', gap: 14, alignItems: 'flex-start' }}>
          <Mascot size={58} mood={mood} animate={false} />
          <div style={{ flex: 1, minWidth: 0 }}>
            <h2 id={titleId} style={{ margin: 0, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 19 }}>
              {title}
            </h2>
            {message ? <p style={{ margin: '6px 0 0', color: theme.textSecondary, fontSize: 15, lineHeight: 1.45 }}>{message}</p> : null}
          </div>
        </div>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 10, marginTop: 20 }}>
          {primaries.map((action) => (
            <button
              key={action.id}
              type="button"
              onClick={() => onAction?.(action)}
              style={{ ...base, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, width: '100%', padding: '14px 16px', border: 'none', background: theme.primaryFill, color: '#FFFFFF' }}
            >
              {action.label}
              <span aria-hidden="true" style={{ display: 'inline-flex', transform: 'rotate(180deg)' }}>
                <Icon name="arrow-back" size={18} color="#FFFFFF" />
              </span>
            </button>
          ))}
          {secondaries.length > 0 ? (
            <div style={{ display: 'flex', gap: 10 }}>
              {secondaries.map((action) => (
                <button
                  key={action.id}
                  type="button"
                  onClick={() => onAction?.(action)}
                  style={{ ...base, flex: 1, padding: '12px 10px', border: `1.2px solid ${theme.border}`, background: 'transparent', color: theme.text, overflow: 'hidden', textOverflow: 'ellipsis' }}
                >
                  {action.label}
                </button>
              ))}
            </div>
          ) : null}
        </div>
      </div>
    </div>
  );
}
