import { type ReactNode, useState } from 'react';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { Icon } from '../shell/widgets/Icon';
import { Spinner } from '../shell/widgets/Spinner';
import { clampLines } from '../shell/theme/clampLines';
import { defaultKey, defaultLabel, moreRowsText, visibleRows } from './pickerRules';

export interface SearchableListPickerProps<Row> {
  items: readonly Row[];
  /** The chosen row's key; compared as text, so 7 and "7" are the same row. */
  selectedId?: string | number | null;
  onSelect: (row: Row) => void;
  keyExtractor?: (row: Row) => string;
  labelExtractor?: (row: Row) => string;
  sublabelExtractor?: (row: Row) => string | null | undefined;
  badgeExtractor?: (row: Row) => string | null | undefined;
  searchPlaceholder?: string;
  emptyLabel?: string;
  emptyHint?: string;
  loading?: boolean;
  /** When given, the owner searches: it hears every change of the text and the rows are drawn as given. */
  onSearch?: (text: string) => void;
  maxVisible?: number;
  footer?: ReactNode;
}

/** A single-choice list with a search box, for states, universities and courses. */
export function SearchableListPicker<Row>({
  items,
  selectedId,
  onSelect,
  keyExtractor = defaultKey,
  labelExtractor = defaultLabel,
  sublabelExtractor,
  badgeExtractor,
  searchPlaceholder = 'Search',
  emptyLabel = 'Nothing found',
  emptyHint,
  loading = false,
  onSearch,
  maxVisible = 80,
  footer,
}: SearchableListPickerProps<Row>) {
  const { theme } = useTheme();
  const [search, setSearch] = useState('');
  const { rows, hidden } = visibleRows(items, search, { labelExtractor, sublabelExtractor, badgeExtractor }, { ownerSearches: onSearch !== undefined, maxVisible });
  const chosen = selectedId === undefined || selectedId === null ? null : String(selectedId);

  const change = (text: string) => {
    setSearch(text);
    onSearch?.(text);
  };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '0 12px', borderRadius: 12, border: `1px solid ${theme.border}`, background: theme.card }}>
        <Icon name="search-outline" size={18} color={theme.textSecondary} />
        <input
          type="search"
          value={search}
          placeholder={searchPlaceholder}
          aria-label={searchPlaceholder}
          autoCorrect="off"
          autoCapitalize="none"
          autoComplete="off"
          spellCheck={false}
          enterKeyHint="search"
          onChange={(event) => {
            change(event.target.value);
          }}
          style={{ flex: 1, minWidth: 0, padding: '12px 0', border: 'none', outline: 'none', background: 'transparent', color: theme.text, fontFamily: FONT.regular, fontSize: 15 }}
        />
        {search !== '' && (
          <button
            type="button"
            aria-label="Clear search"
            onClick={() => {
              change('');
            }}
            style={{ display: 'flex', padding: 4, border: 'none', background: 'transparent', color: theme.textSecondary, cursor: 'pointer' }}
          >
            <Icon name="close-circle" size={18} />
          </button>
        )}
      </div>

      {loading ? (
        <div style={{ display: 'flex', justifyContent: 'center', padding: 24 }}>
          <Spinner label="Loading" color={theme.primary} size={24} />
        </div>
      ) : rows.length === 0 ? (
        <div style={{ padding: '24px 16px', textAlign: 'center' }}>
          <p style={{ margin: 0, fontFamily: FONT.medium, fontSize: 15, color: theme.text }}>{emptyLabel}</p>
          {emptyHint !== undefined && emptyHint !== '' && <p style={{ margin: '6px 0 0', fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{emptyHint}</p>}
        </div>
      ) : (
        <div role="radiogroup" aria-label={searchPlaceholder} style={{ display: 'flex', flexDirection: 'column', borderRadius: 12, border: `1px solid ${theme.border}`, background: theme.card, overflow: 'hidden' }}>
          {rows.map((row, at) => {
            const key = keyExtractor(row);
            const label = labelExtractor(row);
            const sublabel = sublabelExtractor?.(row);
            const badge = badgeExtractor?.(row);
            const on = chosen !== null && key === chosen;
            return (
              <button
                key={key}
                type="button"
                role="radio"
                aria-checked={on}
                aria-label={label}
                onClick={() => {
                  onSelect(row);
                }}
                style={{
                  display: 'flex',
                  alignItems: 'center',
                  gap: 12,
                  padding: '12px 14px',
                  border: 'none',
                  borderTop: at === 0 ? 'none' : `1px solid ${theme.border}`,
                  background: on ? theme.tint : 'transparent',
                  textAlign: 'left',
                  cursor: 'pointer',
                }}
              >
                <span style={{ flex: 1, minWidth: 0 }}>
                  <span style={{ ...clampLines(2), fontFamily: FONT.medium, fontSize: 15, color: theme.text }}>{label}</span>
                  {sublabel !== undefined && sublabel !== null && sublabel !== '' && (
                    <span style={{ display: 'block', overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>
                      {sublabel}
                    </span>
                  )}
                </span>
                {badge !== undefined && badge !== null && badge !== '' && (
                  <span style={{ padding: '2px 8px', borderRadius: 999, background: theme.tint, color: theme.primaryOnTint, fontFamily: FONT.semiBold, fontSize: 12, whiteSpace: 'nowrap' }}>{badge}</span>
                )}
                <Icon name={on ? 'checkmark-circle' : 'ellipse-outline'} size={22} color={on ? theme.primary : theme.border} />
              </button>
            );
          })}
          {hidden > 0 && <p style={{ margin: 0, padding: '10px 14px', borderTop: `1px solid ${theme.border}`, fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{moreRowsText(hidden)}</p>}
        </div>
      )}
      {footer}
    </div>
  );
}
