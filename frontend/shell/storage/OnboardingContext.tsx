import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { useAuth } from '../session/AuthContext';
import { EMPTY_ONBOARDING_PROFILE, type MergedAnswers, type OnboardingProfile, onboardingService, signedInKey, subjectList } from './onboardingService';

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

/** The profile once the account holds it: its answers merged with the account's. */
const synced = (profile: OnboardingProfile, merged: MergedAnswers): OnboardingProfile => ({ ...profile, ...merged, syncedToProfile: true });

/**
 * The profile as the signed-in student sees it: the answers are only for the account they belong
 * to (or for anyone while they belong to none yet); another student finds onboarding done, without
 * the first one's answers.
 */
export function profileFor(profile: OnboardingProfile, userKey: string | null): OnboardingProfile {
  if (profile.account === undefined || profile.account === null || profile.account === userKey) return profile;
  return { ...profile, motivation: null, weakSubjects: [], valeCharacter: null };
}

export function OnboardingProvider({ children }: { children: ReactNode }) {
  const { user } = useAuth();
  const [profile, setProfile] = useState<OnboardingProfile>(EMPTY_ONBOARDING_PROFILE);
  const [loading, setLoading] = useState(true);

  // What the sync compares against when its answer arrives, and the state it last tried.
  const userKey = signedInKey(user);
  const latest = useRef<{ userKey: string | null; profile: OnboardingProfile }>({ userKey, profile });
  const attempted = useRef<{ userKey: string | null; profile: OnboardingProfile } | null>(null);
  // A profile given signed out on its way to the first account to sign in.
  const claiming = useRef<OnboardingProfile | null>(null);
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

  const markSynced = useCallback((done: OnboardingProfile, merged: MergedAnswers) => {
    const next = synced(done, merged);
    setProfile(next);
    void onboardingService.save(next);
  }, []);

  // A completed profile that the server does not hold yet is sent once someone is signed in: once
  // per signed-in user and profile, so a failure waits for the next change rather than a timer.
  useEffect(() => {
    if (loading || !profile.completed || profile.syncedToProfile) return;
    const account = profile.account;
    // Another student's answers wait for them on a shared computer; their next sign-in tries again.
    if (userKey === null || (account && account !== userKey)) {
      attempted.current = null;
      return;
    }
    const previous = attempted.current;
    if (previous?.userKey === userKey && previous.profile === profile) return;
    if (!account) {
      // Given signed out: they become the first account's to sign in, before anything is sent.
      if (claiming.current === profile) return;
      claiming.current = profile;
      const owned = { ...profile, account: userKey };
      void onboardingService.save(owned).then(() => {
        if (latest.current.profile === profile) setProfile(owned);
      });
      return;
    }
    attempted.current = { userKey, profile };
    void onboardingService.syncToProfile(profile).then((merged) => {
      const now = latest.current;
      if (merged && now.userKey === userKey && now.profile === profile) markSynced(profile, merged);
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
      setProfile(done);
      await onboardingService.save(done);
      const merged = await onboardingService.syncToProfile(done);
      // Unless another student signed in meanwhile, whose answers these are not.
      if (merged && latest.current.userKey === done.account) markSynced(done, merged);
      return done;
    },
    [markSynced],
  );

  const value = useMemo<OnboardingContextValue>(() => ({ ...profileFor(profile, userKey), loading, completeOnboarding }), [profile, userKey, loading, completeOnboarding]);
  return <OnboardingContext.Provider value={value}>{children}</OnboardingContext.Provider>;
}

/** The onboarding profile; outside the provider, the empty profile and an action that does nothing. */
export function useOnboarding(): OnboardingContextValue {
  return useContext(OnboardingContext);
}
