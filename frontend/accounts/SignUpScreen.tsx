import { type SyntheticEvent, useCallback, useRef, useState } from 'react';
import { authService } from '../shell/session/authService';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { AuthDivider } from './AuthDivider';
import type { AuthAction } from './authErrors';
import { FeedbackNotice, FeedbackSheet } from './AuthFeedback';
import { authLayout } from './authLayout';
import { actionOutcome, isAccepted, signUpRefusedNotice, signUpToast, verificationAfterSignUp } from './authScreenRules';
import { AuthTextField } from './AuthTextField';
import { validateAuthForm } from './authValidation';
import { Spinner } from '../shell/widgets/Spinner';
import { GoogleSignInButton } from './GoogleSignInButton';
import { useAuthFeedback } from './useAuthFeedback';
import { useEntryRoute } from './useEntryRoute';

export function SignUpScreen({ navigation }: ScreenProps<'SignUp'>) {
  const { theme } = useTheme();
  const look = authLayout(theme);
  const [fullName, setFullName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [referralCode, setReferralCode] = useState('');
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const { errors, setErrors, editField, notice, setNotice, sheet, setSheet, fail, succeed } = useAuthFeedback('signup');
  const goToEntry = useEntryRoute(navigation);

  const submit = useCallback(async () => {
    if (busyRef.current) return;
    const invalid = validateAuthForm({ email, password, fullName }, { context: 'signup' });
    setErrors(invalid);
    if (Object.keys(invalid).length > 0) return;
    setNotice(null);
    busyRef.current = true;
    setBusy(true);
    try {
      const response = await authService.register(fullName, email, password, referralCode.trim());
      if (!isAccepted(response)) {
        setNotice(signUpRefusedNotice(response.data));
        return;
      }
      succeed();
      showToast(signUpToast(response.data, 'signup'));
      navigation.navigate('Verification', verificationAfterSignUp(email, response.data));
    } catch (error) {
      fail(error, email);
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }, [email, password, fullName, referralCode, navigation, succeed, fail, setErrors, setNotice]);

  const onAction = (action: AuthAction) => {
    setSheet(null);
    setNotice(null);
    const outcome = actionOutcome(action.id, 'signup');
    if (outcome.kind === 'open') navigation.navigate(outcome.route);
    else if (outcome.kind === 'retry') void submit();
    else if (action.id === 'dismiss' && errors.email) {
      // "Use another email": start the address again.
      setEmail('');
      setErrors({});
    }
  };

  const onSubmit = (event: SyntheticEvent) => {
    event.preventDefault();
    void submit();
  };

  return (
    <main style={look.page}>
      <div style={look.column}>
        <h1 style={look.title}>Hello there</h1>
        <p style={look.subtitle}>Create your account</p>
        <FeedbackNotice
          message={notice}
          onAction={onAction}
          onClose={() => {
            setNotice(null);
          }}
        />
        <form aria-label="Create account" onSubmit={onSubmit} noValidate style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
          <AuthTextField
            label="Full name"
            value={fullName}
            onChangeText={editField('fullName', setFullName)}
            placeholder="Chiamaka Okafor"
            icon="person"
            error={errors.fullName}
            autoCapitalize="words"
            autoComplete="name"
          />
          <AuthTextField
            label="Email"
            value={email}
            onChangeText={editField('email', setEmail)}
            placeholder="you@example.com"
            icon="mail-outline"
            error={errors.email}
            keyboardType="email-address"
            autoCapitalize="none"
            spellCheck={false}
            autoComplete="email"
          />
          <AuthTextField
            label="Password"
            value={password}
            onChangeText={editField('password', setPassword)}
            placeholder="••••••••"
            hint="At least 8 characters"
            icon="lock-closed"
            isPassword
            error={errors.password}
            autoCapitalize="none"
            autoComplete="new-password"
          />
          <AuthTextField
            label="Referral code"
            value={referralCode}
            onChangeText={setReferralCode}
            placeholder="Referral Code (Optional)"
            autoCapitalize="characters"
          />
          <button type="submit" disabled={busy} aria-busy={busy} style={look.primaryButton(busy)}>
            {busy ? <Spinner label="Creating your account" /> : 'Sign Up'}
          </button>
        </form>
        <AuthDivider />
        <GoogleSignInButton label="Sign up with Google" onSuccess={() => void goToEntry()} />
        <p style={look.footer}>
          Already have an account?{' '}
          <button type="button" style={look.link} onClick={() => { navigation.navigate('Login'); }}>
            Sign In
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
