// The rules of the welcome, login and sign-up screens, kept apart from their layout.
import type { ApiResponse } from '../shell/session/apiClient';
import { isRecord, nonEmptyText } from '../shell/json';
import { MASCOT_NAME } from '../shell/mascot/mascotCopy';
import type { AuthAction, AuthErrorKind, AuthMessage } from './authErrors';
import { type AuthFormErrors, MIN_PASSWORD_LENGTH } from './authValidation';
import type { VerificationParams } from './routes';

export type AuthField = 'email' | 'password' | 'fullName' | 'referralCode';
export type FieldErrors = Partial<Record<AuthField, string>>;

/** A single blank marks a field red without a text under it. */
export const MARK_ONLY = ' ';

/**
 * Which count a failure adds to: failures of one kind at one address. The connection failing is
 * not about the address, so those count together whatever was typed.
 */
export function failureCountKey(kind: AuthErrorKind, email: string): string {
  return kind === 'network' ? kind : `${kind} ${email.trim().toLowerCase()}`;
}

/** How a failed request shows: field texts, the inline notice, or the mascot sheet. */
export interface FailureView {
  fieldErrors: FieldErrors;
  notice: AuthMessage | null;
  sheet: AuthMessage | null;
}

export function presentFailure(result: AuthMessage): FailureView {
  const fieldErrors: FieldErrors = {};
  if (result.level === 'vale') {
    if (result.field) fieldErrors[result.field] = MARK_ONLY;
    return { fieldErrors, notice: null, sheet: result };
  }
  if (result.level === 'banner') {
    if (result.field) fieldErrors[result.field] = MARK_ONLY;
    return { fieldErrors, notice: result, sheet: null };
  }
  fieldErrors[result.field ?? 'email'] = result.message;
  return { fieldErrors, notice: null, sheet: null };
}

// The auth context's own words for a sign-in the backend accepted without handing over a token.
const SESSION_MISSING = 'Email sign-in did not return an access token.';

/**
 * A sign-in that the backend accepted without a token fails with a plain error and no status,
 * which would otherwise read as a lost connection.
 */
export function isMissingSession(error: unknown): boolean {
  return error instanceof Error && !('status' in error) && error.message === SESSION_MISSING;
}

export const SESSION_MISSING_NOTICE: AuthMessage = {
  level: 'banner',
  field: null,
  tone: 'warning',
  title: 'Mentorvale is having a moment',
  message: 'Your details were accepted but the session did not arrive. Please try again.',
  actions: [{ id: 'retry', label: 'Try again', kind: 'secondary' }],
};

export const SESSION_REPLACED_NOTICE: AuthMessage = {
  level: 'banner',
  field: null,
  tone: 'info',
  title: 'Signed in on another device',
  message:
    'Your account was signed in on another device, so it was signed out here. Mentorvale works on one device at a time: signing in here signs the other one out.',
  actions: [],
};

/** Where the code screen starts after a sign-up: a code has gone out unless the reply says it did not. */
export function verificationAfterSignUp(email: string, data: unknown): VerificationParams {
  const emailSent = !(isRecord(data) && data.emailSent === false);
  return { email: email.trim().toLowerCase(), emailSent, resendCooldownSeconds: 60 };
}

/**
 * Where the code screen starts after "Send the code again": the reply's `emailSent` when it says,
 * and no wait when the request failed (null) or the code did not go out, so the student can ask again.
 */
export function verificationAfterResend(email: string, reply: ApiResponse | null): VerificationParams {
  const address = email.trim().toLowerCase();
  if (!reply || !isAccepted(reply)) return { email: address, resendCooldownSeconds: 0 };
  const sent = isRecord(reply.data) ? reply.data.emailSent : undefined;
  if (sent === false) return { email: address, emailSent: false, resendCooldownSeconds: 0 };
  return sent === true ? { email: address, emailSent: true } : { email: address };
}

export const isAccepted = (response: ApiResponse): boolean => response.status === 200 || response.status === 201;

export function replyMessage(data: unknown): string | undefined {
  return isRecord(data) ? nonEmptyText(data.message) : undefined;
}

/** The toast after an accepted sign-up; the welcome screen and the sign-up screen word it apiece. */
export function signUpToast(data: unknown, screen: 'welcome' | 'signup'): { type: 'info' | 'success'; text1: string; text2: string } {
  const notSent = isRecord(data) && data.emailSent === false;
  if (screen === 'welcome') {
    return notSent
      ? { type: 'info', text1: 'Account created', text2: 'The verification email could not be sent. You can request another code on the next screen.' }
      : { type: 'success', text1: 'Account created', text2: 'Check your email for your verification code.' };
  }
  return notSent
    ? { type: 'info', text1: 'Account created', text2: 'The code email did not go out. Tap Resend on the next screen.' }
    : { type: 'success', text1: 'Account created', text2: 'Check your email for the code.' };
}

/** A refused sign-up on the sign-up screen: the backend's reason in the notice. */
export function signUpRefusedNotice(data: unknown): AuthMessage {
  return {
    level: 'banner',
    field: null,
    tone: 'error',
    title: "Couldn't create your account",
    message: replyMessage(data) ?? 'Please try again.',
    actions: [{ id: 'retry', label: 'Try again', kind: 'secondary' }],
  };
}

export type ScreenAction =
  | { kind: 'open'; route: 'ForgotPassword' | 'SignUp' | 'Login' }
  | { kind: 'tab'; tab: WelcomeTab }
  | { kind: 'retry' }
  | { kind: 'resend' }
  | { kind: 'clear' };

/**
 * What a notice's or the sheet's action does on the login or sign-up screen, or on the welcome
 * screen's sign-in or sign-up tab, which switches tabs where the others open a screen.
 */
export function actionOutcome(action: AuthAction['id'], screen: 'login' | 'signup' | 'welcome-signin' | 'welcome-signup'): ScreenAction {
  const welcome = screen === 'welcome-signin' || screen === 'welcome-signup';
  const signingIn = screen === 'login' || screen === 'welcome-signin';
  switch (action) {
    case 'forgot':
      return { kind: 'open', route: 'ForgotPassword' };
    case 'go-signup':
      if (!signingIn) return { kind: 'clear' };
      return welcome ? { kind: 'tab', tab: 'signup' } : { kind: 'open', route: 'SignUp' };
    case 'go-login':
      if (signingIn) return { kind: 'clear' };
      return welcome ? { kind: 'tab', tab: 'signin' } : { kind: 'open', route: 'Login' };
    case 'retry':
      return { kind: 'retry' };
    case 'resend':
      return signingIn ? { kind: 'resend' } : { kind: 'clear' };
    case 'dismiss':
      return { kind: 'clear' };
  }
}

// ---- The welcome screen's own, looser checks; the password rule is the backend's ----

export type WelcomeTab = 'signin' | 'signup';

export interface WelcomeForm {
  email: string;
  password: string;
  fullName: string;
  referralCode: string;
}

// Something, "@", something, ".", something, with no blanks anywhere.
const WELCOME_EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function validateWelcomeForm(form: WelcomeForm, tab: WelcomeTab): AuthFormErrors {
  const errors: AuthFormErrors = {};
  const email = form.email.trim();
  if (!email) errors.email = 'Enter your email address';
  else if (!WELCOME_EMAIL_SHAPE.test(email)) errors.email = "That email doesn't look right";
  if (!form.password) errors.password = 'Enter your password';
  else if (tab === 'signup' && form.password.length < MIN_PASSWORD_LENGTH) errors.password = `Use at least ${String(MIN_PASSWORD_LENGTH)} characters`;
  if (tab === 'signup' && !form.fullName.trim()) errors.fullName = 'Enter your full name';
  return errors;
}

/** The mascot covers its eyes while the password field has focus and its text is hidden. */
export const coversEyes = (passwordFocused: boolean, passwordRevealed: boolean): boolean => passwordFocused && !passwordRevealed;

export function welcomeSubtitle(tab: WelcomeTab, covering: boolean): string {
  if (covering) return `${MASCOT_NAME} isn't looking.`;
  if (tab === 'signup') return `${MASCOT_NAME} will keep track of where you need the most help.`;
  return `${MASCOT_NAME} has been waiting. Let's pick up where you left off.`;
}
