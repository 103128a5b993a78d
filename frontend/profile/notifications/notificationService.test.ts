import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installDialogShim } from '../../desktop/dialogShim';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { storage } from '../../shell/storage/storage';
import { createNotificationService, notificationService, type PermissionStatus, type PushFacility } from './notificationService';
import { askBeforePushPermission, PUSH_PRIMER_KEY } from './pushPrimer';
import { waitUntil } from '../../shell/testing/wait';

interface FakeFacilityOptions {
  status?: PermissionStatus;
  /** What the platform's prompt answers. */
  answer?: PermissionStatus;
  isDevice?: boolean;
  isWeb?: boolean;
}

function fakeFacility({ status = 'undetermined', answer = 'granted', isDevice = true, isWeb = false }: FakeFacilityOptions = {}) {
  return {
    isDevice,
    isWeb,
    getPermissionStatus: vi.fn(() => Promise.resolve(status)),
    requestPermission: vi.fn(() => Promise.resolve(answer)),
    getPushToken: vi.fn<(key: string | undefined) => Promise<string>>(() => Promise.resolve('device-token')),
    setForegroundPresentation: vi.fn(),
    onTap: vi.fn(() => ({ remove: vi.fn() })),
    onReceive: vi.fn(() => ({ remove: vi.fn() })),
  } satisfies PushFacility;
}

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('registerForPushNotificationsAsync', () => {
  it.each<[string, FakeFacilityOptions, boolean | null, { primer: boolean; prompt: boolean; token: string | null }]>([
    ['granted: straight to the token', { status: 'granted' }, null, { primer: false, prompt: false, token: 'device-token' }],
    ['undetermined, primer declined: no prompt', { status: 'undetermined' }, false, { primer: true, prompt: false, token: null }],
    ['undetermined, primer accepted, prompt granted', { status: 'undetermined', answer: 'granted' }, true, { primer: true, prompt: true, token: 'device-token' }],
    ['undetermined, primer accepted, prompt refused', { status: 'undetermined', answer: 'denied' }, true, { primer: true, prompt: true, token: null }],
    ['denied: asked again without the primer', { status: 'denied', answer: 'denied' }, null, { primer: false, prompt: true, token: null }],
    ['denied, then granted in the settings meanwhile', { status: 'denied', answer: 'granted' }, null, { primer: false, prompt: true, token: 'device-token' }],
    ['an emulator: nothing at all', { status: 'granted', isDevice: false }, null, { primer: false, prompt: false, token: null }],
  ])('%s', async (_name, options, primerAnswer, expected) => {
    const facility = fakeFacility(options);
    const askPrimer = vi.fn(() => Promise.resolve(primerAnswer === true));
    const service = createNotificationService({ facility: () => facility, askPrimer });

    await expect(service.registerForPushNotificationsAsync()).resolves.toBe(expected.token);
    expect(askPrimer).toHaveBeenCalledTimes(expected.primer ? 1 : 0);
    expect(facility.requestPermission).toHaveBeenCalledTimes(expected.prompt ? 1 : 0);
    expect(facility.getPushToken).toHaveBeenCalledTimes(expected.token === null ? 0 : 1);
  });

  it('after the primer is declined once, the next sign-in shows no primer and no prompt', async () => {
    const facility = fakeFacility({ status: 'undetermined' });
    const dialog = vi.fn((_title: string, _message?: string, buttons?: readonly { text: string; onPress?: () => void }[]) => {
      buttons?.find((button) => button.text === 'Not now')?.onPress?.();
    });
    const service = createNotificationService({ facility: () => facility, askPrimer: () => askBeforePushPermission({ dialog }) });

    await expect(service.registerForPushNotificationsAsync()).resolves.toBeNull();
    await expect(storage.getItem(PUSH_PRIMER_KEY)).resolves.toBe('declined');
    await expect(service.registerForPushNotificationsAsync()).resolves.toBeNull();
    expect(dialog).toHaveBeenCalledTimes(1);
    expect(facility.requestPermission).not.toHaveBeenCalled();
  });

  it('a second start while the first waits on the primer joins it: one primer, one prompt', async () => {
    const facility = fakeFacility({ status: 'undetermined' });
    let accept: (answer: boolean) => void = () => undefined;
    const askPrimer = vi.fn(() => Promise.resolve(false));
    askPrimer.mockImplementationOnce(() => new Promise<boolean>((resolve) => { accept = resolve; }));
    const service = createNotificationService({ facility: () => facility, askPrimer });

    const first = service.registerForPushNotificationsAsync();
    const second = service.registerForPushNotificationsAsync();
    await waitUntil(() => { expect(askPrimer).toHaveBeenCalled(); });
    accept(true);
    await expect(Promise.all([first, second])).resolves.toEqual(['device-token', 'device-token']);
    expect(askPrimer).toHaveBeenCalledTimes(1);
    expect(facility.requestPermission).toHaveBeenCalledTimes(1);

    // Once settled, a later sign-in runs the steps again.
    await service.registerForPushNotificationsAsync();
    expect(askPrimer).toHaveBeenCalledTimes(2);
  });

  it('on the web the token needs the web-push key: without one it is logged and none is given', async () => {
    const facility = fakeFacility({ status: 'granted', isWeb: true });
    const keyless = createNotificationService({ facility: () => facility });
    await expect(keyless.registerForPushNotificationsAsync()).resolves.toBeNull();
    expect(facility.getPushToken).not.toHaveBeenCalled();
    expect(console.warn).toHaveBeenCalledWith('[NotificationService] Error getting token:', expect.any(Error));

    const keyed = createNotificationService({ facility: () => facility, webPushKey: 'BPublicKey' });
    await expect(keyed.registerForPushNotificationsAsync()).resolves.toBe('device-token');
    expect(facility.getPushToken).toHaveBeenCalledWith('BPublicKey');
  });

  it('a platform that fails to give the token is logged and gives none; a failed permission read rejects', async () => {
    const facility = fakeFacility({ status: 'granted' });
    facility.getPushToken.mockRejectedValueOnce(new Error('no push service'));
    const service = createNotificationService({ facility: () => facility });
    await expect(service.registerForPushNotificationsAsync()).resolves.toBeNull();
    expect(console.warn).toHaveBeenCalledWith('[NotificationService] Error getting token:', expect.any(Error));

    facility.getPermissionStatus.mockRejectedValueOnce(new Error('permissions unreadable'));
    await expect(service.registerForPushNotificationsAsync()).rejects.toThrow('permissions unreadable');
  });

  it('looks the facility up once and sets the foreground presentation then', async () => {
    const facility = fakeFacility({ status: 'granted' });
    const lookUp = vi.fn(() => facility);
    const service = createNotificationService({ facility: lookUp });
    expect(lookUp).not.toHaveBeenCalled();
    expect(service.isAvailable).toBe(true);
    await service.registerForPushNotificationsAsync();
    service.addNotificationResponseReceivedListener(() => undefined);
    expect(lookUp).toHaveBeenCalledTimes(1);
    expect(facility.setForegroundPresentation).toHaveBeenCalledTimes(1);
    expect(facility.setForegroundPresentation).toHaveBeenCalledWith({ showBanner: true, showList: true, playSound: true, setBadge: false });
  });
});

describe('on this desktop build', () => {
  it('has no facility: no primer, no prompt, no token and nothing posted', async () => {
    installDialogShim();
    expect(notificationService.isAvailable).toBe(false);
    const token = await notificationService.registerForPushNotificationsAsync();
    expect(token).toBeNull();
    await notificationService.registerTokenWithBackend(token);
    expect(document.querySelector('[role="alertdialog"]')).toBeNull();
    expect(backend.requests).toEqual([]);
    const listener = vi.fn();
    const taps = notificationService.addNotificationResponseReceivedListener(listener);
    const arrivals = notificationService.addNotificationReceivedListener(listener);
    expect(() => { taps.remove(); arrivals.remove(); }).not.toThrow();
  });
});

describe('registerTokenWithBackend', () => {
  const service = createNotificationService({ facility: () => null });

  it('posts the token and gives the reply body', async () => {
    backend.on('POST', '/notifications/register-fcm', { json: { success: true } });
    await expect(service.registerTokenWithBackend('device-token')).resolves.toEqual({ success: true });
    expect(backend.to('POST', '/notifications/register-fcm').map((request) => request.body)).toEqual([{ token: 'device-token' }]);
  });

  it.each([null, undefined, ''])('does nothing without a token (%j)', async (token) => {
    await expect(service.registerTokenWithBackend(token)).resolves.toBeNull();
    expect(backend.requests).toEqual([]);
  });

  it('logs a failure with its message and gives none', async () => {
    backend.on('POST', '/notifications/register-fcm', { status: 500, json: { message: 'Token store is down' } });
    await expect(service.registerTokenWithBackend('device-token')).resolves.toBeNull();
    expect(console.warn).toHaveBeenCalledWith('[NotificationService] Failed to register token with backend:', 'Token store is down');
  });
});
