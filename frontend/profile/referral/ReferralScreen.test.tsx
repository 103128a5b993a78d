import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import { flushIo } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { ReferralScreen } from './ReferralScreen';

const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../../shell/toast', () => toast);
const links = vi.hoisted(() => ({ openLink: vi.fn(() => Promise.resolve(true)) }));
vi.mock('../../shell/outsideLinks', () => links);

const PROGRAM = {
  open: true,
  mode: 'percent',
  reward: '20%',
  percent: 20,
  schedule: 'every month',
  minPayout: 5000,
  channels: { whatsapp: 'WhatsApp', tiktok: 'TikTok', school: 'At school' },
  portalUrl: 'https://partners.example.com',
  nextPayoutDate: '2026-03-05',
};
const EMAIL = 'ada+ref@example.com';
const partner = (status: string, more: Record<string, unknown> = {}) => ({ status, email: EMAIL, referralCode: 'ADA20', ...more });
const reply = (fields: Record<string, unknown> = {}) => ({ json: { program: PROGRAM, partner: null, referredBy: null, canUseCode: false, ...fields } });

let backend: ScriptedFetch;

function open() {
  const Screen = (props: ScreenProps<'ReferralProgram'>) => <ReferralScreen {...props} />;
  render(<StackNavigator screens={{ ReferralProgram: Screen }} initialRouteName="ReferralProgram" />);
}

const settle = () => act(() => flushIo());

async function opened(me: ScriptedReply) {
  backend.on('GET', '/referral/me', me);
  open();
  await settle();
}

/** A reply held back until the test lets it go. */
function held(answer: ScriptedReply) {
  let resolve: ((reply: ScriptedReply) => void) | null = null;
  const script = () =>
    new Promise<ScriptedReply>((settle) => {
      resolve = settle;
    });
  const release = () =>
    act(async () => {
      resolve?.(answer);
      await flushIo();
    });
  return { script, release };
}

async function pullDown() {
  fireEvent.wheel(screen.getByText(/^Share Mentorvale/), { deltaY: -300 });
  await settle();
}

const button = (name: string | RegExp) => screen.getByRole<HTMLButtonElement>('button', { name });
const type = (label: string, value: string) => {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
};
const toasts = () => toast.showToast.mock.calls.map(([message]) => message as unknown);

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.clearAllMocks();
  Reflect.deleteProperty(navigator, 'clipboard');
});

function giveClipboard(clipboard: unknown) {
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
}

describe('ReferralScreen: what each state shows', () => {
  it.each([
    ['no partner, applications open', { partner: null }, ['Join the program', 'How will you share Mentorvale?'], true],
    ['no partner, applications closed', { partner: null, program: { ...PROGRAM, open: false } }, ['Applications are closed for now', 'Check back soon.'], true],
    [
      'pending',
      { partner: partner('pending') },
      ['Application received', `We review every application. You'll get a notification and an email at ${EMAIL} when yours is approved.`],
      true,
    ],
    ['approved', { partner: partner('approved') }, ["You're approved! 🎉", `Enter the code we emailed to ${EMAIL} to switch on your referral code.`], false],
    ['active', { partner: partner('active') }, ['YOUR REFERRAL CODE', 'Share my code'], false],
    ['rejected with a reason', { partner: partner('rejected', { rejectionReason: 'We could not verify your group.' }) }, ['Not approved this time', 'We could not verify your group.'], false],
    ['rejected without a reason', { partner: partner('declined') }, ['Not approved this time', 'Thank you for applying. You can still use Mentorvale as usual.'], false],
  ])('%s', async (_case, fields, texts, steps) => {
    await opened(reply(fields));
    for (const text of texts) expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByText('Get approved') !== null).toBe(steps);
    expect(screen.queryByText('Join the program') !== null).toBe(texts.includes('Join the program'));
    expect(screen.queryByText('YOUR REFERRAL CODE') !== null).toBe(texts.includes('YOUR REFERRAL CODE'));
  });

  it('shows the headline, the line and the steps from the programme', async () => {
    await opened(reply());
    expect(screen.getByRole('heading', { name: 'Earn with Mentorvale' })).toBeTruthy();
    expect(screen.getByText('The referral program')).toBeTruthy();
    expect(screen.getByText('Share Mentorvale, earn 20%')).toBeTruthy();
    expect(screen.getByText('Of every payment by students who use your code. Paid to your bank every month, from ₦5,000.')).toBeTruthy();
    expect(screen.getByText('20% of every payment they make, to your bank every month.')).toBeTruthy();
  });

  it('puts the on-hold card above the code and figures of a suspended partner, and the totals in naira', async () => {
    await opened(reply({ partner: partner('suspended', { totals: { referrals: 12, unpaid: 1500.4, processing: 1000, paid: 20000 } }) }));
    const hold = screen.getByText('Your partner account is on hold, so your code earns nothing for now.');
    const code = screen.getByLabelText('Your referral code: ADA20');
    expect(hold.compareDocumentPosition(code) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
    const figure = (label: string) => screen.getByText(label).nextElementSibling?.textContent;
    expect([figure('Signed up'), figure('Paid'), figure('Owed to you'), figure('Paid to you')]).toEqual(['12', '0', '₦2,500', '₦20,000']);
  });

  it('opens the partner site with the e-mail from the bank card, with or without a bank', async () => {
    await opened(reply({ partner: partner('active', { bank: { bankName: 'First Bank', account: '******6789' } }) }));
    const card = button(/First Bank/);
    expect(within(card).getByText('******6789')).toBeTruthy();
    expect(within(card).getByText('Next payout 5 Mar. Earnings and payouts on the partner site.')).toBeTruthy();
    fireEvent.click(card);
    expect(links.openLink).toHaveBeenCalledWith('https://partners.example.com/sign-in?email=ada%2Bref%40example.com', 'web');

    backend.on('GET', '/referral/me', reply({ partner: partner('active') }));
    await pullDown();
    expect(screen.getByText('Add your bank account')).toBeTruthy();
    expect(screen.getByText('So we can pay you. It takes a minute on the partner site.')).toBeTruthy();
  });

  it('hides the friend card once the student joined with a code, even when a code may still be used', async () => {
    await opened(reply({ referredBy: { code: 'PAL' }, canUseCode: true }));
    expect(screen.getByText('You joined with the code PAL. Thank you!')).toBeTruthy();
    expect(screen.queryByText('Got a code from a friend?')).toBeNull();
  });
});

describe('ReferralScreen: loading', () => {
  it('shows the error and "Try again" without a state, and keeps a state when a later load fails', async () => {
    backend.on('GET', '/referral/me', { networkError: 'Failed to fetch' }, reply(), { status: 500, json: { message: 'Database busy' } });
    open();
    expect(screen.getByRole('progressbar', { name: 'Loading the referral program' })).toBeTruthy();
    await settle();
    expect(screen.getByText("Couldn't load the referral program.")).toBeTruthy();
    fireEvent.click(button('Try again'));
    await settle();
    expect(screen.getByText('Join the program')).toBeTruthy();
    await pullDown();
    expect(backend.to('GET', '/referral/me')).toHaveLength(3);
    expect(screen.getByText('Join the program')).toBeTruthy();
    expect(screen.queryByText('Database busy')).toBeNull();
  });

  it('keeps the state an action returned when a refresh started before it ends after it', async () => {
    const late = held(reply({ partner: partner('approved') }));
    backend.on('GET', '/referral/me', reply({ partner: partner('approved') }), late.script);
    backend.on('POST', '/referral/activate', { json: { partner: partner('active') } });
    open();
    await settle();
    await pullDown();
    expect(backend.to('GET', '/referral/me')).toHaveLength(2);
    type('Approval code', 'abc123');
    fireEvent.click(button('Activate'));
    await settle();
    expect(screen.getByLabelText('Your referral code: ADA20')).toBeTruthy();
    await late.release();
    expect(screen.getByLabelText('Your referral code: ADA20')).toBeTruthy();
    expect(screen.queryByText("You're approved! 🎉")).toBeNull();
    expect(screen.queryByRole('progressbar', { name: 'Refreshing' })).toBeNull();
  });
});

describe('ReferralScreen: actions', () => {
  function fillForm() {
    fireEvent.click(screen.getByRole('radio', { name: 'TikTok' }));
    type('Phone (WhatsApp), optional', '08031234567');
    type('Anything we should know? (optional)', 'n'.repeat(650));
  }

  it('sends the form once ticked, shows a spinner and locks every action, then shows the pending card', async () => {
    const answer = held({ json: { partner: partner('pending') } });
    backend.on('POST', '/referral/apply', answer.script);
    await opened(reply({ canUseCode: true }));
    fillForm();
    expect(screen.getByRole('radio', { name: 'TikTok' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByLabelText<HTMLTextAreaElement>('Anything we should know? (optional)').value).toHaveLength(600);
    expect(button('Join the referral program').disabled).toBe(true);
    fireEvent.click(screen.getByRole('checkbox'));
    type('Referral code from a friend', 'pal');
    expect(button('Add').disabled).toBe(false);

    fireEvent.click(button('Join the referral program'));
    await settle();
    expect(screen.getByRole('progressbar', { name: 'Join the referral program: sending' })).toBeTruthy();
    expect(button('Join the referral program').disabled).toBe(true);
    expect(button('Add').disabled).toBe(true);
    fireEvent.click(button('Join the referral program'));
    fireEvent.click(button('Add'));
    await settle();
    expect(backend.to('POST', '/referral/apply')).toHaveLength(1);
    expect(backend.to('POST', '/referral/use-code')).toHaveLength(0);
    expect(backend.to('POST', '/referral/apply')[0]?.body).toEqual({ phone: '08031234567', channel: 'tiktok', note: 'n'.repeat(600), accept: true });

    await answer.release();
    expect(screen.getByText('Application received')).toBeTruthy();
    expect(screen.getByText('Share Mentorvale, earn 20%')).toBeTruthy();
    expect(toasts()).toEqual([{ type: 'success', text1: 'Application sent' }]);
    expect(button('Add').disabled).toBe(false);
  });

  it.each([
    ["the backend's reason", { status: 400, json: { message: 'You have already applied.' } }, 'You have already applied.'],
    ['the fallback when no answer came', { networkError: 'Failed to fetch' }, "That didn't work. Try again."],
  ])('a failed application says %s and keeps the form', async (_case, failure, message) => {
    backend.on('POST', '/referral/apply', failure);
    await opened(reply());
    fillForm();
    fireEvent.click(screen.getByRole('checkbox'));
    fireEvent.click(button('Join the referral program'));
    await settle();
    expect(toasts()).toEqual([{ type: 'error', text1: message }]);
    expect(screen.getByText('Join the program')).toBeTruthy();
    expect(screen.getByRole('radio', { name: 'TikTok' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByLabelText<HTMLInputElement>('Phone (WhatsApp), optional').value).toBe('08031234567');
    expect(screen.getByRole<HTMLInputElement>('checkbox').checked).toBe(true);
    expect(button('Join the referral program').disabled).toBe(false);
  });

  it('activates with the upper-cased code from six characters, and keeps the code when activating fails', async () => {
    backend.on('POST', '/referral/activate', { status: 400, json: { message: 'That code is not right.' } }, { json: { partner: partner('active') } });
    await opened(reply({ partner: partner('approved') }));
    type('Approval code', 'ab c1 2');
    expect(screen.getByLabelText<HTMLInputElement>('Approval code').value).toBe('ABC12');
    expect(button('Activate').disabled).toBe(true);
    type('Approval code', 'abc123xyz789extra');
    expect(screen.getByLabelText<HTMLInputElement>('Approval code').value).toBe('ABC123XYZ789');

    fireEvent.click(button('Activate'));
    await settle();
    expect(toasts()).toEqual([{ type: 'error', text1: 'That code is not right.' }]);
    expect(screen.getByLabelText<HTMLInputElement>('Approval code').value).toBe('ABC123XYZ789');

    fireEvent.click(button('Activate'));
    await settle();
    expect(backend.to('POST', '/referral/activate').map((request) => request.body)).toEqual([{ code: 'ABC123XYZ789' }, { code: 'ABC123XYZ789' }]);
    expect(toasts()[1]).toEqual({ type: 'success', text1: "You're in! Your code is live." });
    expect(screen.getByLabelText('Your referral code: ADA20')).toBeTruthy();
  });

  it("adds a friend's code from three characters, and keeps it when adding fails", async () => {
    backend.on('POST', '/referral/use-code', { status: 404, json: { message: 'No such code.' } }, { json: { referredBy: { code: 'PAL' } } });
    await opened(reply({ canUseCode: true }));
    type('Referral code from a friend', 'p a');
    expect(button('Add').disabled).toBe(true);
    type('Referral code from a friend', 'p al');
    fireEvent.click(button('Add'));
    await settle();
    expect(toasts()).toEqual([{ type: 'error', text1: 'No such code.' }]);
    expect(screen.getByLabelText<HTMLInputElement>('Referral code from a friend').value).toBe('PAL');

    fireEvent.click(button('Add'));
    await settle();
    expect(backend.to('POST', '/referral/use-code')[1]?.body).toEqual({ code: 'PAL' });
    expect(toasts()[1]).toEqual({ type: 'success', text1: 'Code added. Thank you!' });
    expect(screen.getByText('You joined with the code PAL. Thank you!')).toBeTruthy();
    expect(screen.queryByLabelText('Referral code from a friend')).toBeNull();
  });
});

describe('ReferralScreen: sharing the code', () => {
  const MESSAGE = 'I use Mentorvale to prepare for JAMB: CBT practice, past questions, notes and an AI tutor. Sign up and enter my code ADA20 🎓';

  it('copies the share message', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    giveClipboard({ writeText });
    await opened(reply({ partner: partner('active') }));
    fireEvent.click(button('Share my code'));
    await settle();
    expect(writeText).toHaveBeenCalledWith(MESSAGE);
    expect(toasts()).toEqual([{ type: 'success', text1: 'Copied', text2: 'Paste it anywhere to share your code.' }]);
  });

  it.each([
    ['there is no clipboard', undefined],
    ['copying is refused', { writeText: () => Promise.reject(new DOMException('Denied', 'NotAllowedError')) }],
  ])('shows the code to select when %s', async (_case, clipboard) => {
    giveClipboard(clipboard);
    await opened(reply({ partner: partner('active') }));
    fireEvent.click(button('Share my code'));
    await settle();
    expect(toasts()).toEqual([{ type: 'info', text1: 'Your code: ADA20', text2: 'Select it on the screen to copy.' }]);
  });
});
