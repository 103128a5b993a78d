import { apiClient } from '../session/apiClient';
import { authService, hasToken, type UserSession } from '../session/authService';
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

/** The server profile in a reply: its `user` member, else the reply itself. */
function accountOf(data: unknown): Record<string, unknown> {
  const reply = isRecord(data) ? data : {};
  return isRecord(reply.user) ? reply.user : reply;
}

/** The answers a device and its account hold together once they are merged. */
export interface MergedAnswers {
  motivation: string | null;
  weakSubjects: string[];
  valeCharacter: string | null;
  completedAt: string;
}

/**
 * What a sync sends (`body`, fields of "/users/profile") and the answers that result: each answer
 * given on the device replaces the account's, and the account keeps each one the device lacks (no
 * motivation, no weak subjects, no voice chosen). The account's first completion time stays.
 */
export function mergeWithAccount(device: OnboardingAnswers, account: Record<string, unknown>, now: string): { body: Record<string, unknown>; merged: MergedAnswers } {
  const body: Record<string, unknown> = {};
  const motivation = nonEmptyText(device.motivation);
  const weakSubjects = subjectList(device.weakSubjects);
  const voice = nonEmptyText(device.valeCharacter);
  const accountCompletedAt = nonEmptyText(account.onboardingCompletedAt);
  const completedAt = accountCompletedAt ?? nonEmptyText(device.completedAt) ?? now;
  if (motivation) body.studyMotivation = motivation;
  if (weakSubjects.length > 0) body.weakSubjects = weakSubjects;
  if (voice) body.valeCharacter = voice;
  if (!accountCompletedAt) body.onboardingCompletedAt = completedAt;
  return {
    body,
    merged: {
      motivation: motivation ?? nonEmptyText(account.studyMotivation) ?? null,
      weakSubjects: weakSubjects.length > 0 ? weakSubjects : subjectList(account.weakSubjects),
      valeCharacter: voice ?? nonEmptyText(account.valeCharacter) ?? null,
      completedAt,
    },
  };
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

  /**
   * Merges the answers given on this device into the account's server profile: only the answers
   * the device has are sent, so a skipped or empty onboarding never wipes what the account already
   * holds. Answers the merged answers (the account's where the device has none), or null on any
   * failure.
   */
  async syncToProfile(answers: OnboardingAnswers): Promise<MergedAnswers | null> {
    try {
      if (!hasToken(await authService.getSession())) return null;
      const account = accountOf((await apiClient.get('/users/profile')).data);
      const { body, merged } = mergeWithAccount(answers, account, new Date().toISOString());
      if (Object.keys(body).length > 0) await apiClient.put('/users/profile', body);
      return merged;
    } catch {
      return null;
    }
  },

  /** Takes over the answers an account already gave on another device; true when it did. */
  async adoptAccountProfile(): Promise<boolean> {
    try {
      const session = await authService.getSession();
      if (!hasToken(session)) return false;
      const account = accountOf((await apiClient.get('/users/profile')).data);
      if (!accountIsOnboarded(account)) return false;
      const profile: OnboardingProfile = {
        completed: true,
        completedAt: nonEmptyText(account.onboardingCompletedAt) ?? new Date().toISOString(),
        motivation: nonEmptyText(account.studyMotivation) ?? null,
        weakSubjects: subjectList(account.weakSubjects),
        valeCharacter: nonEmptyText(account.valeCharacter) ?? null,
        syncedToProfile: true,
        account: signedInKey(session),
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
