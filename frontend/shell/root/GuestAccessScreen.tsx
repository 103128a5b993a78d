import type { CSSProperties } from 'react';
import { DEFAULT_FEATURE, GUEST_GATE_TITLE, guestGateText } from '../session/guestAccess';
import { Icon } from '../widgets/Icon';
import { messagePageStyle } from '../widgets/messagePageStyle';
import { useNavigation, useRoute } from '../navigation/StackNavigator';
import { useTheme } from '../theme/ThemeContext';

export interface GuestAccessScreenProps {
  /** The feature title; read from the route's `feature` param when not given. */
  feature?: string;
}

/** What a guest sees in place of a screen that needs an account. */
export function GuestAccessScreen({ feature }: GuestAccessScreenProps) {
  const { theme } = useTheme();
  const navigation = useNavigation();
  const route = useRoute();
  const { params } = route;
  const fromRoute = typeof params?.feature === 'string' ? params.feature : undefined;
  const title = feature ?? fromRoute ?? DEFAULT_FEATURE;

  const { page, disc } = messagePageStyle(theme);
  const button = (filled: boolean): CSSProperties => ({
    width: '100%',
    maxWidth: 360,
    padding: '14px 18px',
    borderRadius: 14,
    border: filled ? 'none' : `1.5px solid ${theme.primary}`,
    background: filled ? theme.primaryFill : 'transparent',
    color: filled ? '#FFFFFF' : theme.primary,
    fontFamily: 'DMSans-SemiBold, system-ui, sans-serif',
    fontSize: 16,
    cursor: 'pointer',
  });
  const link: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 6,
    marginTop: 6,
    border: 'none',
    background: 'transparent',
    color: theme.textSecondary,
    fontFamily: 'DMSans-Medium, system-ui, sans-serif',
    fontSize: 15,
    cursor: 'pointer',
  };

  return (
    <main style={page}>
      <div style={disc}>
        <Icon name="lock-closed" size={38} color={theme.primary} />
      </div>
      <h1 style={{ margin: 0, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 24 }}>{GUEST_GATE_TITLE}</h1>
      <p style={{ margin: 0, maxWidth: 440, color: theme.textSecondary, fontSize: 16, lineHeight: 1.5 }}>{guestGateText(title)}</p>
      <button type="button" style={button(true)} onClick={() => { navigation.navigate('Login'); }}>
        Sign in
      </button>
      <button type="button" style={button(false)} onClick={() => { navigation.navigate('SignUp'); }}>
        Create an account
      </button>
      <button type="button" style={button(false)} onClick={() => { navigation.navigate('GuestPractice'); }}>
        Try free practice questions
      </button>
      <button type="button" style={link} onClick={() => { navigation.reset([{ name: 'MainTabs' }]); }}>
        <Icon name="arrow-back" size={18} />
        Keep browsing as guest
      </button>
    </main>
  );
}
