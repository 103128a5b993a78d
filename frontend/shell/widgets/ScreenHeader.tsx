import { type CSSProperties, type ReactNode, useRef } from 'react';
import { Icon } from './Icon';
import { useTheme } from '../theme/ThemeContext';
import { useToastClearance } from '../toastClearance';

export interface ScreenHeaderProps {
  title: string;
  subtitle?: string;
  showBack?: boolean;
  /** What the back arrow does. Until the stack navigator exists there is no default. */
  onBack?: () => void;
  rightComponent?: ReactNode;
}

const oneLine: CSSProperties = { margin: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' };

/** The header row at the top of a screen. */
export function ScreenHeader({ title, subtitle, showBack = false, onBack, rightComponent }: ScreenHeaderProps) {
  const { theme } = useTheme();
  const header = useRef<HTMLElement>(null);
  // Toasts appear below the header, never over the title or its buttons.
  useToastClearance(header);
  const row: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 12,
    padding: '12px 16px',
    background: theme.card,
  };
  const back: CSSProperties = {
    display: 'flex',
    // The padding widens the touch area by 10 on every side; the margin keeps the layout.
    padding: 10,
    margin: -10,
    border: 'none',
    background: 'transparent',
    color: theme.text,
    cursor: 'pointer',
  };
  return (
    <header ref={header} style={row}>
      {showBack && (
        <button type="button" aria-label="Go back" style={back} onClick={onBack}>
          <Icon name="arrow-back" size={24} />
        </button>
      )}
      <div style={{ flex: 1, minWidth: 0 }}>
        <h1 style={{ ...oneLine, fontSize: 20, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontWeight: 700, color: theme.text }}>{title}</h1>
        {subtitle !== undefined && subtitle !== '' && (
          <p style={{ ...oneLine, fontSize: 13, fontFamily: 'DMSans-Regular, system-ui, sans-serif', color: theme.textSecondary }}>{subtitle}</p>
        )}
      </div>
      {rightComponent !== undefined && <div style={{ display: 'flex', alignItems: 'center' }}>{rightComponent}</div>}
    </header>
  );
}
