import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { studySubjectCards } from '../libraryRules';

const { regular: REGULAR, semiBold: SEMIBOLD, bold: BOLD } = FONT;

/** Study notes for the chosen subjects; a placeholder until the notes themselves exist. */
export function StudyContentScreen({ navigation, route }: ScreenProps<'StudyContent'>) {
  const { theme } = useTheme();
  const cards = studySubjectCards(route.params?.selectedSubjects, route.params?.subjectYears);
  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="Study Notes"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <div style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 12 }}>
          <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 16, color: theme.textSecondary }}>Viewing materials for:</p>
          {cards.map((card) => (
            <section key={card.key} aria-label={card.name} style={{ padding: 16, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.card }}>
              <h2 style={{ margin: 0, fontFamily: BOLD, fontSize: 18, color: theme.text }}>{card.name}</h2>
              <p style={{ margin: '2px 0 0', fontFamily: SEMIBOLD, fontSize: 14, color: theme.primary }}>{card.year}</p>
              <p style={{ margin: '10px 0 0', fontFamily: REGULAR, fontSize: 15, lineHeight: 1.5, color: theme.textSecondary }}>
                {`Study content for ${card.name} (${card.year}) will appear here. Topics, summaries, and key points to remember.`}
              </p>
              <button
                type="button"
                style={{ marginTop: 14, padding: '10px 18px', border: 'none', borderRadius: 10, background: theme.primaryFill, color: '#FFFFFF', fontFamily: SEMIBOLD, fontSize: 15, cursor: 'pointer' }}
              >
                Read Chapter 1
              </button>
            </section>
          ))}
        </div>
      </div>
    </div>
  );
}
