import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { useAuth } from '../session/AuthContext';
import type { UserSession } from '../session/authService';
import { nonEmptyText } from '../json';
import { EMPTY_ONBOARDING_PROFILE, type OnboardingProfile, onboardingService, subjectList } from './onboardingService';

export interface OnboardingChoices {
  motivation?: string | null;
  weakSubjects?: unknown;
  valeCharacter?: string | null;
}

export interface OnboardingContextValue extends OnboardingProfile {
  /** True until the stored profile has been read once. */
  loading: boolean;
  completeOnboarding(choices: OnboardingChoices): Promise<OnboardingProfile>;
}

const OUTSIDE_PROVIDER: OnboardingContextValue = {
  ...EMPTY_ONBOARDING_PROFILE,
  loading: false,
  completeOnboarding: () => Promise.resolve(EMPTY_ONBOARDING_PROFILE),
};

const OnboardingContext = createContext<OnboardingContextValue>(OUTSIDE_PROVIDER);

const synced = (profile: OnboardingProfile): OnboardingProfile => ({ ...profile, syncedToProfile: true });

/**
 * Who is signed in, as a text (null for nobody). A refreshed profile of the same account is a new
 * record but not a new user, so it neither restarts the sync nor voids the one under way.
 */
export function signedInKey(user: UserSession | null): string | null {
  if (!user) return null;
  const id = user.id ?? user._id;
  if (typeof id === 'number' || (typeof id === 'string' && id !== '')) return `id:${String(id)}`;
  return `email:${nonEmptyText(user.email) ?? ''}`;
}

export function OnboardingProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const [profile, setProfile] = useState<OnboardingProfile>(EMPTY_ONBOARDING_PROFILE);
  const [loading, setLoading] = useState(true);

  // What the sync compares against when its answer arrives, and the state it last tried.
  const userKey = signedInKey(user);
  const latest = useRef<{ userKey: string | null; profile: OnboardingProfile }>({ userKey, profile });
  const attempted = useRef<{ userKey: string | null; profile: OnboardingProfile } | null>(null);
  // The account that took answers given signed out, until the stored profile says so itself.
  const claimedBy = useRef<string | null>(null);
  useEffect(() => {
    latest.current = { userKey, profile };
  });

  useEffect(() => {
    let active = true;
    void onboardingService.load().then((stored) => {
      if (!active) return;
      setProfile(stored);
      setLoading(false);
    });
    return () => {
      active = false;
    };
  }, []);

  const markSynced = useCallback((done: OnboardingProfile) => {
    const next = synced(done);
    setProfile(next);
    void onboardingService.save(next);
  }, []);

  // A completed profile that the server does not hold yet is sent once someone is signed in: once
  // per signed-in user and profile, so a failure waits for the next change rather than a timer.
  useEffect(() => {
    if (loading || !profile.completed || profile.syncedToProfile) return;
    const account = profile.account ?? claimedBy.current;
    // Another student's answers wait for them on a shared computer; their next sign-in tries again.
    if (userKey === null || (account && account !== userKey)) {
      attempted.current = null;
      return;
    }
    const previous = attempted.current;
    if (previous?.userKey === userKey && previous.profile === profile) return;
    attempted.current = { userKey, profile };
    const owned = account ? profile : { ...profile, account: userKey };
    if (!account) {
      // Given signed out: they become the first account's to sign in, before anything is sent.
      claimedBy.current = userKey;
      void onboardingService.save(owned);
    }
    void onboardingService.syncToProfile(owned).then((ok) => {
      const now = latest.current;
      if (ok && now.userKey === userKey && now.profile === profile) markSynced(owned);
    });
  }, [loading, userKey, profile, markSynced]);

  const completeOnboarding = useCallback(
    async (choices: OnboardingChoices): Promise<OnboardingProfile> => {
      const done: OnboardingProfile = {
        completed: true,
        completedAt: new Date().toISOString(),
        motivation: choices.motivation ?? null,
        weakSubjects: subjectList(choices.weakSubjects),
        valeCharacter: choices.valeCharacter ?? null,
        syncedToProfile: false,
        account: latest.current.userKey,
      };
      // This call sends the profile itself; the background sync is not to send it a second time.
      attempted.current = { userKey: latest.current.userKey, profile: done };
      claimedBy.current = null;
      setProfile(done);
      await onboardingService.save(done);
      if (await onboardingService.syncToProfile(done)) markSynced(done);
      return done;
    },
    [markSynced],
  );

  const value = useMemo<OnboardingContextValue>(() => ({ ...profile, loading, completeOnboarding }), [profile, loading, completeOnboarding]);
  return <OnboardingContext.Provider value={value}>{children}</OnboardingContext.Provider>;
}

/** The onboarding profile; outside the provider, the empty profile and an action that does nothing. */
export function useOnboarding(): OnboardingContextValue {
  return useContext(OnboardingContext);
}
