import type { CSSProperties } from 'react';
import { Icon } from '../shell/widgets/Icon';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { useTheme } from '../shell/theme/ThemeContext';
import { shownCategories } from './examCategories';

/** "Practice UTME": the exam categories, each opening the test set-up. */
export function ExamCategoryScreen({ navigation }: ScreenProps<'ExamCategory'>) {
  const { theme } = useTheme();
  const card: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 14,
    width: '100%',
    padding: 16,
    borderRadius: 16,
    border: `1px solid ${theme.border}`,
    background: theme.card,
    color: theme.text,
    textAlign: 'left',
    cursor: 'pointer',
  };
  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text }}>
      <ScreenHeader
        title="Practice UTME"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <main style={{ flex: 1, overflowY: 'auto', padding: '16px 20px', display: 'flex', flexDirection: 'column', gap: 12 }}>
        <h2 style={{ margin: 0, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 22 }}>What would you like to practice?</h2>
        <p style={{ margin: 0, color: theme.textSecondary, fontSize: 15 }}>Choose a category to start your UTME preparation.</p>
        {shownCategories().map((category) => (
          <button
            key={category.id}
            type="button"
            style={card}
            onClick={() => {
              navigation.navigate('ExamConfig', { categoryId: category.id, categoryTitle: category.title });
            }}
          >
            <span style={{ display: 'flex', padding: 12, borderRadius: 12, background: '#EEF2FF' }}>
              <Icon name="school" size={26} color="#4F46E5" />
            </span>
            <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
              <span style={{ fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 17 }}>{category.title}</span>
              <span style={{ color: theme.textSecondary, fontSize: 14 }}>{category.description}</span>
            </span>
            <span aria-hidden="true" style={{ fontSize: 22, color: theme.textSecondary }}>
              ›
            </span>
          </button>
        ))}
      </main>
    </div>
  );
}
