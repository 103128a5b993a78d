import { apiClient } from '../session/apiClient';
import { authService, hasToken } from '../session/authService';
import { errorText, isRecord, nonEmptyText } from '../json';
import { storage } from './storage';

export const ONBOARDING_KEY = 'onboarding_profile';

/** The first-run answers, kept per device rather than per account. */
export interface OnboardingProfile {
  completed: boolean;
  completedAt: string | null;
  motivation: string | null;
  weakSubjects: string[];
  valeCharacter: string | null;
  syncedToProfile: boolean;
  /**
   * Whose answers they are (the signed-in key, as `signedInKey` gives it): set at completion, or
   * by the first account to sign in after answers given signed out. Only that account gets them.
   */
  account?: string | null;
}

export interface OnboardingAnswers {
  motivation?: string | null;
  weakSubjects?: unknown;
  valeCharacter?: string | null;
  completedAt?: string | null;
}

export const EMPTY_ONBOARDING_PROFILE: OnboardingProfile = Object.freeze({
  completed: false,
  completedAt: null,
  motivation: null,
  weakSubjects: [],
  valeCharacter: null,
  syncedToProfile: false,
});

/** A list of subject names, whatever was stored or sent; anything else reads as none. */
export function subjectList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

/** A stored value laid over the empty profile: stored fields win, the list is always a list. */
export function profileFromStored(stored: unknown): OnboardingProfile {
  if (!isRecord(stored)) return { ...EMPTY_ONBOARDING_PROFILE, weakSubjects: [] };
  return { ...EMPTY_ONBOARDING_PROFILE, ...(stored as Partial<OnboardingProfile>), weakSubjects: subjectList(stored.weakSubjects) };
}

/** Whether a server profile shows that the account went through onboarding somewhere. */
export function accountIsOnboarded(account: Record<string, unknown>): boolean {
  return Boolean(nonEmptyText(account.onboardingCompletedAt) ?? nonEmptyText(account.studyMotivation)) || subjectList(account.weakSubjects).length > 0;
}

/** The route names that the application can show; the entry route depends on which exist. */
export interface RouteNames {
  has(name: string): boolean;
}

export const onboardingService = {
  async load(): Promise<OnboardingProfile> {
    try {
      const text = await storage.getItem(ONBOARDING_KEY);
      if (text === null) return profileFromStored(null);
      return profileFromStored(JSON.parse(text));
    } catch (error) {
      console.warn('[onboarding] Could not read saved profile:', errorText(error));
      return profileFromStored(null);
    }
  },

  async save(profile: OnboardingProfile): Promise<boolean> {
    try {
      await storage.setItem(ONBOARDING_KEY, JSON.stringify(profile));
      return true;
    } catch (error) {
      console.warn('[onboarding] Could not save profile:', error);
      return false;
    }
  },

  async syncToProfile(answers: OnboardingAnswers): Promise<boolean> {
    const body: Record<string, unknown> = {
      studyMotivation: answers.motivation ?? null,
      weakSubjects: subjectList(answers.weakSubjects),
    };
    if (answers.valeCharacter) body.valeCharacter = answers.valeCharacter;
    body.onboardingCompletedAt = answers.completedAt ?? new Date().toISOString();
    try {
      await apiClient.put('/users/profile', body);
      return true;
    } catch {
      return false;
    }
  },

  /** Takes over the answers an account already gave on another device; true when it did. */
  async adoptAccountProfile(): Promise<boolean> {
    try {
      if (!hasToken(await authService.getSession())) return false;
      const { data } = await apiClient.get('/users/profile');
      const reply = isRecord(data) ? data : {};
      const account = isRecord(reply.user) ? reply.user : reply;
      if (!accountIsOnboarded(account)) return false;
      const profile: OnboardingProfile = {
        completed: true,
        completedAt: nonEmptyText(account.onboardingCompletedAt) ?? new Date().toISOString(),
        motivation: nonEmptyText(account.studyMotivation) ?? null,
        weakSubjects: subjectList(account.weakSubjects),
        valeCharacter: nonEmptyText(account.valeCharacter) ?? null,
        syncedToProfile: true,
      };
      await storage.setItem(ONBOARDING_KEY, JSON.stringify(profile));
      return true;
    } catch {
      return false;
    }
  },

  needsOnboarding,
  resolveEntryRoute,
};

/** Whether onboarding is due: not done on this device, and not done by the signed-in account. */
export async function needsOnboarding(): Promise<boolean> {
  if ((await onboardingService.load()).completed) return false;
  return !(await onboardingService.adoptAccountProfile());
}

/** Where a freshly signed-in student goes: onboarding while it is due and the route exists. */
export async function resolveEntryRoute(routes: RouteNames): Promise<'Onboarding' | 'MainTabs'> {
  const due = await needsOnboarding();
  return due && routes.has('Onboarding') ? 'Onboarding' : 'MainTabs';
}
