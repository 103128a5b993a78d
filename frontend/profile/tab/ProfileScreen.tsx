import { type CSSProperties, useCallback, useEffect, useRef, useState } from 'react';
import { deleteAccount, type DeletionTexts, endLocalSession } from '../../accounts/accountDeletion';
import { showDialog } from '../../desktop/dialogShim';
import { onCameoSetting, isCameoEnabled, loadCameoSetting, setCameoEnabled } from '../../onboarding/cameoSetting';
import { ensureAiConsent, getAiConsent, onAiConsentChange, setAiConsent } from '../../shell/ai/aiConsent';
import type { RouteName } from '../../shell/navigation/routes';
import { NOT_AFFILIATED_NOTICE, PRIVACY_POLICY_URL, TERMS_OF_USE_URL } from '../../shell/root/legal';
import type { TabScreenProps } from '../../shell/navigation/tabScreenProps';
import { openLink } from '../../shell/outsideLinks';
import { useAuth } from '../../shell/session/AuthContext';
import { authService } from '../../shell/session/authService';
import { APP_VERSION, STORE_LISTING_URL } from '../../shell/session/config';
import { getErrorMessage } from '../../shell/session/errorMessage';
import { FONT, statusColours } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useToastClearance } from '../../shell/toastClearance';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { useMounted } from '../../shell/useMounted';
import { Icon } from '../../shell/widgets/Icon';
import {
  type ConfirmWords,
  DELETE_WORDS,
  EXIT_GUEST_WORDS,
  GUEST_WORDS,
  OFFLINE_CHIP,
  type ProfileRow,
  profileGroups,
  type RowAction,
  type RowSetting,
  shownIdentity,
  SIGN_OUT_WORDS,
} from './profileRules';
import { plainButton, RowGroupView, RowView, Switch } from './ProfileRows';
import { useNewsAndOffers } from './useNewsAndOffers';


const DELETION_TEXTS: DeletionTexts = {
  failureTitle: 'Could not delete account',
  failureText: (error) => getErrorMessage(error, 'Please try again.'),
  successTitle: 'Account deleted',
};

/** One OK/Cancel question on the desktop: OK is the destructive choice. */
function confirm(words: ConfirmWords, onConfirm: () => void): void {
  showDialog(words.title, words.message, [
    { text: words.cancel, style: 'cancel' },
    { text: words.confirm, style: 'destructive', onPress: onConfirm },
  ]);
}

function openOrSay(url: string, failure: { text1: string; text2?: string }): void {
  void openLink(url, 'web').then((opened) => {
    if (!opened) showToast({ type: 'error', ...failure });
  });
}

/** The Profile tab: who is signed in, the study tools without a tab, the account, preferences and support. */
export function ProfileScreen({ navigation }: TabScreenProps) {
  const { theme, isDarkMode, toggleTheme } = useTheme();
  const auth = useAuth();
  const { user, isGuest, isOffline } = auth;
  const mounted = useMounted();

  const [storedSession, setStoredSession] = useState<unknown>(null);
  const [aiSharing, setAiSharing] = useState(false);
  const [cameo, setCameo] = useState(isCameoEnabled);
  const [deleting, setDeleting] = useState(false);
  const news = useNewsAndOffers(user);
  // Toasts of the settings appear below the name, not over it.
  const header = useRef<HTMLElement>(null);
  useToastClearance(header);

  const runSession = useLatestRequest();
  const runConsent = useLatestRequest();
  const runCameo = useLatestRequest();

  // Without a user in the context the stored session names the student.
  useEffect(() => {
    if (user === null && !isGuest) void runSession(() => authService.getSession(), setStoredSession);
  }, [isGuest, runSession, user]);

  // The tab stays mounted out of sight: a consent given or taken back elsewhere (the chat) shows here.
  useEffect(() => {
    const readConsent = () => void runConsent(getAiConsent, setAiSharing);
    readConsent();
    void runCameo(loadCameoSetting, setCameo);
    const stopConsent = onAiConsentChange(readConsent);
    const stopCameo = onCameoSetting(setCameo);
    return () => {
      stopConsent();
      stopCameo();
    };
  }, [runCameo, runConsent]);

  const identity = shownIdentity(user ?? storedSession);
  const canOpen = useCallback((route: RouteName) => navigation.canOpen(route), [navigation]);
  const groups = profileGroups({ isGuest, canOpen, privacyUrl: PRIVACY_POLICY_URL, termsUrl: TERMS_OF_USE_URL, storeUrl: STORE_LISTING_URL, version: APP_VERSION });

  const toggleAiSharing = (next: boolean) => {
    if (next) {
      void runConsent(ensureAiConsent, setAiSharing);
      return;
    }
    setAiSharing(false);
    // Also drops a consent read still under way.
    void runConsent(() => setAiConsent(false), () => undefined);
    showToast({ type: 'info', text1: 'Vale AI data sharing is off', text2: 'Vale will ask again before sending anything.' });
  };

  const toggleCameo = (next: boolean) => {
    setCameo(next);
    setCameoEnabled(next);
  };

  const settings: Record<RowSetting, { on: boolean; change: (next: boolean) => void }> = {
    news: { on: news.on, change: news.toggle },
    aiSharing: { on: aiSharing, change: toggleAiSharing },
    cameo: { on: cameo, change: toggleCameo },
    darkMode: { on: isDarkMode, change: toggleTheme },
  };

  const removeAccount = async () => {
    setDeleting(true);
    await deleteAccount({ auth, navigation, texts: DELETION_TEXTS, caller: 'ProfileScreen' });
    if (mounted.current) setDeleting(false);
  };

  const actions: Record<RowAction, () => void> = {
    deleteAccount: () => {
      if (!deleting) confirm(DELETE_WORDS, () => void removeAccount());
    },
    privacy: () => { openOrSay(PRIVACY_POLICY_URL, { text1: 'Could not open Privacy Policy' }); },
    terms: () => { openOrSay(TERMS_OF_USE_URL, { text1: 'Could not open Terms of Use' }); },
    rate: () => { openOrSay(STORE_LISTING_URL, { text1: 'Could not open the store', text2: 'Please search for Mentorvale in your app store.' }); },
  };

  const signOut = () => {
    confirm(SIGN_OUT_WORDS, () => {
      void endLocalSession(auth, 'ProfileScreen').then(() => {
        navigation.reset([{ name: 'Welcome' }]);
      });
    });
  };

  const exitGuestMode = () => {
    confirm(EXIT_GUEST_WORDS, () => {
      void auth
        .exitGuestMode()
        .catch((error: unknown) => {
          console.warn('[ProfileScreen] Could not leave guest mode:', error);
        })
        .then(() => {
          navigation.reset([{ name: 'Welcome' }]);
        });
    });
  };

  const rowView = (row: ProfileRow, first: boolean) => {
    const shared = { icon: row.icon, title: row.title, subtitle: row.subtitle, first };
    switch (row.kind) {
      case 'link':
        return <RowView key={row.key} {...shared} onPress={() => { navigation.navigate(row.route); }} />;
      case 'action':
        return (
          <RowView
            key={row.key}
            {...shared}
            onPress={actions[row.action]}
            busyLabel={row.action === 'deleteAccount' && deleting ? 'Deleting your account' : undefined}
          />
        );
      case 'switch': {
        const setting = settings[row.setting];
        return <RowView key={row.key} {...shared} control={<Switch on={setting.on} label={row.spoken} onChange={setting.change} />} />;
      }
      case 'info':
        return <RowView key={row.key} {...shared} />;
    }
  };

  const page: CSSProperties = { display: 'flex', flexDirection: 'column', gap: 22, padding: '20px 20px 32px', boxSizing: 'border-box', width: '100%', background: theme.background, color: theme.text, fontFamily: FONT.regular };
  const wideButton: CSSProperties = { ...plainButton, width: '100%', height: 50, borderRadius: 14, textAlign: 'center', fontFamily: FONT.bold, fontSize: 16 };
  const notice = <p style={{ margin: 0, color: theme.textSecondary, fontSize: 11, lineHeight: 1.5, textAlign: 'center' }}>{NOT_AFFILIATED_NOTICE}</p>;
  const groupViews = groups.map((group) => (
    <RowGroupView key={group.title} title={group.title}>
      {group.rows.map((row, index) => rowView(row, index === 0))}
    </RowGroupView>
  ));

  if (isGuest) {
    return (
      <div style={page}>
        <header ref={header} style={{ display: 'flex', alignItems: 'center', gap: 14 }}>
          <span style={{ width: 60, height: 60, borderRadius: 30, background: theme.tint, display: 'flex', alignItems: 'center', justifyContent: 'center', flexShrink: 0 }}>
            <Icon name="person" size={28} color={theme.primary} />
          </span>
          <div style={{ flex: 1, minWidth: 0 }}>
            <h1 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 20 }}>{GUEST_WORDS.title}</h1>
            <div style={{ color: theme.textSecondary, fontSize: 14, marginTop: 2 }}>{GUEST_WORDS.subtitle}</div>
          </div>
          <span style={{ padding: '4px 10px', borderRadius: 999, background: theme.tint, color: theme.primaryOnTint, fontFamily: FONT.bold, fontSize: 11, letterSpacing: 1 }}>{GUEST_WORDS.pill}</span>
        </header>
        <section aria-labelledby="profile-guest-card" style={{ display: 'flex', flexDirection: 'column', gap: 10, padding: 18, borderRadius: 16, background: theme.tint, border: `1px solid ${theme.primary}` }}>
          <h2 id="profile-guest-card" style={{ margin: 0, fontFamily: FONT.bold, fontSize: 17 }}>{GUEST_WORDS.cardTitle}</h2>
          <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14, lineHeight: 1.45 }}>{GUEST_WORDS.cardText}</p>
          <button type="button" onClick={() => { navigation.navigate('SignUp'); }} style={{ ...wideButton, background: theme.primaryFill, color: '#FFFFFF' }}>
            {GUEST_WORDS.signUp}
          </button>
          <button type="button" onClick={() => { navigation.navigate('Login'); }} style={{ ...wideButton, height: 44, color: theme.primary, fontFamily: FONT.semiBold, fontSize: 14 }}>
            {GUEST_WORDS.signIn}
          </button>
        </section>
        {groupViews}
        <button type="button" onClick={exitGuestMode} style={{ ...wideButton, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text }}>
          Exit guest mode
        </button>
        {notice}
      </div>
    );
  }

  return (
    <div style={page}>
      <header ref={header} style={{ display: 'flex', alignItems: 'center', gap: 14 }}>
        <span aria-hidden="true" style={{ width: 60, height: 60, borderRadius: 30, background: theme.primaryFill, color: '#FFFFFF', display: 'flex', alignItems: 'center', justifyContent: 'center', flexShrink: 0, fontFamily: FONT.bold, fontSize: 22 }}>
          {identity.initials}
        </span>
        <div style={{ flex: 1, minWidth: 0 }}>
          <h1 title={identity.name} style={{ margin: 0, fontFamily: FONT.bold, fontSize: 20, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{identity.name}</h1>
          {identity.email !== '' && <div title={identity.email} style={{ color: theme.textSecondary, fontSize: 14, marginTop: 2, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{identity.email}</div>}
        </div>
        {canOpen('EditProfile') && (
          <button
            type="button"
            aria-label="Edit profile"
            title="Edit profile"
            onClick={() => { navigation.navigate('EditProfile'); }}
            style={{ ...plainButton, width: 40, height: 40, borderRadius: 20, flexShrink: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.card, border: `1px solid ${theme.border}` }}
          >
            <Icon name="create-outline" size={18} color={theme.text} />
          </button>
        )}
      </header>
      {isOffline && (
        <div role="status" style={{ display: 'flex', alignItems: 'center', gap: 8, alignSelf: 'flex-start', padding: '6px 12px', borderRadius: 999, background: theme.tint, color: theme.textSecondary, fontFamily: FONT.medium, fontSize: 13 }}>
          <Icon name="cloud-offline-outline" size={16} color={theme.textSecondary} />
          {OFFLINE_CHIP}
        </div>
      )}
      {groupViews}
      <button type="button" onClick={signOut} style={{ ...wideButton, border: `1px solid ${statusColours(theme).danger}`, background: 'transparent', color: statusColours(theme).danger }}>
        Sign out
      </button>
      {notice}
    </div>
  );
}
