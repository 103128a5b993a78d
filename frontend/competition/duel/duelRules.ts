// The rules of the duel screen: which view a duel state shows, when to poll, the round clock on
// the backend's time, which replies to adopt, the code field and the back logic.
import { type Id, idText } from '../../shell/ids';
import { isRecord } from '../../shell/json';
import { timeOf } from '../../shell/serverClock';
import { displaySubjectName } from '../../shell/subjects';
import { plural, withArticle } from '../../shell/words';

export type DuelStatus = 'searching' | 'live' | 'finished' | 'expired' | 'cancelled';

export interface DuelMyAnswer {
  key: string;
  correct: boolean;
  correctKey?: string;
  points: number;
}

export interface DuelRound {
  index: number;
  startsAt?: string;
  endsAt?: string;
  question?: { question: string; options: { text: string }[] };
  myAnswer?: DuelMyAnswer;
}

export interface DuelState {
  id: Id;
  status: DuelStatus;
  serverNow?: string;
  friend?: boolean;
  invite?: { code: string; shareText: string; expiresAt?: string };
  searching?: { asking?: string | null; asked: number };
  waitingForHost?: { host?: string | null };
  subject?: { id: Id; name: string };
  rounds: number;
  round?: DuelRound;
  last?: { question: string; options: { text: string }[]; correctKey: string; myKey?: string; opponentKey?: string };
  me?: { name?: string; score: number; correct: number };
  opponent?: { name?: string; score: number; correct: number; answeredNow?: boolean; connected?: boolean };
  result?: { outcome: 'won' | 'lost' | 'draw'; leftBy?: 'me' | 'opponent' | null };
  endedReason?: string;
}

export const ROUND_MS = 15000;
const STATUSES: readonly string[] = ['searching', 'live', 'finished', 'expired', 'cancelled'];

/** A reply as a duel state, or null for an empty or unreadable one (those are never adopted). */
export function asDuelState(value: unknown): DuelState | null {
  if (!isRecord(value)) return null;
  const { id, status } = value;
  if ((typeof id !== 'string' || id === '') && typeof id !== 'number') return null;
  if (typeof status !== 'string' || !STATUSES.includes(status)) return null;
  return { ...(value as unknown as DuelState), rounds: typeof value.rounds === 'number' ? value.rounds : 7 };
}

export const isOpen = (state: DuelState | null | undefined): boolean =>
  state?.status === 'searching' || state?.status === 'live';

export type DuelView = 'lobby' | 'friendInvite' | 'waitingForHost' | 'searching' | 'expired' | 'result' | 'match';

export function duelView(state: DuelState | null): DuelView {
  if (!state || state.status === 'cancelled') return 'lobby';
  if (state.status === 'searching' && state.friend) return 'friendInvite';
  if (state.status === 'live' && state.waitingForHost) return 'waitingForHost';
  if (state.status === 'searching') return 'searching';
  if (state.status === 'expired') return 'expired';
  if (state.status === 'finished') return 'result';
  return 'match';
}

/** The wait before the next poll; while a round is about to start, just past its start. */
export function pollDelay(state: DuelState, now: number): number {
  if (state.status === 'searching') return 1500;
  const startsAt = timeOf(state.round?.startsAt);
  if (startsAt !== null && startsAt > now) return Math.min(1000, startsAt - now + 40);
  return 1000;
}

/** Whole seconds left in the round, as shown beside the timer bar. */
export function secondsLeft(endsAt: unknown, now: number): number {
  const end = timeOf(endsAt);
  return end === null ? 0 : Math.max(0, Math.ceil((end - now) / 1000));
}

/** The timer bar when a round begins: what is left of it and the width it starts at (0 to 1). */
export function roundTimer(endsAt: unknown, now: number): { remainingMs: number; startWidth: number } {
  const end = timeOf(endsAt);
  const remainingMs = end === null ? 0 : Math.max(0, end - now);
  return { remainingMs, startWidth: Math.min(1, remainingMs / ROUND_MS) };
}

export const isUrgent = (seconds: number) => seconds <= 5;

/** The countdown to a round's start (intro and between rounds): never below 1. */
export function startCountdown(startsAt: unknown, now: number): number {
  const start = timeOf(startsAt);
  return Math.max(1, Math.ceil(((start ?? now) - now) / 1000));
}

const statusRank = (status: DuelStatus) => (status === 'searching' ? 0 : status === 'live' ? 1 : 2);

/**
 * Whether a reply is older than the state already shown: a poll sent before an answer's reply
 * may arrive after it, and must not take the round or the answer back.
 */
export function isStale(current: DuelState | null, reply: DuelState): boolean {
  if (!current || idText(current.id) !== idText(reply.id)) return false;
  const rankNow = statusRank(current.status);
  const rankReply = statusRank(reply.status);
  if (rankReply !== rankNow) return rankReply < rankNow;
  const indexNow = current.round?.index ?? -1;
  const indexReply = reply.round?.index ?? -1;
  if (indexReply !== indexNow) return indexReply < indexNow;
  return Boolean(current.round?.myAnswer) && !reply.round?.myAnswer;
}

export interface PendingPick {
  round: number;
  key: string;
}

/** A tap on an option sends an answer only once per round, while the question is up. */
export function canAnswer(state: DuelState | null, pending: PendingPick | null): boolean {
  const round = state?.round;
  if (state?.status !== 'live' || !round?.question || round.myAnswer) return false;
  return pending?.round !== round.index;
}

/** The answer shown for the current round: the backend's, else the pick on its way. */
export function shownKey(round: DuelRound | undefined, pending: PendingPick | null): string | null {
  if (!round) return null;
  if (round.myAnswer) return round.myAnswer.key;
  return pending?.round === round.index ? pending.key : null;
}

export const ANSWER_KEYS = ['a', 'b', 'c', 'd', 'e'] as const;
export const keyLetter = (key: string) => key.toUpperCase();

export const CODE_LENGTH = 6;
export const SHORT_CODE = 'The code has 6 letters and numbers.';

/** The typed code as the field keeps it: capitals and digits only. */
export const cleanCode = (text: string) => text.toUpperCase().replace(/[^A-Z0-9]/g, '');

export type JoinCheck = { kind: 'none' } | { kind: 'short'; message: string } | { kind: 'join'; code: string };

/** Whether a typed code is sent; a longer code from a link goes as it is. */
export function checkJoinCode(text: string): JoinCheck {
  const code = cleanCode(text);
  if (code === '') return { kind: 'none' };
  if (code.length < CODE_LENGTH) return { kind: 'short', message: SHORT_CODE };
  return { kind: 'join', code };
}

export type BackAction = 'leaveToLobby' | 'confirm' | 'close';

/** What back does, by the latest state: a live match asks first, a wait leaves at once. */
export function backAction(latest: DuelState | null): BackAction {
  if (latest?.status === 'searching') return 'leaveToLobby';
  if (latest?.status === 'live') return latest.waitingForHost ? 'leaveToLobby' : 'confirm';
  return 'close';
}

/** The subject to preselect: the route's, else the stored one, when it is offered; else the first. */
export function pickSubject(subjects: readonly { id: Id }[], routeSubjectId: Id | null | undefined, stored: string | null): Id | null {
  const has = (id: Id | null | undefined) => id !== null && id !== undefined && subjects.some((s) => idText(s.id) === idText(id));
  if (has(routeSubjectId)) return subjects.find((s) => idText(s.id) === idText(routeSubjectId as Id))?.id ?? null;
  const storedId = stored?.trim() ?? '';
  if (storedId !== '' && has(storedId)) return subjects.find((s) => idText(s.id) === storedId)?.id ?? null;
  return subjects[0]?.id ?? null;
}

export const onlineText = (count: number) => `${plural(count, 'student')} online`;

export function statsLine(stats: { played: number; wins: number } | null): string | null {
  return stats && stats.played > 0 ? `Your duels: ${String(stats.played)} played, ${String(stats.wins)} won` : null;
}

/** The lobby's notice about a duel the backend called off, when it says why. */
export function endedNotice(state: DuelState | null): string | null {
  if (state?.status !== 'cancelled') return null;
  const name = state.opponent?.name;
  if (state.endedReason === 'host_away') {
    return `${name || 'Your friend'} didn't come back to the app in time, so that duel was called off. Start one of your own, or invite them back.`;
  }
  // Neither player reached the backend for a minute: nobody left, so nobody lost.
  if (state.endedReason === 'abandoned') {
    return `${name ? `Your duel with ${name}` : 'Your duel'} was cut off: neither of you could reach Mentorvale for a minute, so it ended with no winner and counts for nobody. Start a new one when you're ready.`;
  }
  return null;
}

export function resultTitle(state: DuelState): string {
  if (state.result?.outcome === 'won') return 'You won!';
  if (state.result?.outcome === 'draw') return 'A draw!';
  return `${state.opponent?.name || 'Your opponent'} won this one`;
}

export function resultLine(state: DuelState): string {
  const opponent = state.opponent?.name || 'Your opponent';
  const right = `${String(state.me?.correct ?? 0)} of ${String(state.rounds)} right`;
  if (state.result?.leftBy === 'opponent') return `${opponent} left, so the win is yours.`;
  if (state.result?.leftBy === 'me') return `You left, so this one goes to ${opponent}.`;
  if (state.result?.outcome === 'won') return `${right}, and quicker when it counted.`;
  if (state.result?.outcome === 'draw') return 'Level on points. A rematch would settle it.';
  return `${right}. Every question here is one you will see again.`;
}

/** The line under the question about the other player. */
export function opponentLine(state: DuelState, answered: boolean): string {
  const name = state.opponent?.name || 'Your opponent';
  const base = state.opponent?.answeredNow ? `${name} has answered` : answered ? `Waiting for ${name} to answer` : `${name} is thinking`;
  return state.opponent?.connected === false ? `${base} · ${name}'s connection is slow` : base;
}

export const questionCounter = (state: DuelState) =>
  `${String(Math.min(state.rounds, state.round ? state.round.index + 1 : state.rounds))}/${String(state.rounds)}`;

export type MatchPhase = 'intro' | 'between' | 'question' | 'waiting';

/** What the match shows under its score bar at a moment on the backend's clock. */
export function matchPhase(state: DuelState, now: number): MatchPhase {
  const round = state.round;
  const startsAt = timeOf(round?.startsAt);
  const ahead = startsAt !== null && startsAt > now;
  if (round && round.index === 0 && ahead) return 'intro';
  if (ahead && state.last) return 'between';
  if (round?.question) return 'question';
  return 'waiting';
}

export type OptionLook = 'idle' | 'right' | 'wrong' | 'faded';

/** An option of the current question: a pick on its way fades the others, an answer marks them. */
export function optionLook(key: string, round: DuelRound | undefined, pending: PendingPick | null): OptionLook {
  const answer = round?.myAnswer;
  if (answer) {
    if (answer.correctKey !== undefined && key === answer.correctKey) return 'right';
    if (key === answer.key) return answer.correct ? 'right' : 'wrong';
    return 'faded';
  }
  const shown = shownKey(round, pending);
  if (shown === null) return 'idle';
  return key === shown ? 'idle' : 'faded';
}

/** An option of the round just played, shown between rounds. */
export function lastOptionLook(key: string, last: NonNullable<DuelState['last']>): OptionLook {
  if (key === last.correctKey) return 'right';
  if (key === last.myKey) return 'wrong';
  return 'faded';
}

/** "You picked A ✓", "Tolu picked B ✗" or "… ran out of time". */
export function pickLine(who: string, key: string | undefined, correctKey: string): string {
  if (!key) return `${who} ran out of time`;
  return `${who} picked ${keyLetter(key)} ${key === correctKey ? '✓' : '✗'}`;
}

export const opponentName = (state: DuelState | null) => state?.opponent?.name || 'Your opponent';
/** The subject as the rest of the app names it ("Use of English" reads as English). */
export const subjectName = (state: DuelState | null, fallback = '') => displaySubjectName(state?.subject?.name) || fallback;

export interface DuelHeader {
  title: string;
  subtitle?: string;
}

/** The header of each view. */
export function duelHeader(view: DuelView, state: DuelState | null): DuelHeader {
  const duelTitle = `${subjectName(state, 'Quiz')} duel`;
  switch (view) {
    case 'friendInvite':
    case 'waitingForHost':
      return { title: duelTitle, subtitle: 'With a friend' };
    case 'searching':
      return { title: duelTitle, subtitle: 'Finding you an opponent' };
    case 'expired':
      return { title: 'Quiz duel' };
    case 'result':
      return { title: duelTitle };
    case 'match':
      return { title: duelTitle, subtitle: `You vs ${opponentName(state)}` };
    default:
      return { title: 'Quiz duel', subtitle: 'Play another student, live' };
  }
}

/** The invite code read out letter by letter. */
export const spokenCode = (code: string) => `Invite code ${code.split('').join(' ')}`;

/**
 * "Waiting for your friend", with the link's end when it is known, as the device's clock shows it:
 * the end is a backend time, so it is moved by the offset between the two clocks.
 */
export function friendWaitLine(expiresAt: unknown, offsetMs: number, timeText: (ms: number) => string = localTime): string {
  const end = timeOf(expiresAt);
  return end === null ? 'Waiting for your friend' : `Waiting for your friend · the link works until ${timeText(end - offsetMs)}`;
}

/** Hour and two-digit minutes in the device's own time and style. */
export function localTime(ms: number): string {
  return new Date(ms).toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
}

export function hostWaitLine(state: DuelState): string {
  const host = state.waitingForHost?.host || state.opponent?.name || 'Your friend';
  return `Waiting for ${host} to come back to Mentorvale. The duel starts the moment they do.`;
}

export interface SearchTexts {
  title: string;
  text: string;
  note: string;
}

export function searchTexts(state: DuelState, online: number): SearchTexts {
  const asking = state.searching?.asking;
  const asked = state.searching?.asked ?? 0;
  const subject = subjectName(state, 'quiz');
  return {
    title: asking ? `Asking ${asking}` : 'Looking for someone free…',
    text: `${asking ? 'They have 20 seconds to accept. ' : ''}Anyone who opens ${withArticle(subject)} duel now joins you straight away.`,
    note: `${asked > 0 ? `${String(asked)} asked so far · ` : ''}${onlineText(online)}`,
  };
}

export interface ExpiredTexts {
  title: string;
  text: string;
  action: string;
}

export function expiredTexts(state: DuelState): ExpiredTexts {
  return state.friend
    ? { title: 'Nobody joined with your link', text: 'The link works for 30 minutes. Make a new one and send it again.', action: 'Make a new link' }
    : { title: 'No one took it this time', text: 'Most students are in a quiz or offline right now. Try again in a few minutes.', action: 'Try again' };
}

/** The duel entry of the game statistics, when the backend reports one. */
export function duelStatsOf(stats: unknown): { played: number; wins: number } | null {
  if (!isRecord(stats) || !isRecord(stats.duel)) return null;
  const { played, wins } = stats.duel;
  const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0);
  return { played: count(played), wins: count(wins) };
}

/** The start and invite buttons use the selected subject, or the ended duel's own. */
export function duelSubjectId(state: DuelState | null, selected: Id | null): Id | null {
  if ((state?.status === 'finished' || state?.status === 'expired') && state.subject) return state.subject.id;
  return selected;
}
