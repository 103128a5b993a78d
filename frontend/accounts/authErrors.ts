import { bodyMessage, errorStatus } from '../shell/session/apiClient';
import { DEFAULT_ERROR_MESSAGE, getErrorMessage, isConnectionFailure } from '../shell/session/errorMessage';

export { isConnectionFailure, PLATFORM_FETCH_FAILURES } from '../shell/session/errorMessage';
import { isRecord, nonEmptyText } from '../shell/json';
import type { MascotMood } from '../shell/mascot/mascotLook';
import type { AuthContextKind } from './authValidation';

/** Failures in a row after which a guessing or offline student gets the mascot sheet instead of a notice. */
export const ESCALATION_THRESHOLD = 3;

export type AuthActionId = 'go-login' | 'go-signup' | 'forgot' | 'resend' | 'retry' | 'dismiss';
export type NoticeTone = 'error' | 'warning' | 'info';

export interface AuthAction {
  id: AuthActionId;
  label: string;
  kind: 'primary' | 'secondary';
}

export interface AuthMessage {
  level: 'field' | 'banner' | 'vale';
  field: 'email' | 'password' | null;
  tone?: NoticeTone;
  mood?: MascotMood;
  title: string;
  message: string;
  actions: AuthAction[];
}

export type AuthErrorKind =
  | 'network'
  | 'emailTaken'
  | 'unverified'
  | 'locked'
  | 'badCredentials'
  | 'noAccount'
  | 'server'
  | 'unknown';

export interface ResolveOptions {
  context?: AuthContextKind;
  attempt?: number;
  email?: string;
}

const has = (text: string, parts: readonly string[]) => parts.some((part) => text.includes(part));

/** The second line of every account screen's connection failure. */
export const CONNECTION_HINT = 'Check your data or Wi-Fi, then try again.';

/**
 * A failure's words on an account screen: a connection failure in the screen's own sentence,
 * else the backend's reason, else the fallback.
 */
export function failureText(error: unknown, words: { offline: string; fallback: string }): string {
  return isConnectionFailure(error) ? words.offline : getErrorMessage(error, words.fallback);
}

function statusOf(error: unknown): number {
  return errorStatus(error) ?? 0;
}

/** The backend's sentence sits in the body; the error's own message may hold a different one, so both are searched. */
function searchText(error: unknown): string {
  if (typeof error === 'string') return error.toLowerCase();
  const fields = isRecord(error) || error instanceof Error ? (error as unknown as Record<string, unknown>) : {};
  return [bodyMessage(fields.data), nonEmptyText(fields.message)].filter(Boolean).join('\n').toLowerCase();
}

function codeOf(error: unknown): string | undefined {
  const data = isRecord(error) || error instanceof Error ? (error as { data?: unknown }).data : undefined;
  return isRecord(data) ? nonEmptyText(data.code) : undefined;
}

/** The first rule that holds names the kind: message rules before the bare status, so "Account locked" with 401 is locked. */
export function classifyAuthError(error: unknown): AuthErrorKind {
  const status = statusOf(error);
  const text = searchText(error);
  if (status === 0) return 'network';
  if (has(text, ['already exist', 'already registered']) || status === 409) return 'emailTaken';
  if (codeOf(error) === 'EMAIL_NOT_VERIFIED' || has(text, ['not verified', 'unverified', 'verify your email'])) return 'unverified';
  // The stand-in's refusal of more new accounts from one network locks no account: its own words.
  if (codeOf(error) === 'TOO_MANY_SIGN_UPS') return 'unknown';
  if (has(text, ['locked', 'too many']) || status === 429) return 'locked';
  if (has(text, ['invalid credential', 'incorrect password', 'wrong password', 'invalid email or password'])) return 'badCredentials';
  if (has(text, ['no account', 'user not found']) || status === 404) return 'noAccount';
  if (status === 401) return 'badCredentials';
  if (status >= 500) return 'server';
  return 'unknown';
}

const primary = (id: AuthActionId, label: string): AuthAction => ({ id, label, kind: 'primary' });
const secondary = (id: AuthActionId, label: string): AuthAction => ({ id, label, kind: 'secondary' });
const RETRY = secondary('retry', 'Try again');

export function resolveAuthError(error: unknown, options: ResolveOptions = {}): AuthMessage {
  const attempt = options.attempt ?? 1;
  const email = (options.email ?? '').trim();
  const escalated = attempt >= ESCALATION_THRESHOLD;
  switch (classifyAuthError(error)) {
    case 'emailTaken':
      return {
        level: 'vale',
        field: 'email',
        mood: 'happy',
        title: "We've met before.",
        message: `${email || 'That email'} already has a Mentorvale account. Your progress is still on it — nothing is lost.`,
        actions: [primary('go-login', 'Sign in to that account'), secondary('forgot', 'Forgot password'), secondary('dismiss', 'Use another email')],
      };
    case 'unverified':
      return {
        level: 'vale',
        field: null,
        mood: 'encouraging',
        title: 'Almost in.',
        message: 'This account still needs its email confirmed. We can send the code again.',
        actions: [primary('resend', 'Send the code again'), secondary('dismiss', 'Not now')],
      };
    case 'locked':
      return {
        level: 'vale',
        field: null,
        mood: 'thinking',
        title: 'Too many tries.',
        message: 'Sign-in is paused on this account for a few minutes. Resetting your password opens it again straight away.',
        actions: [primary('forgot', 'Reset my password'), secondary('dismiss', "I'll wait")],
      };
    case 'noAccount':
      return {
        level: 'vale',
        field: 'email',
        mood: 'thinking',
        title: "I can't find that one.",
        message: email
          ? `No Mentorvale account uses ${email}. You may have signed up with a different address.`
          : 'No Mentorvale account uses that email.',
        actions: [primary('go-signup', 'Create an account'), secondary('dismiss', 'Try another email')],
      };
    case 'badCredentials':
      return escalated
        ? {
            level: 'vale',
            field: 'password',
            mood: 'encouraging',
            title: "Let's not keep guessing.",
            message: `That password hasn't worked ${String(attempt)} times. Resetting it takes about a minute and you keep everything.`,
            actions: [primary('forgot', 'Reset my password'), secondary('dismiss', 'Let me try once more')],
          }
        : {
            level: 'banner',
            field: 'password',
            tone: 'error',
            title: "That password doesn't match",
            message: 'Check for caps lock, or use the eye to see what you typed.',
            actions: [secondary('forgot', 'Forgot password')],
          };
    case 'network':
      return escalated
        ? {
            level: 'vale',
            field: null,
            mood: 'thinking',
            title: 'Your connection is the problem.',
            message:
              "It isn't your details — the app can't reach us at all. If you've downloaded questions before, you can still practise without data.",
            actions: [primary('retry', 'Try again'), secondary('dismiss', 'Close')],
          }
        : {
            level: 'banner',
            field: null,
            tone: 'warning',
            title: 'No connection',
            message: CONNECTION_HINT,
            actions: [RETRY],
          };
    case 'server':
      return {
        level: 'banner',
        field: null,
        tone: 'warning',
        title: 'Mentorvale is having a moment',
        message: 'Nothing is wrong with your details. Please try again shortly.',
        actions: [RETRY],
      };
    case 'unknown':
      return {
        level: 'banner',
        field: null,
        tone: 'error',
        title: options.context === 'signup' ? "Couldn't create your account" : "Couldn't sign you in",
        message: getErrorMessage(error, DEFAULT_ERROR_MESSAGE),
        actions: [RETRY],
      };
  }
}
