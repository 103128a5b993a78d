import { useEffect, useState } from 'react';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { type LiteratureSection, sectionIcon } from '../libraryRules';
import { libraryService } from '../libraryService';

const { medium: MEDIUM, bold: BOLD } = FONT;

/** A literature text's table of contents; a section opens with its text. */
export function LiteratureDetailScreen({ navigation, route }: ScreenProps<'LiteratureDetail'>) {
  const { theme } = useTheme();
  const bookId = route.params?.bookId ?? '';
  const bookTitle = route.params?.bookTitle ?? '';
  const [sections, setSections] = useState<readonly LiteratureSection[]>([]);
  const [loading, setLoading] = useState(bookId !== '');
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const run = useLatestRequest();

  useEffect(() => {
    if (bookId === '') {
      showToast({ type: 'error', text1: 'Error', text2: 'Book details missing' });
      return;
    }
    void run(
      () => libraryService.getSections(bookId),
      (list) => {
        setSections(list);
        setFailed(false);
        setLoading(false);
      },
      (error: unknown) => {
        console.warn('[LiteratureDetailScreen] Could not load the sections:', error);
        showToast({ type: 'error', text1: 'Error', text2: 'Could not load book sections.' });
        setSections([]);
        setFailed(true);
        setLoading(false);
      },
    );
  }, [run, bookId, attempt]);

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title={bookTitle}
        subtitle={route.params?.author}
        showBack
        onBack={() => {
          navigation.goBack();
        }}
        rightComponent={<Icon name="book-outline" size={24} color={theme.primary} />}
      />
      {loading ? (
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading the book's sections" color={theme.primary} size={48} />
        </div>
      ) : failed ? (
        <LoadFailed
          title="Could not load book sections."
          onRetry={() => {
            setLoading(true);
            setAttempt((count) => count + 1);
          }}
        />
      ) : (
        <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
          <div style={{ maxWidth: 960, margin: '0 auto', padding: '20px 16px 32px', boxSizing: 'border-box' }}>
            <h2 style={{ margin: '0 0 12px', fontFamily: BOLD, fontSize: 18, color: theme.text }}>Table of Contents</h2>
            {sections.length > 0 && (
              <ul style={{ listStyle: 'none', margin: 0, padding: 0, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.card, overflow: 'hidden' }}>
                {sections.map((section, at) => (
                  <li key={`${section.id}:${String(at)}`} style={{ borderBottom: at === sections.length - 1 ? 'none' : `1px solid ${theme.border}` }}>
                    <button
                      type="button"
                      onClick={() => {
                        navigation.navigate('LiteratureContent', { sectionId: section.id, sectionTitle: section.title, bookTitle, content: section.content });
                      }}
                      style={{ display: 'flex', alignItems: 'center', gap: 14, width: '100%', padding: '14px 16px', border: 'none', background: 'transparent', textAlign: 'left', cursor: 'pointer' }}
                    >
                      <Icon name={sectionIcon(section.type)} size={22} color={theme.primary} />
                      <span style={{ flex: 1, minWidth: 0, fontFamily: MEDIUM, fontSize: 16, color: theme.text }}>{section.title}</span>
                      <Icon name="chevron-forward" size={20} color={theme.textSecondary} />
                    </button>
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
