import { type CSSProperties, useEffect, useState } from 'react';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { bookBadge, type LiteratureText, searchBooks } from '../libraryRules';
import { libraryService } from '../libraryService';
import { SearchField } from '../materials/SearchField';

const { regular: REGULAR, medium: MEDIUM, semiBold: SEMIBOLD } = FONT;

/** The square behind a book's icon, by theme. */
const BOOK_SQUARE = { dark: '#333', light: '#E0E7FF' } as const;

/** The exam's set literature texts, searchable by title or author. */
export function LiteratureScreen({ navigation }: ScreenProps<'Literature'>) {
  const { theme } = useTheme();
  const [books, setBooks] = useState<readonly LiteratureText[]>([]);
  const [loading, setLoading] = useState(true);
  const [query, setQuery] = useState('');
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const run = useLatestRequest();

  useEffect(() => {
    void run(
      libraryService.getLiteratureTexts,
      (list) => {
        setBooks(list);
        setFailed(false);
        setLoading(false);
      },
      (error: unknown) => {
        console.warn('[LiteratureScreen] Could not load the literature texts:', error);
        showToast({ type: 'error', text1: 'Error', text2: 'Could not load literature texts.' });
        setBooks([]);
        setFailed(true);
        setLoading(false);
      },
    );
  }, [run, attempt]);

  const shown = searchBooks(books, query);

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="Literature text"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      {loading ? (
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading the literature texts" color={theme.primary} size={48} />
        </div>
      ) : failed ? (
        <LoadFailed
          title="Could not load literature texts."
          onRetry={() => {
            setLoading(true);
            setAttempt((count) => count + 1);
          }}
        />
      ) : (
        <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
          <div style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box' }}>
            <SearchField value={query} onChange={setQuery} placeholder="Search books, authors..." />
            {shown.length === 0 ? (
              <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: '48px 0' }}>
                <Icon name="library-outline" size={56} color={theme.textSecondary} />
                <p style={{ margin: 0, fontFamily: MEDIUM, fontSize: 16, color: theme.textSecondary }}>No books found.</p>
              </div>
            ) : (
              <ul style={{ listStyle: 'none', margin: '16px 0 0', padding: 0, display: 'flex', flexDirection: 'column', gap: 12 }}>
                {shown.map((book, at) => (
                  <li key={`${book.id}:${String(at)}`}>
                    <BookCard
                      book={book}
                      onPress={() => {
                        navigation.navigate('LiteratureDetail', { bookId: book.id, bookTitle: book.title, author: book.author });
                      }}
                    />
                  </li>
                ))}
              </ul>
            )}
          </div>
        </div>
      )}
    </div>
  );
}

function BookCard({ book, onPress }: { book: LiteratureText; onPress: () => void }) {
  const { theme, isDarkMode } = useTheme();
  const card: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 14,
    width: '100%',
    padding: 14,
    borderRadius: 16,
    border: `1px solid ${theme.border}`,
    background: theme.card,
    textAlign: 'left',
    cursor: 'pointer',
  };
  const oneLine: CSSProperties = { overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' };
  return (
    <button type="button" onClick={onPress} style={card}>
      <span
        style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', flexShrink: 0, width: 56, height: 56, borderRadius: 12, background: isDarkMode ? BOOK_SQUARE.dark : BOOK_SQUARE.light }}
      >
        <Icon name="book-outline" size={28} color={theme.primary} />
      </span>
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', alignItems: 'flex-start', gap: 3 }}>
        <span style={{ ...oneLine, maxWidth: '100%', fontFamily: SEMIBOLD, fontSize: 16, color: theme.text }}>{book.title}</span>
        <span style={{ ...oneLine, maxWidth: '100%', fontFamily: REGULAR, fontSize: 14, color: theme.textSecondary }}>{`by ${book.author}`}</span>
        <span style={{ marginTop: 4, padding: '2px 8px', borderRadius: 8, background: theme.tint, color: theme.primaryOnTint, fontFamily: MEDIUM, fontSize: 12 }}>{bookBadge(book)}</span>
      </span>
      <Icon name="chevron-forward" size={20} color={theme.textSecondary} />
    </button>
  );
}
