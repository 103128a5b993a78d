import type { CSSProperties, ReactNode } from 'react';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { Icon, type IconName } from '../shell/widgets/Icon';

export interface LibraryRowProps {
  icon: IconName;
  iconColor: string;
  tint: string;
  title: string;
  line: string;
  /** Drawn at the row's right: its chevron or download mark. */
  trailing?: ReactNode;
  onPress: () => void;
  /** A row that opens nothing (a material without a file). */
  disabled?: boolean;
}

/** One row of the library's lists: an icon on its tint, a title, a line under it. */
export function LibraryRow({ icon, iconColor, tint, title, line, trailing, onPress, disabled = false }: LibraryRowProps) {
  const { theme } = useTheme();
  const row: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 14,
    width: '100%',
    padding: 14,
    borderRadius: 14,
    border: `1px solid ${theme.border}`,
    background: theme.card,
    textAlign: 'left',
    cursor: disabled ? 'default' : 'pointer',
  };
  return (
    <button type="button" aria-disabled={disabled ? true : undefined} onClick={onPress} style={row}>
      <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', flexShrink: 0, width: 46, height: 46, borderRadius: 12, background: tint }}>
        <Icon name={icon} size={24} color={iconColor} />
      </span>
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span style={{ fontFamily: FONT.semiBold, fontSize: 16, color: theme.text, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{title}</span>
        <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{line}</span>
      </span>
      {trailing}
    </button>
  );
}
