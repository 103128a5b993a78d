import { type CSSProperties, type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { useAuth } from '../shell/session/AuthContext';
import { authService } from '../shell/session/authService';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { isRecord, nonEmptyText } from '../shell/json';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { isRouteName } from '../shell/navigation/routes';
import { resolveEntryRoute } from '../shell/storage/onboardingService';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { useMounted } from '../shell/useMounted';
import { Spinner } from '../shell/widgets/Spinner';
import { CONNECTION_HINT, failureText } from './authErrors';
import type { VerificationParams } from './routes';
import { useCooldown } from './useCooldown';
import {
  activeBox,
  backspaceTarget,
  CODE_LENGTH,
  type DeliveryState,
  deliveryState,
  emptyCode,
  enterDigits,
  initialCooldown,
  maskEmail,
  refusalCooldown,
  RESEND_COOLDOWN_SECONDS,
  resendLabel,
} from './verificationRules';

const FIRST_FOCUS_DELAY_MS = 350;

const NO_ADDRESS_TO_VERIFY = 'We could not find the email address for this verification. Go back and try again.';
const NO_ADDRESS_TO_RESEND = 'We could not find your email address. Please go back and register again.';
const RESEND_FAILED = 'We could not resend the code. Please try again.';
const RESEND_OFFLINE = `We could not send a new code. ${CONNECTION_HINT}`;
const VERIFY_FAILED = 'We could not verify that code. Please try again.';
const VERIFY_OFFLINE = `We could not reach Mentorvale to check the code. ${CONNECTION_HINT}`;
// Two lines of the error text stay reserved, so the button under it does not jump.
const ERROR_LINE_HEIGHT = 20;

const DELIVERY: Record<DeliveryState, { icon: IconName; background: string; color: string; text: string }> = {
  failed: {
    icon: 'alert-circle',
    background: '#FFFBEB',
    color: '#92400E',
    text: 'The account was created, but the email service did not confirm that your code was sent. You can request another code below.',
  },
  sent: {
    icon: 'checkmark-circle',
    background: '#ECFDF5',
    color: '#065F46',
    text: 'A verification email was accepted for sending. Check your inbox and spam folder.',
  },
  unknown: {
    icon: 'information-circle',
    background: '#F1F5F9',
    color: '#334155',
    text: 'Check your inbox and spam folder for the latest verification email.',
  },
};

const succeeded = (status: number) => status === 200 || status === 201;

/** Confirms a new account's address with the six-digit code from the e-mail, then signs in. */
export function VerificationScreen({ navigation, route }: ScreenProps<'Verification'>) {
  const { theme } = useTheme();
  const auth = useAuth();
  // Opened by a link or an old stack entry, the route may come without its params.
  const params: Partial<VerificationParams> = isRecord(route.params) ? route.params : {};
  const email = typeof params.email === 'string' ? params.email.trim().toLowerCase() : '';

  const [digits, setDigits] = useState(emptyCode);
  const [verifying, setVerifying] = useState(false);
  const [resending, setResending] = useState(false);
  const [delivery, setDelivery] = useState<DeliveryState>(() => deliveryState(params.emailSent));
  const [error, setError] = useState('');
  const cooldown = useCooldown(initialCooldown(params.resendCooldownSeconds));
  const boxes = useRef<(HTMLInputElement | null)[]>([]);
  const mounted = useMounted();

  useEffect(() => {
    // Never pulls focus from a box the student has already reached.
    const timer = setTimeout(() => {
      const active = document.activeElement;
      if (!boxes.current.some((box) => box !== null && box === active)) boxes.current[0]?.focus();
    }, FIRST_FOCUS_DELAY_MS);
    return () => {
      clearTimeout(timer);
    };
  }, []);

  const code = digits.join('');
  const complete = code.length === CODE_LENGTH;
  const busy = verifying || resending;
  const canResend = cooldown.seconds === 0 && !busy;
  const highlighted = activeBox(digits);

  const type = (index: number, text: string) => {
    setError('');
    const edit = enterDigits(digits, index, text);
    setDigits(edit.digits);
    boxes.current[edit.focus]?.focus();
  };

  const keyDown = (index: number, event: KeyboardEvent<HTMLInputElement>) => {
    const plainKey = !event.ctrlKey && !event.metaKey && !event.altKey;
    if (event.key === 'Backspace') {
      const target = backspaceTarget(digits, index);
      if (target !== null) {
        event.preventDefault();
        boxes.current[target]?.focus();
      }
    } else if (event.key === 'Enter') {
      event.preventDefault();
      void verify();
    } else if (plainKey && /^\d$/.test(event.key)) {
      // A typed digit replaces the box's digit wherever the caret stands; the same digit again still moves on.
      event.preventDefault();
      type(index, event.key);
    }
  };

  async function verify() {
    if (!email) {
      setError(NO_ADDRESS_TO_VERIFY);
      return;
    }
    if (!complete) {
      setError('Enter all six digits to continue.');
      return;
    }
    if (busy) return;
    setVerifying(true);
    setError('');
    try {
      const reply = await authService.verify(email, code);
      if (!succeeded(reply.status)) {
        const message = isRecord(reply.data) ? nonEmptyText(reply.data.message) : undefined;
        if (mounted.current) setError(message ?? 'That code could not be verified. Check the latest email and try again.');
        return;
      }
      await auth.completeVerification(reply.data);
      const entry = await resolveEntryRoute({ has: (name) => isRouteName(name) && navigation.canOpen(name) });
      showToast({ type: 'success', text1: 'Email verified', text2: 'Your Mentorvale account is ready.' });
      if (mounted.current) navigation.replace(entry);
    } catch (failure) {
      if (mounted.current) setError(failureText(failure, { offline: VERIFY_OFFLINE, fallback: VERIFY_FAILED }));
    } finally {
      if (mounted.current) setVerifying(false);
    }
  }

  async function resend() {
    if (!canResend) return;
    if (!email) {
      setError(NO_ADDRESS_TO_RESEND);
      return;
    }
    setResending(true);
    setError('');
    try {
      const reply = await authService.resendOTP(email);
      if (!mounted.current) return;
      if (!succeeded(reply.status)) {
        const message = isRecord(reply.data) ? nonEmptyText(reply.data.message) : undefined;
        setError(message ?? RESEND_FAILED);
        return;
      }
      setDelivery('sent');
      cooldown.restart(RESEND_COOLDOWN_SECONDS);
      setDigits(emptyCode());
      boxes.current[0]?.focus();
      showToast({ type: 'success', text1: 'Check your inbox', text2: 'If this account still needs verification, a new code is on its way.' });
    } catch (failure) {
      if (!mounted.current) return;
      const message = failureText(failure, { offline: RESEND_OFFLINE, fallback: RESEND_FAILED });
      setError(message);
      const wait = refusalCooldown(message);
      if (wait !== null) cooldown.restart(wait);
    } finally {
      if (mounted.current) setResending(false);
    }
  }

  const note = DELIVERY[delivery];
  const page: CSSProperties = {
    flex: 1,
    overflowY: 'auto',
    padding: '16px 24px 32px',
    background: theme.background,
    color: theme.text,
    fontFamily: 'DMSans-Regular, system-ui, sans-serif',
  };
  const box = (index: number): CSSProperties => ({
    width: 46,
    height: 54,
    borderRadius: 12,
    border: `${highlighted === index || digits[index] ? '2px' : '1.2px'} solid ${digits[index] || highlighted === index ? theme.primary : theme.border}`,
    background: highlighted === index ? theme.tint : theme.card,
    color: theme.text,
    fontSize: 22,
    fontFamily: 'DMSans-Bold, system-ui, sans-serif',
    textAlign: 'center',
  });
  const mainButton: CSSProperties = {
    display: 'flex',
    justifyContent: 'center',
    alignItems: 'center',
    width: '100%',
    height: 52,
    marginTop: 10,
    border: 'none',
    borderRadius: 14,
    background: theme.primaryFill,
    color: '#FFFFFF',
    fontFamily: 'DMSans-Bold, system-ui, sans-serif',
    fontSize: 16,
    cursor: complete && !busy ? 'pointer' : 'default',
    opacity: complete && !busy ? 1 : 0.55,
  };

  return (
    <div style={page}>
      <button
        type="button"
        aria-label="Go back"
        onClick={() => { navigation.goBack(); }}
        style={{ display: 'inline-flex', alignItems: 'center', gap: 6, padding: 8, margin: -8, border: 'none', background: 'transparent', color: theme.text, fontSize: 15, cursor: 'pointer' }}
      >
        <Icon name="arrow-back" size={22} />
        Back
      </button>
      <div style={{ maxWidth: 440, margin: '0 auto', display: 'flex', flexDirection: 'column', alignItems: 'center', textAlign: 'center' }}>
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 72, height: 72, marginTop: 20, borderRadius: 36, background: theme.tint }}>
          <Icon name="mail-outline" size={36} color={theme.primary} />
        </div>
        <h1 style={{ margin: '18px 0 8px', fontSize: 26, fontFamily: 'DMSans-Bold, system-ui, sans-serif' }}>Verify your email</h1>
        <p style={{ margin: 0, color: theme.textSecondary, fontSize: 15 }}>Enter the six-digit code associated with your Mentorvale account.</p>
        <p style={{ margin: '6px 0 0', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 15 }}>{maskEmail(email)}</p>

        <section style={{ width: '100%', marginTop: 24, padding: 20, borderRadius: 18, border: `1px solid ${theme.border}`, background: theme.card, boxSizing: 'border-box' }}>
          <div style={{ textAlign: 'left', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 14, marginBottom: 12 }}>Verification code</div>
          <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8 }}>
            {digits.map((digit, index) => (
              <input
                // The boxes are fixed positions, not a list that reorders.
                key={index}
                ref={(element) => {
                  boxes.current[index] = element;
                }}
                value={digit}
                inputMode="numeric"
                autoComplete={index === 0 ? 'one-time-code' : 'off'}
                enterKeyHint={index === CODE_LENGTH - 1 ? 'done' : 'next'}
                aria-label={`Verification digit ${String(index + 1)}`}
                style={box(index)}
                // Selected on focus and again on a click, which puts the caret in after focus:
                // a digit typed over a wrong one replaces it.
                onFocus={(event) => { event.currentTarget.select(); }}
                onClick={(event) => { event.currentTarget.select(); }}
                onChange={(event) => { type(index, event.currentTarget.value); }}
                onKeyDown={(event) => { keyDown(index, event); }}
              />
            ))}
          </div>

          <div role="status" style={{ display: 'flex', gap: 8, alignItems: 'flex-start', marginTop: 16, padding: 12, borderRadius: 12, background: note.background, color: note.color, fontSize: 13, textAlign: 'left' }}>
            <Icon name={note.icon} size={18} color={note.color} />
            <span>{note.text}</span>
          </div>
          <p role="alert" style={{ minHeight: 2 * ERROR_LINE_HEIGHT, margin: '10px 0 0', color: '#DC2626', fontSize: 14, lineHeight: `${String(ERROR_LINE_HEIGHT)}px`, textAlign: 'left' }}>
            {error}
          </p>

          <button type="button" style={mainButton} disabled={!complete || busy} onClick={() => void verify()}>
            {verifying ? <Spinner label="Verifying" /> : 'Verify and continue'}
          </button>

          <div style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', gap: 6, marginTop: 16, fontSize: 14 }}>
            <span style={{ color: theme.textSecondary }}>Didn&apos;t receive a code?</span>
            <button
              type="button"
              disabled={!canResend}
              onClick={() => void resend()}
              style={{ display: 'inline-flex', alignItems: 'center', gap: 6, padding: 0, border: 'none', background: 'transparent', color: canResend ? theme.primary : theme.textSecondary, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 14, cursor: canResend ? 'pointer' : 'default' }}
            >
              {resending && <Spinner label="Sending a new code" color={theme.primary} size={14} />}
              {resendLabel(canResend, cooldown.seconds)}
            </button>
          </div>
        </section>

        <p style={{ margin: '20px 0 6px', color: theme.textSecondary, fontSize: 13 }}>Make sure the email address is correct. Verification codes expire after 10 minutes.</p>
        <p style={{ display: 'flex', alignItems: 'center', gap: 6, margin: 0, color: theme.textSecondary, fontSize: 13 }}>
          <Icon name="shield-checkmark" size={14} color={theme.textSecondary} />
          Your account is protected by Mentorvale.
        </p>
      </div>
    </div>
  );
}
