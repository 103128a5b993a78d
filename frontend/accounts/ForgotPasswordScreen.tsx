import { type CSSProperties, useState } from 'react';
import type { ApiResponse } from '../shell/session/apiClient';
import { authService } from '../shell/session/authService';
import { getErrorMessage } from '../shell/session/errorMessage';
import { Icon } from '../shell/widgets/Icon';
import { isRecord, nonEmptyText } from '../shell/json';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { useTheme } from '../shell/theme/ThemeContext';
import { useMounted } from '../shell/useMounted';
import { showToast } from '../shell/toast';
import { CONNECTION_HINT, isConnectionFailure } from './authErrors';
import { AuthTextField } from './AuthTextField';
import { Spinner } from '../shell/widgets/Spinner';

const succeeded = (reply: ApiResponse) => reply.status === 200 || reply.status === 201;
const replyMessage = (reply: ApiResponse) => (isRecord(reply.data) ? nonEmptyText(reply.data.message) : undefined);

const fail = (text2: string, text1 = 'Error') => {
  showToast({ type: 'error', text1, text2 });
};

/** Resets a forgotten password in two steps: a code is mailed, then code and new password go back. */
export function ForgotPasswordScreen({ navigation }: ScreenProps<'ForgotPassword'>) {
  const { theme } = useTheme();
  const [step, setStep] = useState<1 | 2>(1);
  const [email, setEmail] = useState('');
  const [otp, setOtp] = useState('');
  const [newPassword, setNewPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const mounted = useMounted();

  async function run(request: () => Promise<ApiResponse>, failure: string, onSuccess: (reply: ApiResponse) => void) {
    setBusy(true);
    try {
      const reply = await request();
      if (!mounted.current) return;
      if (succeeded(reply)) onSuccess(reply);
      else fail(replyMessage(reply) ?? failure);
    } catch (error) {
      if (isConnectionFailure(error)) fail(CONNECTION_HINT, 'No connection');
      else fail(getErrorMessage(error, failure));
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  const sendCode = () => {
    if (busy) return;
    if (email.trim() === '') {
      fail('Please enter your email address');
      return;
    }
    void run(() => authService.forgotPassword(email), 'Failed to send OTP', (reply) => {
      // The backend cannot say whether the address has an account, and its words say so: a code
      // goes out only if one does. Ours would promise a code that may never come.
      showToast({ type: 'success', text1: 'Check your inbox', text2: replyMessage(reply) ?? 'OTP code sent to your email.' });
      setStep(2);
    });
  };

  const reset = () => {
    if (busy) return;
    if (otp.trim() === '' || newPassword === '') {
      fail('Please enter both OTP and new password');
      return;
    }
    void run(() => authService.resetPassword(email, otp, newPassword), 'Failed to reset password', () => {
      showToast({ type: 'success', text1: 'Success', text2: 'Password reset successful!' });
      navigation.navigate('Welcome');
    });
  };

  const back = () => {
    if (step === 2) setStep(1);
    else navigation.goBack();
  };

  const page: CSSProperties = {
    flex: 1,
    display: 'flex',
    flexDirection: 'column',
    overflowY: 'auto',
    padding: '16px 24px 28px',
    background: theme.background,
    color: theme.text,
    fontFamily: 'DMSans-Regular, system-ui, sans-serif',
  };
  const mainButton: CSSProperties = {
    display: 'flex',
    justifyContent: 'center',
    alignItems: 'center',
    height: 52,
    marginTop: 8,
    border: 'none',
    borderRadius: 14,
    background: theme.primaryFill,
    color: '#FFFFFF',
    fontFamily: 'DMSans-Bold, system-ui, sans-serif',
    fontSize: 16,
    cursor: busy ? 'default' : 'pointer',
    opacity: busy ? 0.7 : 1,
  };
  const label = step === 1 ? 'Send OTP' : 'Reset Password';

  return (
    <div style={page}>
      <button type="button" aria-label="Go back" onClick={back} style={{ alignSelf: 'flex-start', display: 'flex', padding: 8, margin: -8, border: 'none', background: 'transparent', color: theme.text, cursor: 'pointer' }}>
        <Icon name="arrow-back" size={24} />
      </button>
      <form
        style={{ width: '100%', maxWidth: 440, margin: '24px auto 0', display: 'flex', flexDirection: 'column', gap: 16 }}
        onSubmit={(event) => {
          event.preventDefault();
          if (step === 1) sendCode();
          else reset();
        }}
      >
        <h1 style={{ margin: 0, fontSize: 28, fontFamily: 'DMSans-Bold, system-ui, sans-serif' }}>{step === 1 ? 'Forgot Password?' : 'Reset Password'}</h1>
        <p style={{ margin: '0 0 8px', color: theme.textSecondary, fontSize: 15 }}>
          {step === 1 ? "Don't worry! Enter your email and we'll send you an OTP to reset your password." : `Enter the OTP sent to ${email} and your new password.`}
        </p>
        {step === 1 ? (
          <AuthTextField value={email} onChangeText={setEmail} placeholder="Email" icon="mail-outline" keyboardType="email-address" autoCapitalize="none" autoComplete="email" />
        ) : (
          <>
            <AuthTextField
              value={otp}
              onChangeText={(text) => { setOtp(text.replace(/\D/g, '').slice(0, 6)); }}
              placeholder="Enter OTP Code"
              icon="shield-checkmark"
              keyboardType="numeric"
              autoCapitalize="none"
              autoComplete="one-time-code"
              maxLength={6}
            />
            <AuthTextField value={newPassword} onChangeText={setNewPassword} placeholder="New Password" icon="lock-closed" isPassword autoCapitalize="none" autoComplete="new-password" />
          </>
        )}
        <button type="submit" style={mainButton} disabled={busy} aria-label={label}>
          {busy ? <Spinner label={step === 1 ? 'Sending the code' : 'Resetting the password'} /> : label}
        </button>
        <p style={{ margin: '8px 0 0', textAlign: 'center', color: theme.textSecondary, fontSize: 14 }}>
          Remember your password?{' '}
          <button
            type="button"
            onClick={() => { navigation.navigate('Welcome'); }}
            style={{ padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 14, cursor: 'pointer' }}
          >
            Sign In
          </button>
        </p>
      </form>
      <div aria-hidden="true" style={{ marginTop: 'auto', paddingTop: 32, textAlign: 'center', color: theme.primary, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 20, letterSpacing: 0.5 }}>
        Mentorvale
      </div>
    </div>
  );
}
