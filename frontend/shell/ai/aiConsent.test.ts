import { screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type DialogButton, installDialogShim } from '../../desktop/dialogShim';
import { type AiAnswerer, AI_SERVICE_PATH } from './aiAnswerer';
import { aiConsentKey, createAiConsent } from './aiConsent';
import { aiConsentText } from './aiConsentText';
import { authService } from '../session/authService';
import { storage } from '../storage/storage';
import { answerDialog } from '../testing/dialogs';
import { advance, flushIo, useFakeClock } from '../testing/clock';
import { failStorage, resetLocalState } from '../testing/localState';
import { scriptedFetch, type ScriptedReply } from '../testing/scriptedFetch';

let dialogs: { title: string; message: string; buttons: readonly DialogButton[] }[];
let openPrivacyPolicy: ReturnType<typeof vi.fn<() => Promise<unknown>>>;

const SERVER: AiAnswerer = { kind: 'server' };

function consent(answerer?: () => Promise<AiAnswerer>) {
  dialogs = [];
  openPrivacyPolicy = vi.fn(() => Promise.resolve());
  return createAiConsent({
    dialog: (title, message, buttons) => dialogs.push({ title, message, buttons }),
    openPrivacyPolicy,
    answerer: answerer ?? (() => Promise.resolve(SERVER)),
  });
}

const press = (text: string, dialog = dialogs[0]) => {
  dialog?.buttons.find((button) => button.text === text)?.onPress?.();
};

const GUEST_KEY = aiConsentKey(null);

beforeEach(async () => {
  await resetLocalState();
});

describe('ensureAiConsent', () => {
  it('answers true without a dialog when consent is stored', async () => {
    await storage.setItem(GUEST_KEY, 'granted');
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
    expect(dialogs[0]).toMatchObject(aiConsentText(SERVER));
    expect(dialogs[0]?.buttons.map((button) => [button.text, button.style])).toEqual([
      ['Not now', 'cancel'],
      ['Privacy Policy', undefined],
      ['Allow', undefined],
    ]);
    press('Allow');
    press('Not now');
    expect(await Promise.all([first, second])).toEqual([true, true]);
    expect(await storage.getItem(GUEST_KEY)).toBe('granted');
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
      answerer: () => Promise.resolve(SERVER),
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
    expect(await storage.getItem(GUEST_KEY)).toBeNull();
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
    await storage.setItem(GUEST_KEY, 'granted');
    const service = consent();
    expect(await service.getAiConsent()).toBe(true);
    await service.setAiConsent(false);
    expect(await storage.getItem(GUEST_KEY)).toBeNull();
    void service.ensureAiConsent();
    await flushIo();
    expect(dialogs).toHaveLength(1);
  });

  it('counts an unreadable store as not allowed and remembers that', async () => {
    await storage.setItem(GUEST_KEY, 'granted');
    failStorage('getItem');
    const service = consent();
    expect(await service.getAiConsent()).toBe(false);
    vi.restoreAllMocks();
    expect(await service.getAiConsent()).toBe(false);
  });

  it('asks in the page with all three of its own buttons, each answering once', async () => {
    installDialogShim();
    const opened = vi.fn(() => Promise.resolve());
    const service = createAiConsent({ openPrivacyPolicy: opened, answerer: () => Promise.resolve(SERVER) });
    const asked = service.ensureAiConsent();
    await screen.findByRole('alertdialog');
    expect(answerDialog('Privacy Policy')).toEqual({ ...aiConsentText(SERVER), buttons: ['Not now', 'Privacy Policy', 'Allow'] });
    expect(await asked).toBe(false);
    expect(opened).toHaveBeenCalledTimes(1);

    const again = service.ensureAiConsent();
    await screen.findByRole('alertdialog');
    answerDialog('Allow');
    expect(await again).toBe(true);
    expect(await storage.getItem(GUEST_KEY)).toBe('granted');
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});

describe('the consent names who answers', () => {
  const CLOSING = "Please don't include other people's personal details. You can turn this off at any time in Settings.";
  const SENT = 'your messages, the notes, photos or PDFs you turn into quizzes, and the exam questions you ask Vale to explain.';
  const NOT_KNOWN = {
    title: "Vale's answers come from Mentorvale's server",
    first: `To answer you, Mentorvale sends what you give Vale to its server: ${SENT} The server may pass them to an AI service to work out Vale's answers.`,
  };
  const viaService = (host: string, model: string) => ({
    title: `Vale uses the AI service at ${host}`,
    first: `To answer your messages, Mentorvale's server sends them, with your recent conversation with Vale, to the AI service at ${host}${model}. The notes, photos or PDFs you turn into quizzes and the exam questions you ask Vale to explain stay on Mentorvale's server, which works out those answers itself.`,
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  // The backend's own reply, through the real request, decides the words.
  it.each<[string, ScriptedReply, { title: string; first: string }]>([
    [
      'the server answering alone',
      { json: { chatService: null } },
      {
        title: "Vale answers on Mentorvale's server",
        first: `To answer you, Mentorvale sends what you give Vale to its own server: ${SENT} The server works out Vale's answers itself; nothing is sent to an outside AI service.`,
      },
    ],
    ['a chat service and its model', { json: { chatService: { host: 'api.example.com', model: 'tutor-2.1' } } }, viaService('api.example.com', ' (model tutor-2.1)')],
    ['a chat service without a model', { json: { chatService: { host: 'llm.example.org:8443', model: '' } } }, viaService('llm.example.org:8443', '')],
    ['a host that is not a host name', { json: { chatService: { host: 'x.org. Nothing is sent to', model: 'm' } } }, NOT_KNOWN],
    ['a reply without the field', { json: { aiAvailable: false } }, NOT_KNOWN],
    ['a backend without the setting', { status: 404, json: { message: 'Route not found' } }, NOT_KNOWN],
    ['no connection', { networkError: 'Failed to fetch' }, NOT_KNOWN],
  ])('for %s', async (_name, reply, expected) => {
    vi.stubGlobal('fetch', scriptedFetch().on('GET', AI_SERVICE_PATH, reply).fetch);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const service = createAiConsent({ dialog: (title, message, buttons) => dialogs.push({ title, message, buttons }) });
    dialogs = [];
    const answer = service.ensureAiConsent();
    await flushIo();
    expect(dialogs).toHaveLength(1);
    expect(dialogs[0]?.title).toBe(expected.title);
    expect(dialogs[0]?.message).toBe(`${expected.first}\n\n${CLOSING}`);
    press('Not now');
    expect(await answer).toBe(false);
  });

  it('asks without naming anyone when the backend does not say in time', async () => {
    useFakeClock();
    vi.stubGlobal('fetch', scriptedFetch().on('GET', AI_SERVICE_PATH, { hang: true }).fetch);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const service = createAiConsent({ dialog: (title, message, buttons) => dialogs.push({ title, message, buttons }) });
    dialogs = [];
    void service.ensureAiConsent();
    // The request's clock starts once it is sent.
    await flushIo();
    await advance(3999);
    expect(dialogs).toHaveLength(0);
    await advance(1);
    expect(dialogs.map((dialog) => dialog.title)).toEqual([NOT_KNOWN.title]);
  });
});

describe('one answer per person', () => {
  const signIn = async (id: string) => {
    await authService.logout();
    await authService.saveSession({ id, token: `${id}-token` });
  };
  const ask = async (service: ReturnType<typeof consent>, button: string) => {
    const answer = service.ensureAiConsent();
    await flushIo();
    press(button, dialogs.at(-1));
    return answer;
  };

  it('asks each account and the guest apart, and keeps each answer through sign-outs', async () => {
    const service = consent();
    await signIn('ada');
    expect(await ask(service, 'Allow')).toBe(true);
    await signIn('bola');
    expect(await service.getAiConsent()).toBe(false);
    expect(await ask(service, 'Not now')).toBe(false);
    await authService.logout();
    expect(await service.getAiConsent()).toBe(false);
    await signIn('ada');
    expect(await service.ensureAiConsent()).toBe(true);
    expect(dialogs).toHaveLength(2);
    // After a restart the stored answers hold the same way.
    expect(await consent().getAiConsent()).toBe(true);
    await signIn('bola');
    expect(await consent().getAiConsent()).toBe(false);
    expect(await storage.getItem(aiConsentKey('ada'))).toBe('granted');
    expect(await storage.getItem(GUEST_KEY)).toBeNull();
  });

  it('stores an Allow for the account it was asked for, even when another has signed in meanwhile', async () => {
    const service = consent();
    await signIn('ada');
    const answer = service.ensureAiConsent();
    await flushIo();
    await signIn('bola');
    press('Allow');
    expect(await answer).toBe(true);
    expect(await service.getAiConsent()).toBe(false);
    await signIn('ada');
    expect(await service.getAiConsent()).toBe(true);
  });

  it('gives nobody the device-wide answer of an earlier version, and removes it', async () => {
    await storage.setItem('mentorvale.aiConsent.v1', 'granted');
    await signIn('ada');
    expect(await consent().getAiConsent()).toBe(false);
    expect(await storage.getItem('mentorvale.aiConsent.v1')).toBeNull();
  });
});
