// The referral programme's rules: the backend's reply read once into one shape, the money and
// date formats, the texts each state shows and the limits of the three inputs.
import { calendarDayOf, dayText } from '../../shell/dates';
import { isRecord, nonEmptyText, numberOrZero } from '../../shell/json';

export interface ReferralChannel {
  key: string;
  label: string;
}

export interface ReferralProgram {
  /** Whether applications are accepted. */
  open: boolean;
  /** "percent", or another value for a fixed reward. */
  mode: string;
  /** A short text for the headline; '' when the backend sent none. */
  reward: string;
  /** The partner's share in percent; null when the backend sent none. */
  percent: number | null;
  rewardLong: string;
  /** When payouts are made, a text that follows "Paid to your bank ". */
  schedule: string;
  minPayout: number;
  channels: ReferralChannel[];
  portalUrl: string;
  /** Year, month and day joined by dashes, as sent. */
  nextPayoutDate: string;
}

export interface ReferralTotals {
  referrals: number;
  subscribers: number;
  unpaid: number;
  processing: number;
  paid: number;
}

export interface ReferralBank {
  bankName: string;
  /** Masked by the backend. */
  account: string;
}

export interface ReferralPartner {
  status: string;
  email: string;
  referralCode: string;
  totals: ReferralTotals;
  bank: ReferralBank | null;
  rejectionReason: string;
}

export interface ReferredBy {
  code: string;
}

export interface ReferralState {
  program: ReferralProgram;
  partner: ReferralPartner | null;
  referredBy: ReferredBy | null;
  canUseCode: boolean;
}

export const EMPTY_PROGRAM: ReferralProgram = {
  open: false,
  mode: '',
  reward: '',
  percent: null,
  rewardLong: '',
  schedule: '',
  minPayout: 0,
  channels: [],
  portalUrl: '',
  nextPayoutDate: '',
};

const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '');

function optionalNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const number = Number(value);
    return Number.isFinite(number) ? number : null;
  }
  return null;
}

function readChannels(value: unknown): ReferralChannel[] {
  if (!isRecord(value)) return [];
  return Object.entries(value).flatMap(([key, label]) => {
    const shown = nonEmptyText(label);
    return shown === undefined ? [] : [{ key, label: shown }];
  });
}

/** The programme from a reply; null when the reply has none. */
export function readProgram(value: unknown): ReferralProgram | null {
  if (!isRecord(value)) return null;
  return {
    open: value.open === true,
    mode: text(value.mode),
    reward: text(value.reward).trim(),
    percent: optionalNumber(value.percent),
    rewardLong: text(value.rewardLong).trim(),
    schedule: text(value.schedule),
    minPayout: numberOrZero(value.minPayout),
    channels: readChannels(value.channels),
    portalUrl: text(value.portalUrl).trim(),
    nextPayoutDate: text(value.nextPayoutDate),
  };
}

function readTotals(value: unknown): ReferralTotals {
  const totals = isRecord(value) ? value : {};
  return {
    referrals: numberOrZero(totals.referrals),
    subscribers: numberOrZero(totals.subscribers),
    unpaid: numberOrZero(totals.unpaid),
    processing: numberOrZero(totals.processing),
    paid: numberOrZero(totals.paid),
  };
}

function readBank(value: unknown): ReferralBank | null {
  if (!isRecord(value)) return null;
  const bankName = text(value.bankName);
  const account = text(value.account);
  return bankName.trim() === '' && account.trim() === '' ? null : { bankName, account };
}

/** The partner from a reply; null before the student has applied. */
export function readPartner(value: unknown): ReferralPartner | null {
  if (!isRecord(value)) return null;
  return {
    status: text(value.status),
    email: text(value.email).trim(),
    referralCode: text(value.referralCode),
    totals: readTotals(value.totals),
    bank: readBank(value.bank),
    rejectionReason: text(value.rejectionReason).trim(),
  };
}

export function readReferredBy(value: unknown): ReferredBy | null {
  if (!isRecord(value)) return null;
  const code = nonEmptyText(value.code);
  return code === undefined ? null : { code };
}

/** The reply of GET "/referral/me". */
export function readReferralState(data: unknown): ReferralState {
  const reply = isRecord(data) ? data : {};
  return {
    program: readProgram(reply.program) ?? EMPTY_PROGRAM,
    partner: readPartner(reply.partner),
    referredBy: readReferredBy(reply.referredBy),
    canUseCode: reply.canUseCode === true,
  };
}

// What each action's reply changes. A reply that lacks a part keeps the part shown.

export function afterApply(state: ReferralState, reply: { partner: ReferralPartner | null; program: ReferralProgram | null }): ReferralState {
  return { ...state, partner: reply.partner ?? state.partner, program: reply.program ?? state.program };
}

export function afterActivate(state: ReferralState, reply: { partner: ReferralPartner | null }): ReferralState {
  return { ...state, partner: reply.partner ?? state.partner };
}

export function afterFriendCode(state: ReferralState, reply: { referredBy: ReferredBy | null }): ReferralState {
  return { ...state, referredBy: reply.referredBy ?? state.referredBy, canUseCode: false };
}

// Formats.

/** "₦5,000": rounded to whole naira, a comma every three digits; what is not a number is ₦0. */
export function naira(amount: unknown): string {
  const whole = Math.round(numberOrZero(amount));
  const digits = String(Math.abs(whole)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
  return `${whole < 0 ? '-' : ''}₦${digits}`;
}

/**
 * "5 Mar" from "2026-03-05": a day with no time of day, which no time zone moves; a value that is
 * not a real date is shown as it came.
 */
export function payoutDate(value: unknown): string {
  const given = typeof value === 'string' ? value : text(value);
  const day = calendarDayOf(given);
  return day === null ? given : dayText(day, { year: false });
}

// Texts.

const percentText = (program: ReferralProgram) => (program.percent === null ? null : `${String(program.percent)}%`);

/** The headline beside the mascot. */
export function headline(program: ReferralProgram): string {
  const earn = program.reward !== '' ? program.reward : percentText(program);
  // Neither field: no dangling "earn %".
  return earn === null ? 'Share Mentorvale and earn' : `Share Mentorvale, earn ${earn}`;
}

/** The line under the headline. */
export function rewardLine(program: ReferralProgram): string {
  const lead = program.mode !== 'percent' && program.reward !== '' ? 'For' : 'Of';
  return `${lead} every payment by students who use your code. Paid to your bank ${program.schedule}, from ${naira(program.minPayout)}.`;
}

export interface ReferralStep {
  icon: 'document-text-outline' | 'mail-outline' | 'people-outline' | 'wallet-outline';
  title: string;
  line: string;
}

/** The four steps shown before the partner is approved. */
export function referralSteps(program: ReferralProgram): ReferralStep[] {
  const percent = percentText(program);
  const share = program.rewardLong !== '' ? program.rewardLong : percent === null ? 'A share of every payment' : `${percent} of every payment`;
  return [
    { icon: 'document-text-outline', title: 'Apply', line: "Tell us how you'll share Mentorvale." },
    { icon: 'mail-outline', title: 'Get approved', line: 'We email you a code to switch on your referral code.' },
    { icon: 'people-outline', title: 'Share your code', line: 'Friends enter it when they sign up.' },
    { icon: 'wallet-outline', title: 'Get paid', line: `${share} they make, to your bank ${program.schedule}.` },
  ];
}

export function showsSteps(state: ReferralState): boolean {
  return state.partner === null || state.partner.status === 'pending';
}

export type PartnerCard =
  | { kind: 'join' }
  | { kind: 'notice'; title: string; line: string }
  | { kind: 'approved'; title: string; line: string }
  | { kind: 'partner'; suspended: boolean };

/** Which card the partner's state shows. */
export function partnerCard(state: ReferralState): PartnerCard {
  const { partner } = state;
  if (partner === null) {
    return state.program.open ? { kind: 'join' } : { kind: 'notice', title: 'Applications are closed for now', line: 'Check back soon.' };
  }
  switch (partner.status) {
    case 'pending':
      return {
        kind: 'notice',
        title: 'Application received',
        line: `We review every application. You'll get a notification and an email at ${partner.email} when yours is approved.`,
      };
    case 'approved':
      return { kind: 'approved', title: "You're approved! 🎉", line: `Enter the code we emailed to ${partner.email} to switch on your referral code.` };
    case 'active':
    case 'suspended':
      return { kind: 'partner', suspended: partner.status === 'suspended' };
    default:
      return {
        kind: 'notice',
        title: 'Not approved this time',
        line: partner.rejectionReason !== '' ? partner.rejectionReason : 'Thank you for applying. You can still use Mentorvale as usual.',
      };
  }
}

export interface PartnerFigure {
  label: string;
  value: string;
}

export function partnerFigures(totals: ReferralTotals): PartnerFigure[] {
  return [
    { label: 'Signed up', value: String(totals.referrals) },
    { label: 'Paid', value: String(totals.subscribers) },
    { label: 'Owed to you', value: naira(totals.unpaid + totals.processing) },
    { label: 'Paid to you', value: naira(totals.paid) },
  ];
}

export function nextPayoutLine(program: ReferralProgram): string {
  return `Next payout ${payoutDate(program.nextPayoutDate)}. Earnings and payouts on the partner site.`;
}

export function joinedLine(referredBy: ReferredBy): string {
  return `You joined with the code ${referredBy.code}. Thank you!`;
}

/** The partner site's sign-in page, with the partner's e-mail filled in when there is one. */
export function partnerSiteUrl(portalUrl: string, email: string): string {
  const base = `${portalUrl.replace(/\/+$/, '')}/sign-in`;
  return email === '' ? base : `${base}?email=${encodeURIComponent(email)}`;
}

export function shareMessage(code: string): string {
  return `I use Mentorvale to prepare for JAMB: CBT practice, past questions, notes and an AI tutor. Sign up and enter my code ${code} 🎓`;
}

// Inputs.

export const APPROVAL_CODE_MAX = 12;
export const APPROVAL_CODE_MIN = 6;
export const FRIEND_CODE_MAX = 20;
export const FRIEND_CODE_MIN = 3;
export const NOTE_MAX = 600;

const codeInput = (typed: string, max: number) => Array.from(typed.toUpperCase().replace(/\s+/g, '')).slice(0, max).join('');

/** The approval code as typed: upper case, no blanks, at most 12 characters. */
export const approvalCodeInput = (typed: string) => codeInput(typed, APPROVAL_CODE_MAX);

/** The friend's code as typed: upper case, no blanks, at most 20 characters. */
export const friendCodeInput = (typed: string) => codeInput(typed, FRIEND_CODE_MAX);

/** The note as typed, cut to its first 600 characters. */
export const noteInput = (typed: string) => Array.from(typed).slice(0, NOTE_MAX).join('');

export const canActivate = (code: string, busy: boolean) => !busy && code.trim().length >= APPROVAL_CODE_MIN;
export const canAddFriendCode = (code: string, busy: boolean) => !busy && code.trim().length >= FRIEND_CODE_MIN;
export const canApply = (accept: boolean, busy: boolean) => !busy && accept;

export interface ApplicationForm {
  phone: string;
  channel: string;
  note: string;
  accept: boolean;
}

export const EMPTY_APPLICATION: ApplicationForm = { phone: '', channel: 'whatsapp', note: '', accept: false };
