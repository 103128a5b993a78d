import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type DialogButton, installDialogShim } from '../../desktop/dialogShim';
import { AI_CONSENT_MESSAGE, AI_CONSENT_TITLE, createAiConsent } from './aiConsent';
import { storage } from '../storage/storage';
import { flushIo } from '../testing/clock';
import { failStorage, resetLocalState } from '../testing/localState';

let dialogs: { title: string; message: string; buttons: readonly DialogButton[] }[];
let openPrivacyPolicy: ReturnType<typeof vi.fn<() => Promise<unknown>>>;

function consent() {
  dialogs = [];
  openPrivacyPolicy = vi.fn(() => Promise.resolve());
  return createAiConsent({
    dialog: (title, message, buttons) => dialogs.push({ title, message, buttons }),
    openPrivacyPolicy,
  });
}

const press = (text: string, dialog = dialogs[0]) => {
  dialog?.buttons.find((button) => button.text === text)?.onPress?.();
};

beforeEach(async () => {
  await resetLocalState();
});

describe('ensureAiConsent', () => {
  it('answers true without a dialog when consent is stored', async () => {
    await storage.setItem('mentorvale.aiConsent.v1', 'granted');
    const service = consent();
    expect(await service.ensureAiConsent()).toBe(true);
    expect(dialogs).toEqual([]);
  });

  it('shows one dialog to two callers and gives both its answer; Allow stores consent', async () => {
    const service = consent();
    const first = service.ensureAiConsent();
    const second = service.ensureAiConsent();
    await flushIo();
    expect(dialogs).toHaveLength(1);
    expect(dialogs[0]?.title).toBe(AI_CONSENT_TITLE);
    expect(dialogs[0]?.message).toBe(AI_CONSENT_MESSAGE);
    expect(dialogs[0]?.buttons.map((button) => [button.text, button.style])).toEqual([
      ['Not now', 'cancel'],
      ['Privacy Policy', undefined],
      ['Allow', undefined],
    ]);
    press('Allow');
    press('Not now');
    expect(await Promise.all([first, second])).toEqual([true, true]);
    expect(await storage.getItem('mentorvale.aiConsent.v1')).toBe('granted');
    expect(await service.ensureAiConsent()).toBe(true);
    expect(dialogs).toHaveLength(1);
  });

  it.each([
    ['Not now', false],
    ['Allow', true],
  ])('shows one dialog to two callers even when it is answered at once (%s)', async (button, granted) => {
    // The desktop's confirmation answers inside the dialog call, before the second caller has
    // finished reading the store.
    dialogs = [];
    const service = createAiConsent({
      dialog: (title, message, buttons) => {
        dialogs.push({ title, message, buttons });
        press(button, dialogs.at(-1));
      },
      openPrivacyPolicy: () => Promise.resolve(),
    });
    expect(await Promise.all([service.ensureAiConsent(), service.ensureAiConsent()])).toEqual([granted, granted]);
    expect(dialogs).toHaveLength(1);
    // A later call uses the stored answer: no dialog after Allow, a new one after Not now.
    expect(await service.ensureAiConsent()).toBe(granted);
    expect(dialogs).toHaveLength(granted ? 1 : 2);
  });

  it.each([
    ['Not now', 0],
    ['Privacy Policy', 1],
  ])('answers false on %s, leaves consent unstored and asks again next time', async (button, opened) => {
    const service = consent();
    const answer = service.ensureAiConsent();
    await flushIo();
    press(button);
    expect(await answer).toBe(false);
    expect(openPrivacyPolicy).toHaveBeenCalledTimes(opened);
    expect(await storage.getItem('mentorvale.aiConsent.v1')).toBeNull();
    void service.ensureAiConsent();
    await flushIo();
    expect(dialogs).toHaveLength(2);
  });

  it('ignores a failure to open the privacy policy', async () => {
    const service = consent();
    openPrivacyPolicy.mockRejectedValue(new Error('Only secure HTTPS download links are allowed.'));
    const answer = service.ensureAiConsent();
    await flushIo();
    press('Privacy Policy');
    expect(await answer).toBe(false);
  });

  it('asks again after consent is turned off', async () => {
    await storage.setItem('mentorvale.aiConsent.v1', 'granted');
    const service = consent();
    expect(await service.getAiConsent()).toBe(true);
    await service.setAiConsent(false);
    expect(await storage.getItem('mentorvale.aiConsent.v1')).toBeNull();
    void service.ensureAiConsent();
    await flushIo();
    expect(dialogs).toHaveLength(1);
  });

  it('counts an unreadable store as not allowed and remembers that', async () => {
    await storage.setItem('mentorvale.aiConsent.v1', 'granted');
    failStorage('getItem');
    const service = consent();
    expect(await service.getAiConsent()).toBe(false);
    vi.restoreAllMocks();
    expect(await service.getAiConsent()).toBe(false);
  });

  it('becomes one OK/Cancel confirmation through the desktop dialog shim', async () => {
    installDialogShim();
    const confirm = vi.fn(() => true);
    vi.stubGlobal('confirm', confirm);
    const service = createAiConsent({ openPrivacyPolicy: () => Promise.resolve() });
    expect(await service.ensureAiConsent()).toBe(true);
    expect(confirm).toHaveBeenCalledWith(`${AI_CONSENT_TITLE}\n\n${AI_CONSENT_MESSAGE}`);
    expect(await storage.getItem('mentorvale.aiConsent.v1')).toBe('granted');

    await service.setAiConsent(false);
    confirm.mockReturnValue(false);
    expect(await service.ensureAiConsent()).toBe(false);
  });
});
