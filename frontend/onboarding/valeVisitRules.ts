// What Vale suggests on the day's visit to the home screen, picked from the student's situation.
import { nonEmptyText, numberOrZero } from '../shell/json';

export const VISIT_DAY_KEY = 'valeVisit:lastDay';

export type VisitAction = 'resume' | 'challenge' | 'practice' | 'snap';

export interface Visit {
  text: string;
  action: VisitAction;
  label: string;
}

export interface ValeVisitContext {
  /** First name, or empty. */
  name: string;
  /** The saved unfinished quiz. */
  quiz: { title?: string | null } | null;
  /** The weekly challenge reply: the challenge's own status and the student's. */
  challenge: { challenge?: { status?: string | null } | null; mine?: { status?: string | null } | null } | null;
  weakest: { name: string; accuracy: number } | null;
  /** Days in a row. */
  streak: number;
}

/** The local date as year-month-day without leading zeros: 1 March 2026 is "2026-3-1". */
export function dayKey(date: Date): string {
  return `${String(date.getFullYear())}-${String(date.getMonth() + 1)}-${String(date.getDate())}`;
}

/** The first suggestion that fits, from an unfinished quiz down to snapping class notes. */
export function chooseVisit(context: ValeVisitContext): Visit {
  const name = nonEmptyText(context.name)?.trim();
  const greeting = name ? `Hi ${name}!` : 'Hi!';

  if (context.quiz) {
    const title = nonEmptyText(context.quiz.title) ?? 'a quiz';
    return { text: `${greeting} You left "${title}" half-done. Shall we finish it?`, action: 'resume', label: 'Carry on' };
  }
  const challenge = context.challenge;
  if (challenge?.challenge?.status === 'live' && challenge.mine?.status !== 'done') {
    return { text: `${greeting} This week's challenge is open. Fancy a go?`, action: 'challenge', label: 'Take the challenge' };
  }
  const subject = nonEmptyText(context.weakest?.name);
  if (context.weakest && subject) {
    const accuracy = Math.round(numberOrZero(context.weakest.accuracy));
    return {
      text: `${greeting} ${subject} is your weakest at ${String(accuracy)}%. Ten quick questions on it?`,
      action: 'practice',
      label: 'Practise now',
    };
  }
  if (context.streak > 0) {
    return { text: `${greeting} Day ${String(context.streak)} of your streak. One quiz today keeps it going.`, action: 'practice', label: 'Start a quiz' };
  }
  return { text: `${greeting} Got notes from class today? Snap a page and I'll quiz you on it.`, action: 'snap', label: 'Snap my notes' };
}
