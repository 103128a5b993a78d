import { errorStatus } from '../../shell/session/apiClient';
import type { DuelInvite } from '../../shell/session/presence';
import type { Id } from '../../shell/ids';
import { timeOf } from '../../shell/serverClock';
import { displaySubjectName } from '../../shell/subjects';
import { withArticle } from '../../shell/words';

/** An invite shorter than this by the backend's clock is not worth showing. */
export const MIN_OPEN_MS = 2000;

export interface ShownInvite {
  duelId: Id;
  from: string;
  subject: string;
  /** Local time in milliseconds at which the card closes. */
  deadline: number;
  /** The open time at arrival, the bar's full length. */
  openMs: number;
}

const seenKey = (duelId: Id) => String(duelId);

/**
 * The invite to show, or null when it was shown before or is too close to its end. The open time
 * is counted on the backend's clock alone, so a device clock that is minutes off changes nothing.
 */
export function inviteToShow(invite: DuelInvite, serverNow: unknown, localNow: number, seen: ReadonlySet<string>): ShownInvite | null {
  if (seen.has(seenKey(invite.duelId))) return null;
  const ends = timeOf(invite.expiresAt);
  const now = timeOf(serverNow);
  if (ends === null || now === null) return null;
  const openMs = ends - now;
  if (!(openMs >= MIN_OPEN_MS)) return null;
  return { duelId: invite.duelId, from: invite.from, subject: invite.subject, deadline: localNow + openMs, openMs };
}

export function markSeen(seen: Set<string>, invite: ShownInvite): void {
  seen.add(seenKey(invite.duelId));
}

/** The share of the bar still full, from 1 at arrival to 0 at the deadline. */
export function barFraction(invite: ShownInvite, localNow: number): number {
  if (invite.openMs <= 0) return 0;
  return Math.min(1, Math.max(0, (invite.deadline - localNow) / invite.openMs));
}

export const inviteTitle = (invite: ShownInvite) => `${invite.from} wants ${withArticle(displaySubjectName(invite.subject) || 'quiz')} duel`;

export interface FailureToast {
  text1: string;
  text2: string;
}

/** A refused accept means the duel has gone; one that got no answer at all is the connection's fault. */
export function acceptFailure(error: unknown): FailureToast {
  if (errorStatus(error) === null) return { text1: 'Could not reach the duel', text2: 'Check your connection and try again.' };
  return { text1: 'That duel has gone', text2: 'Someone else took it, or it timed out.' };
}
