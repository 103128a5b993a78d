import { act, render, screen } from '@testing-library/react';
import { useRef } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import type { PushNotification } from './notificationService';
import { type PushRegistrationService, usePushRegistration } from './usePushRegistration';

function fakeService(token: string | null | Error = null) {
  const taps = new Set<(notification: PushNotification) => void>();
  const service = {
    registerForPushNotificationsAsync: vi.fn(() => (token instanceof Error ? Promise.reject(token) : Promise.resolve(token))),
    registerTokenWithBackend: vi.fn<(token: string | null | undefined) => Promise<unknown>>(() => Promise.resolve({ success: true })),
    addNotificationResponseReceivedListener: vi.fn((listener: (notification: PushNotification) => void) => {
      taps.add(listener);
      return { remove: () => { taps.delete(listener); } };
    }),
  } satisfies PushRegistrationService;
  const tap = (data: Record<string, unknown>) => {
    act(() => {
      for (const listener of [...taps]) listener({ data });
    });
  };
  return { service, tap, listeners: () => taps.size };
}

function Named({ route }: ScreenProps) {
  return <p>{`On ${route.name}`}</p>;
}

const reminders = { refresh: vi.fn(() => Promise.resolve()) };

function Root({ user, service }: { user: unknown; service: PushRegistrationService }) {
  const navigation = useRef<NavigationActions>(null);
  usePushRegistration(user, navigation, { service, refreshReminders: reminders.refresh });
  // Of this stack, "Performance" is built and "Leaderboard" is not.
  return <StackNavigator ref={navigation} screens={{ MainTabs: Named, Notification: Named, Performance: Named }} initialRouteName="MainTabs" />;
}

const settle = () => act(async () => {
  await new Promise((resolve) => setTimeout(resolve, 0));
});

beforeEach(() => {
  reminders.refresh.mockClear();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('usePushRegistration', () => {
  it.each<[string, Record<string, unknown>, string]>([
    ['a known link opens its screen', { link: 'progress' }, 'On Performance'],
    ['an unknown link key opens the list', { link: 'no-such-screen' }, 'On Notification'],
    ['a link to a screen not built yet opens the list', { link: 'leaderboard' }, 'On Notification'],
    ['no link opens the list', {}, 'On Notification'],
  ])('a tap: %s', (_name, data, shown) => {
    const fake = fakeService();
    render(<Root user={null} service={fake.service} />);
    fake.tap(data);
    expect(screen.getByText(shown)).toBeTruthy();
  });

  it('registers a token for each user record, only when there is one, then refreshes the reminders', async () => {
    const fake = fakeService('device-token');
    const view = render(<Root user={null} service={fake.service} />);
    expect(fake.service.registerForPushNotificationsAsync).not.toHaveBeenCalled();

    view.rerender(<Root user={{ id: 1 }} service={fake.service} />);
    await settle();
    view.rerender(<Root user={{ id: 1 }} service={fake.service} />);
    await settle();
    expect(fake.service.registerForPushNotificationsAsync).toHaveBeenCalledTimes(2);
    expect(fake.service.registerTokenWithBackend).toHaveBeenCalledWith('device-token');
    expect(reminders.refresh).toHaveBeenCalledTimes(2);
    expect(fake.service.registerTokenWithBackend.mock.invocationCallOrder[0]).toBeLessThan(reminders.refresh.mock.invocationCallOrder[0] ?? 0);

    const tokenless = fakeService(null);
    render(<Root user={{ id: 2 }} service={tokenless.service} />);
    await settle();
    expect(tokenless.service.registerForPushNotificationsAsync).toHaveBeenCalledTimes(1);
    expect(tokenless.service.registerTokenWithBackend).not.toHaveBeenCalled();
    expect(reminders.refresh).toHaveBeenCalledTimes(3);
  });

  it('logs a failed set-up and keeps routing taps', async () => {
    const fake = fakeService(new Error('permissions unreadable'));
    render(<Root user={{ id: 1 }} service={fake.service} />);
    await settle();
    expect(console.warn).toHaveBeenCalledWith('[AppNavigator] Error setting up notifications:', expect.any(Error));
    expect(reminders.refresh).not.toHaveBeenCalled();
    fake.tap({});
    expect(screen.getByText('On Notification')).toBeTruthy();
  });

  it('keeps one tap subscription across user changes and drops it when the root goes', () => {
    const fake = fakeService();
    const view = render(<Root user={null} service={fake.service} />);
    view.rerender(<Root user={{ id: 1 }} service={fake.service} />);
    view.rerender(<Root user={null} service={fake.service} />);
    expect(fake.listeners()).toBe(1);
    view.unmount();
    expect(fake.listeners()).toBe(0);
  });
});
