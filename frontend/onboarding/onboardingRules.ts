// The onboarding walk as pure rules: which steps there are, what each step's button says and
// allows, where back leads, what finishing stores, and the texts made from the choices.
import type { AdmissionGoalRecord } from '../admission/admissionService';
import { type CourseRow, displayStateName, isLocalRow, type UniversityRow } from '../admission/admissionTables';
import { isRecord, nonEmptyText } from '../shell/json';
import { isMascotMood, type MascotMood, type MascotOutfit, OUTFITS } from '../shell/mascot/mascotLook';
import { getTargetYears, MASCOT_COPY } from '../shell/mascot/mascotCopy';
import { DEFAULT_VOICE, type TutorVoice, voiceOf } from '../shell/mascot/voices';
import { hasToken, type UserSession } from '../shell/session/authService';
import type { IconName } from '../shell/widgets/iconSet';

export type StepKey = 'welcome' | 'voice' | 'motivation' | 'weakSubjects' | 'admission' | 'state' | 'university' | 'course' | 'target' | 'done';
export type Fork = 'undecided' | 'yes' | 'no';

export const BASE_STEPS: readonly StepKey[] = ['welcome', 'voice', 'motivation', 'weakSubjects', 'admission'];
export const ADMISSION_STEPS: readonly StepKey[] = ['state', 'university', 'course', 'target'];

/** The steps for the admission fork: the target's steps only after a yes, "done" always last. */
export function stepsFor(fork: Fork): StepKey[] {
  return fork === 'yes' ? [...BASE_STEPS, ...ADMISSION_STEPS, 'done'] : [...BASE_STEPS, 'done'];
}

/** The screen's choices; none of them is stored before finishing. */
export interface OnboardingState {
  index: number;
  motivation: string | null;
  /** In the order picked. */
  weakSubjects: string[];
  voice: string;
  /**
   * Whether the student chose the voice (a chip, or going on from its step): a voice never chosen
   * is not an answer, and leaves the account's own voice alone.
   */
  voiceChosen: boolean;
  fork: Fork;
  state: string | null;
  university: UniversityRow | null;
  course: CourseRow | null;
  targetYear: number;
  /** Whether every university is searched rather than the chosen state's. */
  searchAll: boolean;
}

export function initialOnboarding(now: Date = new Date()): OnboardingState {
  return {
    index: 0,
    motivation: null,
    weakSubjects: [],
    voice: DEFAULT_VOICE,
    voiceChosen: false,
    fork: 'undecided',
    state: null,
    university: null,
    course: null,
    targetYear: getTargetYears(now)[0],
    searchAll: false,
  };
}

export function currentStep(state: OnboardingState): StepKey {
  const steps = stepsFor(state.fork);
  return steps[Math.min(state.index, steps.length - 1)] ?? 'done';
}

export const isLastStep = (state: OnboardingState): boolean => state.index >= stepsFor(state.fork).length - 1;

/** One flag per step of the current list: filled up to and including the current step. */
export function progressSegments(state: OnboardingState): boolean[] {
  return stepsFor(state.fork).map((_step, at) => at <= state.index);
}

export interface MainButton {
  label: string;
  enabled: boolean;
}

const BUTTON_LABELS: Partial<Record<StepKey, string>> = {
  welcome: MASCOT_COPY.welcome.cta,
  voice: 'Talk to me like this',
  course: 'Show me the mark',
  target: 'Got it',
  done: 'Start studying',
};

/** The bottom button of the step; none on "admission", which has its two answers instead. */
export function mainButton(state: OnboardingState): MainButton | null {
  const step = currentStep(state);
  if (step === 'admission') return null;
  const needs: Partial<Record<StepKey, unknown>> = { motivation: state.motivation, state: state.state, university: state.university, course: state.course };
  const needed = needs[step];
  return { label: BUTTON_LABELS[step] ?? 'Continue', enabled: !(step in needs) || (needed !== null && needed !== undefined) };
}

/**
 * The back chevron is shown from the second step on: on the first there is nothing to go back to
 * (after the splash the stack holds only this screen, and after a sign-in it would land a
 * signed-in student on the welcome screen).
 */
export const canGoBack = (state: OnboardingState): boolean => state.index > 0;

export const showsSkip = (state: OnboardingState): boolean => currentStep(state) !== 'done';

export type OnboardingAction =
  | { type: 'next' }
  | { type: 'back' }
  | { type: 'fork'; answer: 'yes' | 'no' }
  | { type: 'motivation'; key: string }
  | { type: 'toggleSubject'; key: string }
  | { type: 'voice'; key: string }
  | { type: 'state'; name: string }
  | { type: 'university'; row: UniversityRow }
  | { type: 'toggleScope' }
  | { type: 'course'; row: CourseRow }
  | { type: 'year'; year: number };

export function onboardingReducer(state: OnboardingState, action: OnboardingAction): OnboardingState {
  const step = currentStep(state);
  switch (action.type) {
    case 'next': {
      const button = mainButton(state);
      if (!button?.enabled || isLastStep(state)) return state;
      return { ...state, index: state.index + 1, voiceChosen: state.voiceChosen || step === 'voice' };
    }
    case 'back':
      if (!canGoBack(state)) return state;
      // Leaving the target's steps by the front takes the fork back too.
      if (step === 'state') return { ...state, fork: 'undecided', index: BASE_STEPS.indexOf('admission') };
      return { ...state, index: state.index - 1 };
    case 'fork':
      if (step !== 'admission') return state;
      return { ...state, fork: action.answer, index: state.index + 1 };
    case 'motivation':
      return { ...state, motivation: action.key };
    case 'toggleSubject':
      return {
        ...state,
        weakSubjects: state.weakSubjects.includes(action.key) ? state.weakSubjects.filter((key) => key !== action.key) : [...state.weakSubjects, action.key],
      };
    case 'voice':
      return { ...state, voice: action.key, voiceChosen: true };
    case 'state':
      return { ...state, state: action.name, university: null, course: null, searchAll: false };
    case 'university':
      return { ...state, university: action.row, course: null };
    case 'toggleScope':
      // A course belongs to the university it was listed for, so it goes with it.
      return { ...state, searchAll: !state.searchAll, university: null, course: null };
    case 'course':
      return { ...state, course: action.row };
    case 'year':
      return { ...state, targetYear: action.year };
  }
}

export type GoalChoices = Omit<AdmissionGoalRecord, 'syncedToProfile'>;

export interface FinishPlan {
  choices: { motivation: string | null; weakSubjects: string[]; valeCharacter: string | null };
  /** The admission goal to save, or null when none is saved. */
  goal: GoalChoices | null;
}

/** A row's id for the account: built-in rows (negative ids) are unknown to the backend. */
const backendId = (row: { id: number } | null): number | null => (row && !isLocalRow(row) ? row.id : null);

/** What finishing stores: the profile always; the goal after a yes with something chosen. */
export function finishPlan(state: OnboardingState): FinishPlan {
  const choices = { motivation: state.motivation, weakSubjects: [...state.weakSubjects], valeCharacter: state.voiceChosen ? state.voice : null };
  const chosen = state.state !== null || state.university !== null || state.course !== null;
  if (state.fork !== 'yes' || !chosen) return { choices, goal: null };
  return {
    choices,
    goal: {
      state: state.state,
      universityId: backendId(state.university),
      universityName: state.university?.name ?? null,
      courseId: backendId(state.course),
      courseName: state.course?.name ?? null,
      targetYear: state.targetYear,
    },
  };
}

/** Where the screen goes once finished: the tabs with a signed-in session, else the welcome screen. */
export function finishRoute(session: UserSession | null): 'MainTabs' | 'Welcome' {
  return hasToken(session) ? 'MainTabs' : 'Welcome';
}

// ---- texts ----

export const selectedText = (count: number): string => `${String(count)} selected`;

/** The first word of the user's name, else of the full name; null when signed out or nameless. */
export function firstNameOf(user: UserSession | null): string | null {
  const name = nonEmptyText(user?.name) ?? nonEmptyText(user?.fullName);
  return name?.trim().split(/\s+/)[0] ?? null;
}

export const shortNameOf = (university: UniversityRow): string => nonEmptyText(university.shortName) ?? university.name;

/** The city, and the state as shown while every university is searched, joined by " · ". */
export function universitySublabel(row: UniversityRow, searchAll: boolean): string {
  const parts = [nonEmptyText(row.city), searchAll && nonEmptyText(row.state) ? displayStateName(row.state) : undefined];
  return parts.filter((part): part is string => part !== undefined).join(' · ');
}

export interface UniversityStepTexts {
  title: string;
  placeholder: string;
  emptyHint: string;
  scopeLabel: string;
  scopeIcon: IconName;
}

export function universityStepTexts(state: string | null, searchAll: boolean): UniversityStepTexts {
  const place = state === null ? null : displayStateName(state);
  if (searchAll) {
    return {
      title: 'Find your university',
      placeholder: 'Search all universities',
      emptyHint: "Try the short name instead, like UNILAG or ABU. If it still isn't there, we may not have catalogued it yet — pick the closest and tell us.",
      scopeLabel: place === null ? MASCOT_COPY.university.title(null) : MASCOT_COPY.university.inState(place),
      scopeIcon: 'location',
    };
  }
  return {
    title: MASCOT_COPY.university.title(place),
    placeholder: 'Search',
    emptyHint: 'Try searching every university instead.',
    scopeLabel: MASCOT_COPY.university.searchAll,
    scopeIcon: 'globe-outline',
  };
}

export const courseTitle = (university: UniversityRow | null): string => MASCOT_COPY.course.title(university ? shortNameOf(university) : null);

export interface DoneTexts {
  title: string;
  line: string;
  /** The weak subjects joined by " · ", or null without any. */
  focusing: string | null;
  /** "{course} at {university}", or null unless both were chosen. */
  aimingFor: string | null;
}

export function doneTexts(state: OnboardingState, user: UserSession | null, voices: readonly TutorVoice[]): DoneTexts {
  const voice = voices.find((entry) => entry.key === state.voice) ?? voiceOf(state.voice);
  return {
    title: MASCOT_COPY.done.title(firstNameOf(user)),
    line: voice.doneLine,
    focusing: state.weakSubjects.length > 0 ? state.weakSubjects.join(' · ') : null,
    aimingFor: state.university && state.course ? `${state.course.name} at ${shortNameOf(state.university)}` : null,
  };
}

export const targetMood = (status: string | undefined): MascotMood => (status === 'verified' ? 'celebrating' : 'encouraging');

// ---- the voices as the server describes them ----

const REACTIONS: readonly (TutorVoice['reaction'])[] = ['encourage', 'cheer', null];

/** The server's fields of one voice that hold usable values; the rest keep the built-in ones. */
function serverFields(entry: Record<string, unknown>): Partial<TutorVoice> {
  const fields: Partial<TutorVoice> = {};
  for (const key of ['name', 'blurb', 'sample', 'doneLine'] as const) {
    const text = nonEmptyText(entry[key]);
    if (text !== undefined) fields[key] = text;
  }
  if (typeof entry.mood === 'string' && isMascotMood(entry.mood)) fields.mood = entry.mood;
  if (entry.outfit === null || (typeof entry.outfit === 'string' && Object.hasOwn(OUTFITS, entry.outfit))) fields.outfit = entry.outfit as MascotOutfit | null;
  if (REACTIONS.includes(entry.reaction as TutorVoice['reaction'])) fields.reaction = entry.reaction as TutorVoice['reaction'];
  return fields;
}

/**
 * The built-in voices, each overlaid by the server's entry of the same key (its usable fields
 * win). The set and the order stay the built-in ones; entries with other keys are ignored.
 */
export function overlayVoices(builtIn: readonly TutorVoice[], reply: unknown): TutorVoice[] {
  const list = isRecord(reply) && Array.isArray(reply.characters) ? reply.characters : null;
  if (!list) return [...builtIn];
  return builtIn.map((voice) => {
    const entry: unknown = list.find((item: unknown) => isRecord(item) && item.key === voice.key);
    return isRecord(entry) ? { ...voice, ...serverFields(entry), key: voice.key } : voice;
  });
}
