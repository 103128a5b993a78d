import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { ApiError, apiClient } from './apiClient';
import { authService, hasToken, type UserSession } from './authService';
import { getDeviceId } from './deviceId';
import { type DesktopSession, googleAuth } from './googleAuth';
import { errorText, isRecord, type JsonRecord, nonEmptyText } from '../json';
import { pageVisibility } from '../pageVisibility';

export const RETURN_REFRESH_GAP_MS = 30_000;

/** Google accepted the student, but the backend's reply held no session to adopt. */
export const GOOGLE_SESSION_MISSING = 'Google signed you in, but your session did not reach Mentorvale. Please try again.';

export interface AuthContextValue {
  user: UserSession | null;
  isGuest: boolean;
  /** True until the start-up check has finished. */
  loading: boolean;
  deviceId: string | null;
  /** The user was restored from the stored session because the profile could not be fetched. */
  isOffline: boolean;
  login(email: string, password: string): Promise<JsonRecord | null>;
  completeVerification(data: unknown): Promise<UserSession>;
  loginWithGoogle(idToken: string): Promise<UserSession>;
  loginWithDesktopSession(session: DesktopSession | null | undefined): Promise<UserSession>;
  logout(): Promise<void>;
  startGuestMode(): Promise<void>;
  exitGuestMode(): Promise<void>;
  refreshProfile(): Promise<UserSession | null>;
}

const AuthContext = createContext<AuthContextValue | null>(null);

/** The access token of a sign-in reply: `accessToken`, `token`, or the `token` inside `user`. */
export function replyToken(data: JsonRecord): string | undefined {
  const user = isRecord(data.user) ? data.user : {};
  return nonEmptyText(data.accessToken) ?? nonEmptyText(data.token) ?? nonEmptyText(user.token);
}

/** The session a sign-in reply describes: its `user` (or the reply itself) with the reply's tokens. */
export function sessionFromReply(data: JsonRecord, token: string): UserSession {
  const user = isRecord(data.user) ? data.user : data;
  const refreshToken = nonEmptyText(data.refreshToken) ?? nonEmptyText(user.refreshToken) ?? null;
  const session: UserSession = { ...user, token, refreshToken };
  delete session.accessToken;
  return session;
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const [user, setUser] = useState<UserSession | null>(null);
  const [isGuest, setIsGuest] = useState(false);
  const [loading, setLoading] = useState(true);
  const [deviceId, setDeviceId] = useState<string | null>(null);
  const [isOffline, setIsOffline] = useState(false);

  // Every sign-in and sign-out starts a new generation; a profile refresh that began in an earlier
  // one must not bring back a user who has signed out meanwhile, nor overwrite a newer sign-in.
  const generation = useRef(0);
  const started = useRef(false);
  const lastReturnRefresh = useRef(Number.NEGATIVE_INFINITY);

  const refreshProfile = useCallback(async (): Promise<UserSession | null> => {
    const startedIn = generation.current;
    const current = () => generation.current === startedIn;
    try {
      const response = await apiClient.get('/users/profile');
      const { session, ...profile } = isRecord(response.data) ? response.data : {};
      if (!current()) return null;
      if (isRecord(session) && nonEmptyText(session.accessToken)) {
        await authService.saveTokens(nonEmptyText(session.accessToken), nonEmptyText(session.refreshToken));
      }
      if (!current()) return null;
      setUser(profile);
      setIsOffline(false);
      await authService.mergeSession(profile);
      return profile;
    } catch (error) {
      if (error instanceof ApiError && error.status === 401) {
        if (current()) setUser(null);
        return null;
      }
      console.warn('[AuthContext] Profile refresh failed, using cached session:', errorText(error));
      const stored = await authService.getSession();
      if (!current()) return null;
      if (hasToken(stored)) {
        setUser(stored);
        setIsOffline(true);
        return stored;
      }
      setUser(null);
      return null;
    } finally {
      setLoading(false);
    }
  }, []);

  const adopt = useCallback(
    async (session: UserSession): Promise<void> => {
      generation.current += 1;
      await authService.saveSession(session);
      setUser(session);
      setIsGuest(false);
      await refreshProfile();
    },
    [refreshProfile],
  );

  const login = useCallback(
    async (email: string, password: string): Promise<JsonRecord | null> => {
      const { data } = await authService.login(email, password);
      if (!isRecord(data)) return null;
      const token = replyToken(data);
      if (!token) throw new Error('Email sign-in did not return an access token.');
      await adopt(sessionFromReply(data, token));
      return data;
    },
    [adopt],
  );

  const completeVerification = useCallback(
    async (data: unknown): Promise<UserSession> => {
      if (!isRecord(data)) throw new Error('Verification did not return an account session.');
      const token = replyToken(data);
      if (!token) throw new Error('Your email was verified, but the sign-in session was missing. Please sign in.');
      const session = sessionFromReply(data, token);
      await adopt(session);
      return session;
    },
    [adopt],
  );

  const loginWithGoogle = useCallback(
    async (idToken: string): Promise<UserSession> => {
      const { data } = await googleAuth.exchangeToken(idToken);
      if (!isRecord(data)) throw new Error(GOOGLE_SESSION_MISSING);
      const token = replyToken(data);
      if (!token) throw new Error(GOOGLE_SESSION_MISSING);
      const session = sessionFromReply(data, token);
      await adopt(session);
      return session;
    },
    [adopt],
  );

  const loginWithDesktopSession = useCallback(
    async (record: DesktopSession | null | undefined): Promise<UserSession> => {
      const token = nonEmptyText(record?.accessToken);
      if (!record || !token) throw new Error(GOOGLE_SESSION_MISSING);
      const profile = isRecord(record.user) ? record.user : {};
      const session: UserSession = { ...profile, token, refreshToken: nonEmptyText(record.refreshToken) ?? null };
      await adopt(session);
      return session;
    },
    [adopt],
  );

  const logout = useCallback(async (): Promise<void> => {
    generation.current += 1;
    await googleAuth.signOut();
    await authService.logout();
    setUser(null);
    setIsGuest(false);
    setIsOffline(false);
  }, []);

  const startGuestMode = useCallback(async (): Promise<void> => {
    generation.current += 1;
    await authService.startGuestMode();
    setUser(null);
    setIsOffline(false);
    setIsGuest(true);
  }, []);

  const exitGuestMode = useCallback(async (): Promise<void> => {
    await authService.exitGuestMode();
    setIsGuest(false);
  }, []);

  // The REST client ends the session through whatever logout is current.
  const logoutRef = useRef(logout);
  useEffect(() => {
    logoutRef.current = logout;
  }, [logout]);
  useEffect(() => {
    apiClient.setLogoutCallback(() => logoutRef.current());
    return () => {
      apiClient.setLogoutCallback(null);
    };
  }, []);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void (async () => {
      try {
        setDeviceId(await getDeviceId());
      } catch (error) {
        // Requests go out without the id; signing in does not depend on it.
        console.warn('[AuthContext] Auth init error:', error);
      }
      try {
        const [session, guest] = await Promise.all([authService.getSession(), authService.getGuestMode()]);
        if (hasToken(session)) {
          setIsGuest(false);
          await refreshProfile();
        } else {
          setIsGuest(guest);
          setLoading(false);
        }
      } catch (error) {
        console.warn('[AuthContext] Auth init error:', error);
        setLoading(false);
      }
    })();
  }, [refreshProfile]);

  // Coming back to the application refreshes the profile, at most once per 30 seconds.
  useEffect(
    () =>
      pageVisibility.subscribe((active) => {
        if (!active) return;
        const now = Date.now();
        if (now - lastReturnRefresh.current < RETURN_REFRESH_GAP_MS) return;
        lastReturnRefresh.current = now;
        void authService.getSession().then((session) => {
          if (hasToken(session)) void refreshProfile();
        });
      }),
    [refreshProfile],
  );

  const value = useMemo<AuthContextValue>(
    () => ({
      user,
      isGuest,
      loading,
      deviceId,
      isOffline,
      login,
      completeVerification,
      loginWithGoogle,
      loginWithDesktopSession,
      logout,
      startGuestMode,
      exitGuestMode,
      refreshProfile,
    }),
    [user, isGuest, loading, deviceId, isOffline, login, completeVerification, loginWithGoogle, loginWithDesktopSession, logout, startGuestMode, exitGuestMode, refreshProfile],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error('[AuthContext] useAuth is used outside AuthProvider');
  return value;
}
