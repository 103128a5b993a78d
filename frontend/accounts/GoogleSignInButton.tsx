import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { useAuth } from '../shell/session/AuthContext';
import type { UserSession } from '../shell/session/authService';
import { googleAuth, NOT_CONFIGURED } from '../shell/session/googleAuth';
import { nonEmptyText } from '../shell/json';
import { useIsFocused } from '../shell/navigation/StackNavigator';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { CONNECTION_HINT, isConnectionFailure } from './authErrors';
import { GoogleMark } from './GoogleMark';
import { type BrowserChoice, type BrowserTarget, browserChoice, prepareBrowser } from './googleSignIn';
import { Spinner } from '../shell/widgets/Spinner';

export interface GoogleSignInButtonProps {
  onSuccess?: (user: UserSession) => void;
  label?: string;
  style?: CSSProperties;
  /** How the browser is reached; the page's own by default. */
  browser?: () => BrowserChoice;
}

const FAILED_FALLBACK = 'Could not complete sign-in. Please try again.';
const FAILED_OFFLINE = `Mentorvale could not be reached. ${CONNECTION_HINT}`;

/** Google sign-in through the system browser, from the welcome, login and sign-up screens. */
export function GoogleSignInButton({ onSuccess, label = 'Continue with Google', style, browser = browserChoice }: GoogleSignInButtonProps) {
  const { theme } = useTheme();
  const auth = useAuth();
  const focused = useIsFocused();
  const [busy, setBusy] = useState(false);
  // Set within the press, so a second press in the same tick is ignored.
  const running = useRef(false);
  // Each time the screen is left the visit changes; a sign-in from an earlier visit is abandoned.
  const visit = useRef(0);
  const successRef = useRef(onSuccess);
  useEffect(() => {
    successRef.current = onSuccess;
  });
  // The running sign-in's poll loop, stopped when the screen is left.
  const polling = useRef<AbortController | null>(null);
  useEffect(() => {
    if (focused) return;
    visit.current += 1;
    polling.current?.abort();
  }, [focused]);
  useEffect(
    () => () => {
      visit.current += 1;
      polling.current?.abort();
    },
    [],
  );

  const press = () => {
    if (running.current) return;
    if (!googleAuth.isAvailable()) {
      showToast({ type: 'info', text1: 'Google sign-in is not ready', text2: NOT_CONFIGURED, durationMs: 5000 });
      return;
    }
    running.current = true;
    setBusy(true);
    const startedIn = visit.current;
    const stillHere = () => visit.current === startedIn;
    let target: BrowserTarget | null = null;
    const controller = new AbortController();
    polling.current = controller;
    void (async () => {
      try {
        target = prepareBrowser(browser());
        const opened = target;
        // The start request may answer after the screen was left: then no browser is opened.
        const openIfHere = (url: string) => {
          controller.signal.throwIfAborted();
          return opened.open(url);
        };
        const session = await googleAuth.signInWithDesktopBrowser(openIfHere, { signal: controller.signal });
        opened.close();
        if (!stillHere()) return;
        const user = await auth.loginWithDesktopSession(session);
        const name = nonEmptyText(user.name);
        showToast({ type: 'success', text1: 'Signed in', text2: name ? `Welcome, ${name}!` : 'Welcome!' });
        successRef.current?.(user);
      } catch (error) {
        target?.close();
        if (!stillHere()) return;
        const message = isConnectionFailure(error) ? FAILED_OFFLINE : error instanceof Error ? nonEmptyText(error.message) : nonEmptyText(error);
        showToast({ type: 'error', text1: 'Google Sign-In failed', text2: message ?? FAILED_FALLBACK });
      } finally {
        if (polling.current === controller) polling.current = null;
        running.current = false;
        setBusy(false);
      }
    })();
  };

  return (
    <button
      type="button"
      onClick={press}
      disabled={busy}
      aria-busy={busy}
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 10,
        width: '100%',
        minHeight: 50,
        padding: '12px 16px',
        borderRadius: 14,
        border: `1.2px solid ${theme.border}`,
        background: theme.card,
        color: theme.text,
        fontFamily: 'DMSans-SemiBold, system-ui, sans-serif',
        fontSize: 16,
        cursor: busy ? 'default' : 'pointer',
        opacity: busy ? 0.7 : 1,
        ...style,
      }}
    >
      {busy ? (
        <Spinner color={theme.primary} label="Signing in with Google" size={20} />
      ) : (
        <>
          <GoogleMark />
          {label}
        </>
      )}
    </button>
  );
}
