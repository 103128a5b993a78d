import { useTheme } from '../../shell/theme/ThemeContext';
import { FONT } from '../../shell/theme/theme';
import { Icon } from '../../shell/widgets/Icon';

export interface SearchFieldProps {
  value: string;
  onChange: (query: string) => void;
  placeholder: string;
}

/** The library's search box: a magnifier and one line of text. */
export function SearchField({ value, onChange, placeholder }: SearchFieldProps) {
  const { theme } = useTheme();
  return (
    <label style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '0 14px', height: 46, borderRadius: 12, border: `1px solid ${theme.border}`, background: theme.card }}>
      <Icon name="search-outline" size={20} color={theme.textSecondary} />
      <input
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => {
          onChange(event.target.value);
        }}
        style={{ flex: 1, minWidth: 0, height: '100%', border: 'none', outline: 'none', background: 'transparent', color: theme.text, fontFamily: FONT.regular, fontSize: 16 }}
      />
    </label>
  );
}
