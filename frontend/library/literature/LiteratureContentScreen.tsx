import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { nonEmptyText } from '../../shell/json';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';

/** One section of a literature text, read as plain text; the text came with the route. */
export function LiteratureContentScreen({ navigation, route }: ScreenProps<'LiteratureContent'>) {
  const { theme } = useTheme();
  const content = nonEmptyText(route.params?.content);
  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title={route.params?.sectionTitle ?? ''}
        subtitle={route.params?.bookTitle}
        showBack
        onBack={() => {
          navigation.goBack();
        }}
        rightComponent={<Icon name="text-outline" size={24} color={theme.primary} />}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <p
          style={{
            maxWidth: 760,
            margin: '0 auto',
            padding: '20px 20px 40px',
            boxSizing: 'border-box',
            fontFamily: FONT.regular,
            fontSize: 18,
            lineHeight: '28px',
            textAlign: 'left',
            // The backend's line breaks divide the paragraphs.
            whiteSpace: 'pre-wrap',
            color: content === undefined ? theme.textSecondary : theme.text,
          }}
        >
          {content ?? 'Content not available.'}
        </p>
      </div>
    </div>
  );
}
