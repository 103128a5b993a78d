import { useEffect, useState } from 'react';
import type { Navigation, RouteProp } from '../../shell/navigation/StackNavigator';
import { LibraryRow } from '../LibraryRow';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { fileCountLine, searchCategories, type StudyCategory, tintOf } from '../libraryRules';
import { libraryService } from '../libraryService';
import { SearchField } from './SearchField';


/** The route's props, or the main tabs' (whose tab links this screen does not use). */
export interface StudyMaterialsScreenProps {
  navigation: Navigation;
  /** Present when opened as the "StudyMaterials" route; absent as the Study tab. */
  route?: RouteProp<'StudyMaterials'>;
}

/** The study-material categories: the Study tab, and the "StudyMaterials" route. */
export function StudyMaterialsScreen({ navigation, route }: StudyMaterialsScreenProps) {
  const { theme } = useTheme();
  const [categories, setCategories] = useState<readonly StudyCategory[]>([]);
  const [loading, setLoading] = useState(true);
  const [query, setQuery] = useState('');
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const run = useLatestRequest();

  useEffect(() => {
    void run(
      libraryService.getCategories,
      (list) => {
        setCategories(list);
        setFailed(false);
        setLoading(false);
      },
      (error: unknown) => {
        console.warn('[StudyMaterialsScreen] Could not load the categories:', error);
        showToast({ type: 'error', text1: 'Error', text2: 'Could not load study categories.' });
        setCategories([]);
        setFailed(true);
        setLoading(false);
      },
    );
  }, [run, attempt]);

  // As a tab the screen is the main tabs' own page: going back would leave them.
  const showBack = route !== undefined && navigation.canGoBack();
  const shown = searchCategories(categories, query);

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="Study Materials"
        showBack={showBack}
        onBack={() => {
          navigation.goBack();
        }}
      />
      {loading ? (
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading the study categories" color={theme.primary} size={36} />
        </div>
      ) : failed ? (
        <LoadFailed
          title="Could not load study categories."
          onRetry={() => {
            setLoading(true);
            setAttempt((count) => count + 1);
          }}
        />
      ) : (
        <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
          <div style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box' }}>
            <SearchField value={query} onChange={setQuery} placeholder="Search subjects..." />
            <ul style={{ listStyle: 'none', margin: '16px 0 0', padding: 0, display: 'flex', flexDirection: 'column', gap: 10 }}>
              {shown.map((category, at) => (
                <li key={`${category._id}:${String(at)}`}>
                  <CategoryRow
                    category={category}
                    onPress={() => {
                      navigation.navigate('StudyMaterialDetail', { categoryId: category._id, categoryName: category.title });
                    }}
                  />
                </li>
              ))}
            </ul>
          </div>
        </div>
      )}
    </div>
  );
}

function CategoryRow({ category, onPress }: { category: StudyCategory; onPress: () => void }) {
  const { theme } = useTheme();
  return (
    <LibraryRow
      icon={category.icon}
      iconColor={category.color}
      tint={tintOf(category.color)}
      title={category.title}
      line={fileCountLine(category)}
      trailing={<Icon name="chevron-forward" size={20} color={theme.textSecondary} />}
      onPress={onPress}
    />
  );
}
