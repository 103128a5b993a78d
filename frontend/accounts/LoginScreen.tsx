import { type SyntheticEvent, useCallback, useEffect, useRef, useState } from 'react';
import { useAuth } from '../shell/session/AuthContext';
import { authService } from '../shell/session/authService';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { SESSION_REPLACED, takeSignedOutNotice } from '../shell/session/signedOutNotice';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { AuthDivider } from './AuthDivider';
import type { AuthAction } from './authErrors';
import { FeedbackNotice, FeedbackSheet } from './AuthFeedback';
import { authLayout } from './authLayout';
import { actionOutcome, isMissingSession, SESSION_MISSING_NOTICE, SESSION_REPLACED_NOTICE } from './authScreenRules';
import { AuthTextField } from './AuthTextField';
import { validateAuthForm } from './authValidation';
import { GoogleSignInButton } from './GoogleSignInButton';
import { Spinner } from '../shell/widgets/Spinner';
import { sendCodeAgain } from './sendCodeAgain';
import { useAuthFeedback } from './useAuthFeedback';
import { useEntryRoute } from './useEntryRoute';

export function LoginScreen({ navigation }: ScreenProps<'Login'>) {
  const { theme } = useTheme();
  const auth = useAuth();
  const look = authLayout(theme);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const feedback = useAuthFeedback('login');
  const { errors, setErrors, editField, notice, setNotice, sheet, setSheet, fail, succeed } = feedback;
  const goToEntry = useEntryRoute(navigation);

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void authService.getSavedEmail().then((saved) => {
      if (saved) setEmail((typed) => typed || saved);
    });
    // Taken once: opening the screen again later shows nothing.
    void takeSignedOutNotice().then((code) => {
      if (code === SESSION_REPLACED) setNotice(SESSION_REPLACED_NOTICE);
    });
  }, [setNotice]);

  const setBusyBoth = (on: boolean) => {
    busyRef.current = on;
    setBusy(on);
  };

  const submit = useCallback(async () => {
    if (busyRef.current) return;
    const invalid = validateAuthForm({ email, password }, { context: 'login' });
    if (Object.keys(invalid).length > 0) {
      setErrors(invalid);
      setNotice(null);
      return;
    }
    setErrors({});
    setNotice(null);
    setBusyBoth(true);
    try {
      const data = await auth.login(email, password);
      if (!data) return;
      succeed();
      showToast({ type: 'success', text1: 'Success', text2: 'Login successful!' });
      await goToEntry();
    } catch (error) {
      if (isMissingSession(error)) setNotice(SESSION_MISSING_NOTICE);
      else fail(error, email);
    } finally {
      setBusyBoth(false);
    }
  }, [email, password, auth, succeed, goToEntry, fail, setErrors, setNotice]);

  // A new code is asked for here, so that the code screen only counts down when one went out.
  const resend = useCallback(async () => {
    if (busyRef.current) return;
    setBusyBoth(true);
    const params = await sendCodeAgain(email, 'LoginScreen');
    setBusyBoth(false);
    navigation.navigate('Verification', params);
  }, [email, navigation]);

  const onAction = (action: AuthAction) => {
    setSheet(null);
    setNotice(null);
    const outcome = actionOutcome(action.id, 'login');
    if (outcome.kind === 'open') navigation.navigate(outcome.route);
    else if (outcome.kind === 'retry') void submit();
    else if (outcome.kind === 'resend') void resend();
  };

  const onSubmit = (event: SyntheticEvent) => {
    event.preventDefault();
    void submit();
  };

  return (
    <main style={look.page}>
      <div style={look.column}>
        <h1 style={look.title}>Welcome Back</h1>
        <p style={look.subtitle}>Sign in to continue</p>
        <FeedbackNotice
          message={notice}
          onAction={onAction}
          onClose={() => {
            setNotice(null);
          }}
        />
        <form aria-label="Sign in" onSubmit={onSubmit} noValidate style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
          <AuthTextField
            value={email}
            onChangeText={editField('email', setEmail)}
            placeholder="Email"
            icon="mail-outline"
            error={errors.email}
            keyboardType="email-address"
            autoCapitalize="none"
            autoComplete="email"
            spellCheck={false}
          />
          <AuthTextField
            value={password}
            onChangeText={editField('password', setPassword)}
            placeholder="Password"
            icon="lock-closed"
            isPassword
            error={errors.password}
            autoCapitalize="none"
            autoComplete="current-password"
          />
          <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
            <button type="button" style={look.link} onClick={() => { navigation.navigate('ForgotPassword'); }}>
              Forgot Password?
            </button>
          </div>
          <button type="submit" disabled={busy} aria-busy={busy} style={look.primaryButton(busy)}>
            {busy ? <Spinner label="Signing in" /> : 'Sign In'}
          </button>
        </form>
        <AuthDivider />
        <GoogleSignInButton onSuccess={() => void goToEntry()} />
        <p style={look.footer}>
          Don&apos;t have an account?{' '}
          <button type="button" style={look.link} onClick={() => { navigation.navigate('SignUp'); }}>
            Create Account
          </button>
        </p>
        <p style={{ ...look.footer, fontSize: 14 }}>
          Trouble signing in?{' '}
          <button
            type="button"
            style={look.link}
            onClick={() => {
              if (navigation.canOpen('HelpSupport')) navigation.navigate('HelpSupport', { topic: 'Signing in' });
            }}
          >
            Contact support
          </button>
        </p>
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
