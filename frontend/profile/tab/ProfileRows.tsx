// The Profile tab's building blocks: titled groups of rows, the rows themselves and their switch.
import type { CSSProperties, ReactNode } from 'react';
import { useReducedMotion } from '../../shell/reducedMotion';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { Icon, type IconName } from '../../shell/widgets/Icon';
import { Spinner } from '../../shell/widgets/Spinner';

export const plainButton: CSSProperties = { border: 'none', background: 'transparent', padding: 0, margin: 0, cursor: 'pointer', font: 'inherit', color: 'inherit', textAlign: 'left' };

export function RowGroupView({ title, children }: { title: string; children: ReactNode }) {
  const { theme } = useTheme();
  const id = `profile-group-${title.toLowerCase()}`;
  return (
    <section aria-labelledby={id} style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
      <h2 id={id} style={{ margin: '0 4px', color: theme.textSecondary, fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1.1 }}>
        {title}
      </h2>
      <div style={{ display: 'flex', flexDirection: 'column', background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 16, overflow: 'hidden' }}>{children}</div>
    </section>
  );
}

export interface RowViewProps {
  icon: IconName;
  title: string;
  subtitle?: string | undefined;
  /** Pressing the row; without it the row is text only. */
  onPress?: (() => void) | undefined;
  /** The row's own control at its right, in place of the forward arrow. */
  control?: ReactNode;
  /** Shows the small spinner at the right while the row's action runs. */
  busyLabel?: string | undefined;
  first?: boolean;
}

export function RowView({ icon, title, subtitle, onPress, control, busyLabel, first = false }: RowViewProps) {
  const { theme } = useTheme();
  const row: CSSProperties = { display: 'flex', alignItems: 'center', gap: 12, width: '100%', boxSizing: 'border-box', padding: '12px 14px', borderTop: first ? 'none' : `1px solid ${theme.border}` };
  const right = busyLabel !== undefined ? <Spinner label={busyLabel} color={theme.primary} /> : (control ?? (onPress ? <Icon name="chevron-forward" size={18} color={theme.textSecondary} /> : null));
  const body = (
    <>
      <span style={{ width: 36, height: 36, flexShrink: 0, borderRadius: 10, background: theme.tint, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
        <Icon name={icon} size={18} color={theme.primary} />
      </span>
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ display: 'block', fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{title}</span>
        {subtitle !== undefined && <span style={{ display: 'block', marginTop: 2, fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary, lineHeight: 1.35 }}>{subtitle}</span>}
      </span>
      {right}
    </>
  );
  if (onPress && control === undefined) {
    return (
      <button type="button" onClick={onPress} aria-busy={busyLabel !== undefined} style={{ ...plainButton, ...row }}>
        {body}
      </button>
    );
  }
  return <div style={row}>{body}</div>;
}

export interface SwitchProps {
  on: boolean;
  label: string;
  onChange: (next: boolean) => void;
}

export function Switch({ on, label, onChange }: SwitchProps) {
  const { theme } = useTheme();
  const still = useReducedMotion();
  const track: CSSProperties = { ...plainButton, position: 'relative', flexShrink: 0, width: 46, height: 28, borderRadius: 14, background: on ? theme.primary : theme.border, transition: still ? 'none' : 'background 150ms' };
  const knob: CSSProperties = { position: 'absolute', top: 3, left: on ? 21 : 3, width: 22, height: 22, borderRadius: 11, background: '#FFFFFF', boxShadow: '0 1px 3px rgba(15,23,42,0.3)', transition: still ? 'none' : 'left 150ms' };
  return (
    <button type="button" role="switch" aria-checked={on} aria-label={label} onClick={() => { onChange(!on); }} style={track}>
      <span style={knob} />
    </button>
  );
}
