// @vitest-environment node
// A zone behind UTC: a date read as midnight UTC would fall on the day before.
process.env.TZ = 'America/New_York';

import { describe, expect, it } from 'vitest';
import {
  afterApply,
  afterFriendCode,
  approvalCodeInput,
  canActivate,
  canAddFriendCode,
  EMPTY_PROGRAM,
  friendCodeInput,
  headline,
  naira,
  noteInput,
  partnerSiteUrl,
  payoutDate,
  readReferralState,
  type ReferralProgram,
  referralSteps,
  rewardLine,
} from './referralRules';

const program = (fields: Partial<ReferralProgram>): ReferralProgram => ({ ...EMPTY_PROGRAM, schedule: 'monthly', minPayout: 5000, ...fields });

describe('readReferralState', () => {
  it('reads a partner without totals or bank as zeros and no bank, and keeps the channels in order', () => {
    const state = readReferralState({
      program: { open: true, mode: 'percent', percent: '15', channels: { whatsapp: 'WhatsApp', tiktok: 'TikTok', school: 'At school', blank: '' } },
      partner: { status: 'active', email: ' ada@example.com ', referralCode: 'ADA15', totals: { referrals: 4, unpaid: 'lots' }, bank: { bankName: '', account: '' } },
      referredBy: { code: '' },
      canUseCode: 'yes',
    });
    expect(state.program.percent).toBe(15);
    expect(state.program.channels).toEqual([
      { key: 'whatsapp', label: 'WhatsApp' },
      { key: 'tiktok', label: 'TikTok' },
      { key: 'school', label: 'At school' },
    ]);
    expect(state.partner).toEqual({
      status: 'active',
      email: 'ada@example.com',
      referralCode: 'ADA15',
      totals: { referrals: 4, subscribers: 0, unpaid: 0, processing: 0, paid: 0 },
      bank: null,
      rejectionReason: '',
    });
    expect(state.referredBy).toBeNull();
    expect(state.canUseCode).toBe(false);
  });

  it('reads a reply that is not an object as an empty, closed programme', () => {
    expect(readReferralState('<html>')).toEqual({ program: EMPTY_PROGRAM, partner: null, referredBy: null, canUseCode: false });
  });

  it('keeps the shown programme when an apply reply has none, and a used code closes the friend card', () => {
    const shown = readReferralState({ program: { open: true, reward: '₦500' }, canUseCode: true });
    const applied = afterApply(shown, { partner: readReferralState({ partner: { status: 'pending' } }).partner, program: null });
    expect(applied.program.reward).toBe('₦500');
    expect(applied.partner?.status).toBe('pending');
    expect(afterFriendCode(shown, { referredBy: null })).toMatchObject({ referredBy: null, canUseCode: false });
  });
});

describe('formats', () => {
  it.each([
    [5000, '₦5,000'],
    [1234.6, '₦1,235'],
    [999.4, '₦999'],
    [1234567, '₦1,234,567'],
    ['2500', '₦2,500'],
    [undefined, '₦0'],
    [null, '₦0'],
    ['a lot', '₦0'],
    [Number.NaN, '₦0'],
  ])('naira(%j) is %s', (amount, shown) => {
    expect(naira(amount)).toBe(shown);
  });

  it.each([
    ['2026-03-05', '5 Mar'],
    ['2026-12-31', '31 Dec'],
    ['2027-01-01', '1 Jan'],
    ['soon', 'soon'],
    ['2026-02-30', '2026-02-30'],
    ['2026-13-01', '2026-13-01'],
    ['', ''],
  ])('payoutDate(%j) is %j', (value, shown) => {
    expect(payoutDate(value)).toBe(shown);
  });
});

describe('headline, line and steps', () => {
  it.each([
    ['a fixed reward', program({ mode: 'fixed', reward: '₦1,000' }), 'Share Mentorvale, earn ₦1,000', 'For'],
    ['a percentage', program({ mode: 'percent', percent: 20 }), 'Share Mentorvale, earn 20%', 'Of'],
    ['a percentage with a reward text', program({ mode: 'percent', reward: '20% of payments', percent: 20 }), 'Share Mentorvale, earn 20% of payments', 'Of'],
    ['a fixed mode without a reward', program({ mode: 'fixed', percent: 10 }), 'Share Mentorvale, earn 10%', 'Of'],
    ['neither reward nor percent', program({ mode: 'fixed' }), 'Share Mentorvale and earn', 'Of'],
  ])('%s', (_case, given, title, lead) => {
    expect(headline(given)).toBe(title);
    expect(rewardLine(given)).toBe(`${lead} every payment by students who use your code. Paid to your bank monthly, from ₦5,000.`);
  });

  it.each([
    [program({ rewardLong: '₦1,000 for each paying student', percent: 20 }), '₦1,000 for each paying student they make, to your bank monthly.'],
    [program({ percent: 20 }), '20% of every payment they make, to your bank monthly.'],
    [program({}), 'A share of every payment they make, to your bank monthly.'],
  ])('the "Get paid" step says %#', (given, line) => {
    expect(referralSteps(given).map((step) => step.title)).toEqual(['Apply', 'Get approved', 'Share your code', 'Get paid']);
    expect(referralSteps(given)[3]?.line).toBe(line);
  });
});

describe('inputs', () => {
  it.each([
    ['the approval code', approvalCodeInput, 'ab c1 2d\te', 'ABC12DE'],
    ['the approval code', approvalCodeInput, 'abcdefghijklmnop', 'ABCDEFGHIJKL'],
    ["the friend's code", friendCodeInput, ' pal 01 ', 'PAL01'],
    ["the friend's code", friendCodeInput, 'a'.repeat(25), 'A'.repeat(20)],
  ])('%s: %j becomes %j', (_input, rule, typed, shown) => {
    expect(rule(typed)).toBe(shown);
  });

  it('cuts the note to 600 characters without splitting one', () => {
    expect(noteInput('x'.repeat(601))).toHaveLength(600);
    const cut = noteInput(`${'x'.repeat(599)}🎓🎓`);
    expect(Array.from(cut)).toHaveLength(600);
    expect(cut.endsWith('🎓')).toBe(true);
  });

  it.each([
    ['ABCDE', false, false],
    ['ABCDEF', false, true],
    ['ABCDEF', true, false],
  ])('Activate with %j while busy=%s: %s', (code, busy, enabled) => {
    expect(canActivate(code, busy)).toBe(enabled);
  });

  it.each([
    ['PA', false, false],
    ['PAL', false, true],
    ['PAL', true, false],
  ])('Add with %j while busy=%s: %s', (code, busy, enabled) => {
    expect(canAddFriendCode(code, busy)).toBe(enabled);
  });
});

describe('partnerSiteUrl', () => {
  it.each([
    ['https://partners.example.com', 'a+b@example.com', 'https://partners.example.com/sign-in?email=a%2Bb%40example.com'],
    ['https://partners.example.com/', 'ada@example.com', 'https://partners.example.com/sign-in?email=ada%40example.com'],
    ['https://partners.example.com', '', 'https://partners.example.com/sign-in'],
  ])('%s with %j', (base, email, address) => {
    expect(partnerSiteUrl(base, email)).toBe(address);
  });
});
