import { type CSSProperties, useEffect, useRef } from 'react';
import { Icon } from '../shell/widgets/Icon';
import { useReducedMotion } from '../shell/reducedMotion';
import type { AuthAction, NoticeTone } from './authErrors';
import { toneLook } from './noticeTones';

export interface AuthNoticeProps {
  title?: string | null;
  message?: string | null;
  tone?: NoticeTone;
  actions?: readonly AuthAction[];
  onAction?: (action: AuthAction) => void;
  onDismiss?: () => void;
}

const ENTER_MS = 220;

export function AuthNotice({ title, message, tone = 'error', actions = [], onAction, onDismiss }: AuthNoticeProps) {
  const look = toneLook(tone);
  const box = useRef<HTMLDivElement>(null);
  const reduced = useReducedMotion();

  // Replay the entrance for every new text, so a repeated failure with a new reason is noticed.
  useEffect(() => {
    if (reduced || typeof box.current?.animate !== 'function') return;
    box.current.animate(
      [
        { opacity: 0, transform: 'translateY(-8px)' },
        { opacity: 1, transform: 'translateY(0)' },
      ],
      { duration: ENTER_MS, easing: 'ease-out' },
    );
  }, [title, message, reduced]);

  if (!title && !message) return null;

  const button = (action: AuthAction): CSSProperties =>
    action.kind === 'primary'
      ? { background: look.text, color: '#FFFFFF', border: `1px solid ${look.text}` }
      : { background: 'transparent', color: look.text, border: `1px solid ${look.border}` };

  return (
    <div
      ref={box}
      role="alert"
      aria-live="polite"
      style={{
        display: 'flex',
        alignItems: 'flex-start',
        gap: 10,
        padding: 12,
        borderRadius: 12,
        background: look.background,
        border: `1px solid ${look.border}`,
        color: look.text,
      }}
    >
      <Icon name={look.icon} size={20} color={look.text} />
      <div style={{ flex: 1, minWidth: 0 }}>
        {title ? <div style={{ fontWeight: 700 }}>{title}</div> : null}
        {message ? <div style={{ marginTop: title ? 2 : 0 }}>{message}</div> : null}
        {actions.length > 0 ? (
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8, marginTop: 10 }}>
            {actions.map((action) => (
              <button
                key={action.id}
                type="button"
                onClick={() => onAction?.(action)}
                style={{ ...button(action), borderRadius: 8, padding: '6px 12px', font: 'inherit', fontWeight: 600, cursor: 'pointer' }}
              >
                {action.label}
              </button>
            ))}
          </div>
        ) : null}
      </div>
      {onDismiss ? (
        <button
          type="button"
          aria-label="Dismiss"
          onClick={onDismiss}
          style={{ background: 'none', border: 'none', color: look.text, padding: 10, margin: -10, cursor: 'pointer', font: 'inherit', fontSize: 18, lineHeight: 1 }}
        >
          ×
        </button>
      ) : null}
    </div>
  );
}
