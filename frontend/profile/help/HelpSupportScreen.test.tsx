import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type NavigationActions, type ScreenProps, type ScreenRegistry, StackNavigator } from '../../shell/navigation/StackNavigator';
import { NOT_AFFILIATED_NOTICE } from '../../shell/root/legal';
import { HelpSupportScreen, type HelpSupportServices } from './HelpSupportScreen';
import { DEFAULTS, type SupportContact } from './supportService';

const auth = vi.hoisted(() => ({ user: null as { name: string; email: string } | null }));
vi.mock('../../shell/session/AuthContext', () => ({ useAuth: () => auth }));

const ADA = { name: 'Ada', email: 'ada@example.com' };

function fakeServices(opens = true) {
  let answer: (contact: SupportContact) => void = () => undefined;
  const services = {
    defaults: DEFAULTS,
    getSupportContact: vi.fn(
      () =>
        new Promise<SupportContact>((resolve) => {
          answer = resolve;
        }),
    ),
    openWhatsApp: vi.fn(() => Promise.resolve(opens)),
    openEmail: vi.fn(() => Promise.resolve(opens)),
    callSupport: vi.fn(() => Promise.resolve(true)),
  } satisfies HelpSupportServices;
  return {
    services,
    answer: (contact: SupportContact) => {
      act(() => {
        answer(contact);
      });
    },
  };
}

function Opened({ route }: ScreenProps) {
  return <p data-testid="opened">{route.name}</p>;
}

const Blank = () => null;

function open(services: HelpSupportServices, params?: { topic?: string }, others: ScreenRegistry = { ForgotPassword: Opened, ChangePassword: Opened }) {
  const Screen = (props: ScreenProps<'HelpSupport'>) => <HelpSupportScreen {...props} services={services} />;
  const navigation = createRef<NavigationActions>();
  render(<StackNavigator ref={navigation} screens={{ Welcome: Blank, HelpSupport: Screen, ...others }} initialRouteName="Welcome" />);
  act(() => {
    navigation.current?.navigate('HelpSupport', params);
  });
}

const settle = () => act(() => Promise.resolve());
const chip = (name: string) => screen.getByRole('button', { name });
const pressed = () => screen.getAllByRole('button', { pressed: true }).map((button) => button.textContent);

beforeEach(() => {
  auth.user = null;
});

describe('HelpSupportScreen', () => {
  it('offers the built-in contact at once, with a spinner, and the fetched one when it comes', async () => {
    const { services, answer } = fakeServices();
    open(services);
    expect(screen.getByRole('heading', { name: 'Help & support' })).toBeTruthy();
    expect(screen.getByText("We're here to help")).toBeTruthy();
    expect(screen.getByText('Talk to the Mentorvale team on WhatsApp or by email.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Chat with us on WhatsApp' })).toBeTruthy();
    expect(screen.getByText('+234 800 000 0001')).toBeTruthy();
    expect(screen.getByText('support@mentorvale.app')).toBeTruthy();
    expect(screen.getByRole('progressbar')).toBeTruthy();

    answer({ whatsappNumber: '2348112223333', whatsappUrl: null, email: 'help@mentorvale.app', hours: 'weekdays, 8am to 6pm' });
    await settle();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByText('Talk to the Mentorvale team on WhatsApp or by email. We answer weekdays, 8am to 6pm.')).toBeTruthy();
    expect(screen.getByText('help@mentorvale.app')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Or call +234 811 222 3333' }));
    expect(services.callSupport).toHaveBeenCalledWith(expect.objectContaining({ whatsappNumber: '2348112223333' }));
    expect(screen.getByText(NOT_AFFILIATED_NOTICE)).toBeTruthy();
  });

  it.each<[string | undefined, string[]]>([
    ['Signing in', ['Signing in']],
    ['Billing', []],
    [undefined, []],
  ])('preselects the topic %s when it is one of the topics', (topic, chosen) => {
    open(fakeServices().services, topic === undefined ? undefined : { topic });
    expect(screen.queryAllByRole('button', { pressed: true }).map((button) => button.textContent)).toEqual(chosen);
  });

  it('chooses a topic on a tap, clears it on a second tap, and sends the choice with the signed-in user', async () => {
    auth.user = ADA;
    const { services } = fakeServices();
    open(services, { topic: 'Signing in' });
    fireEvent.click(chip('Using the app'));
    expect(pressed()).toEqual(['Using the app']);
    fireEvent.click(screen.getByRole('button', { name: 'Chat with us on WhatsApp' }));
    await settle();
    expect(services.openWhatsApp).toHaveBeenLastCalledWith(DEFAULTS, { user: ADA, topic: 'Using the app' });

    fireEvent.click(chip('Using the app'));
    expect(screen.queryAllByRole('button', { pressed: true })).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Send us an email' }));
    await settle();
    expect(services.openEmail).toHaveBeenLastCalledWith(DEFAULTS, { user: ADA, topic: null });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each<[string, typeof ADA | null, string[], string[]]>([
    ['signed out', null, ['Reset my password'], ['I want to change my password', 'Change password']],
    ['signed in', ADA, ['I want to change my password', 'Change password'], ['Reset my password']],
  ])('answers the password questions for someone %s', (_case, user, shown, missing) => {
    auth.user = user;
    open(fakeServices().services);
    expect(screen.getByText('I forgot my password')).toBeTruthy();
    for (const text of shown) expect(screen.getByText(text)).toBeTruthy();
    for (const text of missing) expect(screen.queryByText(text)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: shown.at(-1) }));
    expect(screen.getByTestId('opened').textContent).toBe(user ? 'ChangePassword' : 'ForgotPassword');
  });

  it.each<[string, typeof ADA | null, string]>([
    ['signed out', null, 'Reset my password'],
    ['signed in', ADA, 'I want to change my password'],
  ])('leaves out the password action that has no screen (%s)', (_case, user, missing) => {
    auth.user = user;
    open(fakeServices().services, undefined, {});
    expect(screen.getByText('I forgot my password')).toBeTruthy();
    expect(screen.queryByText(missing)).toBeNull();
  });

  it('without an e-mail address offers only WhatsApp, and names only WhatsApp when it does not open', async () => {
    const { services, answer } = fakeServices(false);
    open(services);
    answer({ ...DEFAULTS, email: null });
    await settle();
    expect(screen.queryByRole('button', { name: 'Send us an email' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Chat with us on WhatsApp' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe("WhatsApp didn't open on this phone. Reach us on WhatsApp +234 800 000 0001.");
  });

  it('shows the failure box of the channel that did not open, with both ways written out', async () => {
    const { services } = fakeServices(false);
    open(services);
    fireEvent.click(screen.getByRole('button', { name: 'Send us an email' }));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('No email app opened. Reach us on WhatsApp +234 800 000 0001 or support@mentorvale.app.');
    services.openWhatsApp.mockResolvedValueOnce(true);
    fireEvent.click(screen.getByRole('button', { name: 'Chat with us on WhatsApp' }));
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
