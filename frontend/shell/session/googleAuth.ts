import { openExternalUrl } from '../../desktop/openExternalUrl';
import { type ApiResponse, apiClient } from './apiClient';
import { GOOGLE_WEB_CLIENT_ID } from './config';
import { isRecord, type JsonRecord, nonEmptyText } from '../json';

/** The session the backend hands over once Google has signed the student in. */
export interface DesktopSession extends JsonRecord {
  accessToken: string;
  refreshToken?: string;
  user?: JsonRecord;
}

export type BrowserOpener = (url: string) => unknown;

export const POLL_EVERY_MS = 1800;
export const SIGN_IN_WINDOW_MS = 240_000;
export const POLL_TIMEOUT_MS = 12_000;

export const NOT_CONFIGURED = 'Google sign-in is not set up in this copy of Mentorvale. Sign in with your e-mail and password instead.';
export const OPENER_REQUIRED = 'Mentorvale could not open your browser for Google sign-in. Please try again.';
export const NOT_STARTED = 'The server did not start a Google sign-in session.';
export const CANCELLED = 'Google sign-in was cancelled or could not be verified.';
export const EXPIRED = 'The sign-in request expired. Please try again.';
export const TIMED_OUT = 'Google sign-in timed out. Please try again.';

/** Opens Google's page in the system browser: the host's URL opener, which takes https only. */
export const systemBrowserOpener: BrowserOpener = (url) => openExternalUrl(url);

interface Dependencies {
  clientId: string;
  post: (path: string, body: unknown, options?: { timeoutMs?: number }) => Promise<ApiResponse>;
  now: () => number;
  wait: (ms: number) => Promise<void>;
}

export function createGoogleAuth(overrides: Partial<Dependencies> = {}) {
  const deps: Dependencies = {
    clientId: GOOGLE_WEB_CLIENT_ID,
    post: (path, body, options) => apiClient.post(path, body, options),
    now: () => Date.now(),
    wait: (ms) =>
      new Promise((resolve) => {
        setTimeout(resolve, ms);
      }),
    ...overrides,
  };
  const isAvailable = () => deps.clientId !== '';
  const unavailableReason = () => (isAvailable() ? null : 'missing_client_id');

  return {
    isAvailable,
    unavailableReason,

    /**
     * Google sign-in through the system browser: the backend opens a sign-in session, the student
     * completes it in the browser, and we poll until the backend holds the resulting session.
     */
    async signInWithDesktopBrowser(opener: BrowserOpener | null | undefined, options: { signal?: AbortSignal } = {}): Promise<DesktopSession> {
      const { signal } = options;
      if (!isAvailable()) throw new Error(NOT_CONFIGURED);
      if (typeof opener !== 'function') throw new Error(OPENER_REQUIRED);

      const started = await deps.post('/auth/desktop/start', {});
      const data = isRecord(started.data) ? started.data : {};
      const sessionId = data.sessionId;
      const authorizationUrl = nonEmptyText(data.authorizationUrl);
      if ((typeof sessionId !== 'string' && typeof sessionId !== 'number') || sessionId === '' || !authorizationUrl) {
        throw new Error(NOT_STARTED);
      }

      await opener(authorizationUrl);

      const deadline = deps.now() + SIGN_IN_WINDOW_MS;
      while (deps.now() < deadline) {
        signal?.throwIfAborted();
        await deps.wait(POLL_EVERY_MS);
        // A sign-in given up by its screen asks the backend nothing more.
        signal?.throwIfAborted();
        if (deps.now() >= deadline) break;
        const reply = await deps.post('/auth/desktop/poll', { sessionId }, { timeoutMs: POLL_TIMEOUT_MS });
        const poll = isRecord(reply.data) ? reply.data : {};
        const session = poll.session;
        if (poll.status === 'authorized' && isRecord(session) && nonEmptyText(session.accessToken)) {
          return session as DesktopSession;
        }
        if (poll.status === 'failed') throw new Error(CANCELLED);
        if (poll.status === 'expired') throw new Error(EXPIRED);
      }
      throw new Error(TIMED_OUT);
    },

    exchangeToken(idToken: string): Promise<ApiResponse> {
      return deps.post('/auth/google', { idToken });
    },

    /** No Google session lives in the desktop page, so there is nothing to end here. */
    signOut(): Promise<void> {
      return Promise.resolve();
    },
  };
}

export const googleAuth = createGoogleAuth();
export const isGoogleSignInAvailable = googleAuth.isAvailable;
export const googleSignInUnavailableReason = googleAuth.unavailableReason;
