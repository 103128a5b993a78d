// What Vale says in onboarding and on the admission target, and the choices offered there.
import type { IconName } from '../widgets/iconSet';

export const MASCOT_NAME = 'Vale';

export type CutoffStatus = 'verified' | 'unverified' | 'unavailable' | 'offline';

export const MASCOT_COPY = {
  welcome: {
    title: `Hi, I'm ${MASCOT_NAME}`,
    body: "I'll be studying with you. Give me a moment and I'll set things up around how you learn.",
    cta: 'Nice to meet you',
  },
  motivation: {
    title: "What's driving you right now?",
    body: 'This helps me keep the encouragement relevant.',
    cta: 'Continue',
  },
  weakSubjects: {
    title: 'Which subjects give you the most trouble?',
    body: "Pick as many as you like. I'll steer your practice towards these — and there's no wrong answer here.",
    cta: 'Continue',
  },
  admission: {
    title: 'One more thing',
    body: "I don't just want you to pass JAMB. I want you to get into the university you actually want. If you tell me where you're aiming, I'll show you the mark you need and keep track of how close you are.",
    yes: "Yes, let's set my target",
    no: "I haven't decided yet",
    skipNote: 'You can set this any time from your home screen.',
  },
  state: {
    title: 'Which state are you in?',
    body: "I'll start with the universities closest to you.",
    cta: 'Continue',
  },
  university: {
    title: (state?: string | null): string => (state ? `Universities in ${state}` : 'Pick a university'),
    body: "Aiming somewhere else? Search and I'll find it.",
    searchAll: 'Search every university',
    inState: (state: string): string => `Back to ${state}`,
    cta: 'Continue',
  },
  course: {
    title: (university?: string | null): string => (university ? `What do you want to study at ${university}?` : 'What do you want to study?'),
    body: "Pick the course you're aiming for. You can change it later.",
    cta: 'Show me the mark',
  },
  target: {
    title: "Here's your target",
    body: {
      verified: "This is the mark published for your course. I'll keep it in front of you.",
      unverified:
        "We have a figure for this course but our team hasn't checked it against the school's own publication yet, so I'd rather not show you a number I'm not sure of.",
      unavailable:
        "I don't have a confirmed cutoff for this course yet. I'd rather tell you that than guess — a wrong mark could cost you a whole year.",
      offline: "I couldn't reach our records just now. I'll fetch your target next time you're online.",
    } satisfies Record<CutoffStatus, string>,
    cta: 'Got it',
  },
  done: {
    title: (name?: string | null): string => (name ? `You're set, ${name}` : "You're all set"),
    body: "I've noted where you want the most help. Let's get started.",
    cta: 'Start studying',
  },
} as const;

export interface Motivation {
  key: string;
  label: string;
  icon: IconName;
  color: string;
}

export const MOTIVATIONS: readonly Motivation[] = [
  { key: 'admission', label: 'Getting admission', icon: 'school', color: '#2563EB' },
  { key: 'scores', label: 'Raising my scores', icon: 'trending-up', color: '#0EA5E9' },
  { key: 'confidence', label: 'Building confidence', icon: 'shield-checkmark', color: '#3B82F6' },
  { key: 'catch_up', label: 'Catching up', icon: 'time', color: '#1D4ED8' },
];

export interface WeakSubjectChoice {
  /** The subject's display name, as onboarding shows and stores it. */
  key: string;
  icon: IconName;
  /** The question bank's subject that the choice stands for, as the bank names it. */
  subject: string;
}

export const COMMON_WEAK_SUBJECTS: readonly WeakSubjectChoice[] = [
  { key: 'Mathematics', icon: 'calculator', subject: 'Mathematics' },
  { key: 'English', icon: 'book', subject: 'Use of English' },
  { key: 'Physics', icon: 'magnet', subject: 'Physics' },
  { key: 'Chemistry', icon: 'flask', subject: 'Chemistry' },
  { key: 'Biology', icon: 'leaf', subject: 'Biology' },
  { key: 'Economics', icon: 'cash', subject: 'Economics' },
  { key: 'Government', icon: 'business', subject: 'Government' },
  { key: 'Literature in English', icon: 'library', subject: 'Literature in English' },
  { key: 'Accounting', icon: 'calculator-outline', subject: 'Principles of Accounts' },
  { key: 'Geography', icon: 'earth', subject: 'Geography' },
  { key: 'Commerce', icon: 'briefcase', subject: 'Commerce' },
  { key: 'CRK', icon: 'bookmark', subject: 'Christian Religious Studies' },
];

/** The bank subject a stored weak subject stands for: its onboarding choice's, else the name itself. */
export function weakSubjectBankName(key: string): string {
  const wanted = key.trim().toLowerCase();
  return COMMON_WEAK_SUBJECTS.find((choice) => choice.key.toLowerCase() === wanted)?.subject ?? key.trim();
}

export interface Greeting {
  greeting: string;
  suggestion: string;
}

/** A greeting for the local time of day and a subject to suggest, steady through each day. */
export function getGreeting(firstName?: string | null, weakSubjects: readonly string[] = [], now: Date = new Date()): Greeting {
  const hour = now.getHours();
  const part = hour < 12 ? 'Good morning' : hour < 17 ? 'Good afternoon' : 'Good evening';
  const greeting = firstName ? `${part}, ${firstName}` : part;
  const subject = weakSubjects.length > 0 ? weakSubjects[now.getDate() % weakSubjects.length] : undefined;
  return { greeting, suggestion: subject !== undefined ? `Shall we look at ${subject} today?` : 'Ready for some practice?' };
}

/** The figures of a gap analysis between the practice average and a cut-off mark. */
export interface GapFigures {
  target: number;
  projected: number;
  /** Cut-off minus projected; negative when ahead. */
  gap: number;
  onTrack: boolean;
  perSubject: number;
}

export interface GapMessage {
  tone: 'ahead' | 'close' | 'work';
  headline: string;
  body: string;
}

export function getGapMessage(analysis: GapFigures | null | undefined, courseName?: string | null): GapMessage | null {
  if (!analysis) return null;
  const { target, projected, gap, onTrack, perSubject } = analysis;
  const course = courseName || 'your course';
  const [targetText, projectedText, gapText, perSubjectText] = [target, projected, gap, perSubject].map(String) as [string, string, string, string];
  if (onTrack) {
    return {
      tone: 'ahead',
      headline: `You're tracking above ${targetText}`,
      body: `Your practice average works out around ${projectedText} on a 400-mark scale, and ${course} asked for ${targetText}. Keep this up and hold the lead.`,
    };
  }
  if (gap <= 20) {
    return {
      tone: 'close',
      headline: `${gapText} marks to go`,
      body: `Based on your practice so far you're around ${projectedText}, and ${course} asked for ${targetText}. That's about ${perSubjectText} more marks per subject.`,
    };
  }
  return {
    tone: 'work',
    headline: `${gapText} marks between you and ${targetText}`,
    body: `Your practice average sits near ${projectedText} right now. That's ${perSubjectText} marks per subject to find — and I know which subjects to start with.`,
  };
}

/** The three exam years to aim for: from June on, this year's sitting is past. */
export function getTargetYears(now: Date = new Date()): [number, number, number] {
  const first = now.getFullYear() + (now.getMonth() >= 5 ? 1 : 0);
  return [first, first + 1, first + 2];
}
