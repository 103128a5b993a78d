import { type CSSProperties, type SyntheticEvent, useEffect, useRef, useState } from 'react';
import { openExternalUrl } from '../desktop/openExternalUrl';
import { useAuth } from '../shell/session/AuthContext';
import { authService } from '../shell/session/authService';
import { PRIVACY_POLICY_URL, TERMS_OF_USE_URL } from '../shell/root/legal';
import { Mascot } from '../shell/mascot/Mascot';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { useKeyboardInset } from '../shell/useKeyboardInset';
import { errorText } from '../shell/json';
import { AuthDivider } from './AuthDivider';
import type { AuthAction } from './authErrors';
import { FeedbackNotice, FeedbackSheet } from './AuthFeedback';
import { authLayout } from './authLayout';
import {
  actionOutcome,
  coversEyes,
  isAccepted,
  isMissingSession,
  SESSION_MISSING_NOTICE,
  signUpRefusedNotice,
  signUpToast,
  validateWelcomeForm,
  verificationAfterSignUp,
  type WelcomeForm,
  type WelcomeTab,
  welcomeSubtitle,
} from './authScreenRules';
import { AuthTextField } from './AuthTextField';
import { MIN_PASSWORD_LENGTH } from './authValidation';
import { Spinner } from '../shell/widgets/Spinner';
import { GoogleSignInButton } from './GoogleSignInButton';
import { sendCodeAgain } from './sendCodeAgain';
import { useAuthFeedback } from './useAuthFeedback';
import { useEntryRoute } from './useEntryRoute';

const EMPTY_FORM: WelcomeForm = { email: '', password: '', fullName: '', referralCode: '' };

/** The front door for a signed-out student: sign in or sign up, with the login screen's notice and mascot sheet. */
export function WelcomeScreen({ navigation }: ScreenProps<'Welcome'>) {
  const { theme } = useTheme();
  const auth = useAuth();
  const look = authLayout(theme);
  const { ref: keyboardRef, inset: keyboardInset } = useKeyboardInset<HTMLElement>();
  const [tab, setTab] = useState<WelcomeTab>('signin');
  const [form, setForm] = useState<WelcomeForm>(EMPTY_FORM);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [passwordFocused, setPasswordFocused] = useState(false);
  const [passwordRevealed, setPasswordRevealed] = useState(false);
  const goToEntry = useEntryRoute(navigation);
  const signup = tab === 'signup';
  const covering = coversEyes(passwordFocused, passwordRevealed);
  const { errors, setErrors, editField, notice, setNotice, sheet, setSheet, fail, succeed } = useAuthFeedback(signup ? 'signup' : 'login');

  useEffect(() => {
    void authService.getSavedEmail().then((saved) => {
      if (saved) setForm((current) => (current.email ? current : { ...current, email: saved }));
    });
  }, []);

  const edit = (field: keyof WelcomeForm) =>
    editField(field, (text) => {
      setForm((current) => ({ ...current, [field]: text }));
    });

  const switchTab = (next: WelcomeTab) => {
    setTab(next);
    setErrors({});
    setNotice(null);
  };

  const setBusyBoth = (on: boolean) => {
    busyRef.current = on;
    setBusy(on);
  };

  const run = async (work: () => Promise<void>) => {
    if (busyRef.current) return;
    const invalid = validateWelcomeForm(form, tab);
    setErrors(invalid);
    if (Object.keys(invalid).length > 0) return;
    setNotice(null);
    setBusyBoth(true);
    try {
      await work();
    } finally {
      setBusyBoth(false);
    }
  };

  const signIn = async () => {
    try {
      const data = await auth.login(form.email.trim(), form.password);
      if (!data) return;
      succeed();
      await goToEntry();
    } catch (error) {
      console.warn('[WelcomeScreen] Login error:', errorText(error));
      if (isMissingSession(error)) setNotice(SESSION_MISSING_NOTICE);
      else fail(error, form.email);
    }
  };

  const signUp = async () => {
    try {
      const response = await authService.register(form.fullName.trim(), form.email.trim(), form.password, form.referralCode.trim());
      if (!isAccepted(response)) {
        setNotice(signUpRefusedNotice(response.data));
        return;
      }
      succeed();
      showToast(signUpToast(response.data, 'welcome'));
      navigation.navigate('Verification', verificationAfterSignUp(form.email, response.data));
    } catch (error) {
      console.warn('[WelcomeScreen] Registration error:', errorText(error));
      fail(error, form.email);
    }
  };

  const submit = () => run(signup ? signUp : signIn);

  // A new code first, so that the code screen only counts down when one went out.
  const resend = async () => {
    if (busyRef.current) return;
    setBusyBoth(true);
    const params = await sendCodeAgain(form.email, 'WelcomeScreen');
    setBusyBoth(false);
    navigation.navigate('Verification', params);
  };

  const onAction = (action: AuthAction) => {
    setSheet(null);
    setNotice(null);
    const outcome = actionOutcome(action.id, signup ? 'welcome-signup' : 'welcome-signin');
    if (outcome.kind === 'open') navigation.navigate(outcome.route);
    else if (outcome.kind === 'tab') switchTab(outcome.tab);
    else if (outcome.kind === 'retry') void submit();
    else if (outcome.kind === 'resend') void resend();
    else if (action.id === 'dismiss' && signup && errors.email) {
      // "Use another email": start the address again.
      setForm((current) => ({ ...current, email: '' }));
      setErrors({});
    }
  };

  const onSubmit = (event: SyntheticEvent) => {
    event.preventDefault();
    void submit();
  };

  const openOutside = (url: string) => {
    openExternalUrl(url).catch(() => undefined);
  };

  const tabButton = (selected: boolean): CSSProperties => ({
    flex: 1,
    padding: '10px 0',
    border: 'none',
    borderRadius: 10,
    background: selected ? theme.card : 'transparent',
    color: selected ? theme.text : theme.textSecondary,
    boxShadow: selected ? '0 1px 4px rgba(15,23,42,0.12)' : 'none',
    fontFamily: 'DMSans-SemiBold, system-ui, sans-serif',
    fontSize: 15,
    cursor: 'pointer',
  });

  return (
    <main ref={keyboardRef} style={{ ...look.page, paddingBottom: keyboardInset }}>
      <div style={look.column}>
        <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 10, textAlign: 'center' }}>
          <Mascot size={100} mood={signup ? 'happy' : 'encouraging'} covering={covering} />
          <h1 style={look.title}>{signup ? 'Create your account' : 'Welcome back'}</h1>
          <p style={look.subtitle}>{welcomeSubtitle(tab, covering)}</p>
        </div>
        <div role="tablist" aria-label="Sign in or sign up" style={{ display: 'flex', gap: 4, padding: 4, borderRadius: 12, background: theme.tint }}>
          <button type="button" role="tab" aria-selected={!signup} style={tabButton(!signup)} onClick={() => { switchTab('signin'); }}>
            Sign In
          </button>
          <button type="button" role="tab" aria-selected={signup} style={tabButton(signup)} onClick={() => { switchTab('signup'); }}>
            Sign Up
          </button>
        </div>
        <FeedbackNotice
          message={notice}
          onAction={onAction}
          onClose={() => {
            setNotice(null);
          }}
        />
        <form aria-label={signup ? 'Create account' : 'Sign in'} onSubmit={onSubmit} noValidate style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
          {signup ? (
            <AuthTextField label="Full name" value={form.fullName} onChangeText={edit('fullName')} placeholder="Your name" icon="person" error={errors.fullName} autoCapitalize="words" autoComplete="name" />
          ) : null}
          <AuthTextField
            label="Email"
            value={form.email}
            onChangeText={edit('email')}
            placeholder="you@example.com"
            icon="mail-outline"
            error={errors.email}
            keyboardType="email-address"
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            autoComplete="email"
          />
          <AuthTextField
            label="Password"
            value={form.password}
            onChangeText={edit('password')}
            placeholder={signup ? `At least ${String(MIN_PASSWORD_LENGTH)} characters` : 'Your password'}
            icon="lock-closed"
            isPassword
            error={errors.password}
            autoCapitalize="none"
            autoComplete={signup ? 'new-password' : 'current-password'}
            onFocusChange={setPasswordFocused}
            onRevealChange={setPasswordRevealed}
          />
          {signup ? (
            <AuthTextField
              label="Referral code"
              value={form.referralCode}
              onChangeText={edit('referralCode')}
              placeholder="Optional"
              autoCapitalize="characters"
              hint="Got a code from a friend? Enter it here."
            />
          ) : (
            <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
              <button type="button" style={look.link} onClick={() => { navigation.navigate('ForgotPassword'); }}>
                Forgot password?
              </button>
            </div>
          )}
          <button type="submit" disabled={busy} aria-busy={busy} style={look.primaryButton(busy)}>
            {busy ? <Spinner label={signup ? 'Creating your account' : 'Signing in'} /> : signup ? 'Create account' : 'Sign in'}
          </button>
        </form>
        <AuthDivider />
        <GoogleSignInButton label={signup ? 'Sign up with Google' : 'Continue with Google'} onSuccess={() => void goToEntry()} />
        {signup ? (
          <p style={{ ...look.footer, fontSize: 14 }}>
            By creating an account you agree to our{' '}
            <button type="button" style={look.link} onClick={() => { openOutside(TERMS_OF_USE_URL); }}>
              Terms
            </button>{' '}
            and{' '}
            <button type="button" style={look.link} onClick={() => { openOutside(PRIVACY_POLICY_URL); }}>
              Privacy Policy
            </button>
            .
          </p>
        ) : (
          <p style={{ ...look.footer, fontSize: 14 }}>
            Trouble signing in? Reach out from{' '}
            <button
              type="button"
              style={look.link}
              onClick={() => {
                if (navigation.canOpen('HelpSupport')) navigation.navigate('HelpSupport', { topic: 'Signing in' });
              }}
            >
              Help &amp; Support
            </button>
            .
          </p>
        )}
      </div>
      <FeedbackSheet
        message={sheet}
        onAction={onAction}
        onClose={() => {
          setSheet(null);
        }}
      />
    </main>
  );
}
