import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { openLink, type LinkKind } from '../../shell/outsideLinks';
import { storage } from '../../shell/storage/storage';
import { advance, useFakeClock } from '../../shell/testing/clock';
import { failStorage, resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import {
  createSupportService,
  DEFAULTS,
  prettyNumber,
  SUPPORT_CONTACT_KEY,
  SUPPORT_SETTINGS_PATH,
  type SupportContact,
} from './supportService';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const OFFLINE: ScriptedReply = { networkError: 'Failed to fetch' };
const HOURS = 'Monday to Saturday, 8am to 8pm';

describe('the built-in contact', () => {
  it('is the build settings: the number, its click-to-chat address, the e-mail address and no hours', () => {
    expect(DEFAULTS).toEqual({
      whatsappNumber: '2348000000001',
      whatsappUrl: 'https://wa.me/2348000000001',
      email: 'support@mentorvale.app',
      hours: null,
    });
  });
});

describe('getSupportContact', () => {
  it.each<[string, unknown, SupportContact]>([
    ['only the hours: the built-in number and addresses stay', { hours: HOURS }, { ...DEFAULTS, hours: HOURS }],
    ['null, empty and non-text fields', { whatsappNumber: null, whatsappUrl: '', email: 42, hours: '   ' }, DEFAULTS],
    ['no object at all', ['+2348111111111'], DEFAULTS],
    [
      'a group invitation and another address',
      { whatsappUrl: 'https://chat.whatsapp.com/AbC123', email: 'help@mentorvale.app' },
      { ...DEFAULTS, whatsappUrl: 'https://chat.whatsapp.com/AbC123', email: 'help@mentorvale.app' },
    ],
    // The built-in address chats with the built-in number, so a new number without an address drops it.
    ['a new number, written with a plus and blanks', { whatsappNumber: '+234 811 222 3333' }, { ...DEFAULTS, whatsappNumber: '2348112223333', whatsappUrl: null }],
    ['an e-mail field that would add recipients', { email: 'help@mentorvale.app?cc=someone@else.test' }, DEFAULTS],
  ])('lays the reply over the built-in contact: %s', async (_case, reply, expected) => {
    backend.on('GET', SUPPORT_SETTINGS_PATH, { json: reply });
    const contact = await createSupportService().getSupportContact();
    expect(contact).toEqual(expected);
    expect(JSON.parse((await storage.getItem(SUPPORT_CONTACT_KEY)) ?? 'null')).toEqual(expected);
  });

  it('falls back to the contact of this page, then the stored one, then the built-in one', async () => {
    backend.on('GET', SUPPORT_SETTINGS_PATH, { json: { hours: HOURS } }, OFFLINE);
    const first = createSupportService();
    expect(await first.getSupportContact()).toEqual({ ...DEFAULTS, hours: HOURS });
    // What this page saw wins over whatever the store holds now.
    await storage.setItem(SUPPORT_CONTACT_KEY, JSON.stringify({ hours: 'stored hours' }));
    expect(await first.getSupportContact()).toEqual({ ...DEFAULTS, hours: HOURS });

    // A new page (after a restart) has only the stored copy, laid over the built-in values.
    await storage.setItem(SUPPORT_CONTACT_KEY, JSON.stringify({ hours: 'stored hours', email: null }));
    expect(await createSupportService().getSupportContact()).toEqual({ ...DEFAULTS, hours: 'stored hours' });

    await storage.removeItem(SUPPORT_CONTACT_KEY);
    expect(await createSupportService().getSupportContact()).toEqual(DEFAULTS);
  });

  it.each(['{not json', '[1, 2]', '"just text"', 'null'])('gives the built-in contact for the stored copy %s', async (stored) => {
    backend.on('GET', SUPPORT_SETTINGS_PATH, { status: 503, json: { message: 'Down' } });
    await storage.setItem(SUPPORT_CONTACT_KEY, stored);
    expect(await createSupportService().getSupportContact()).toEqual(DEFAULTS);
  });

  it('never fails when the store does', async () => {
    failStorage('getItem', 'setItem');
    backend.on('GET', SUPPORT_SETTINGS_PATH, { json: { hours: HOURS } }, OFFLINE);
    const service = createSupportService();
    expect(await service.getSupportContact()).toEqual({ ...DEFAULTS, hours: HOURS });
    expect(await createSupportService().getSupportContact()).toEqual(DEFAULTS);
  });

  it('gives up on a backend that does not answer after 8 seconds', async () => {
    useFakeClock();
    backend.on('GET', SUPPORT_SETTINGS_PATH, { hang: true });
    await storage.setItem(SUPPORT_CONTACT_KEY, JSON.stringify({ hours: HOURS }));
    let contact: SupportContact | null = null;
    void createSupportService()
      .getSupportContact()
      .then((given) => {
        contact = given;
      });
    await advance(7900);
    expect(contact).toBeNull();
    await advance(200);
    expect(contact).toEqual({ ...DEFAULTS, hours: HOURS });
  });
});

describe('prettyNumber', () => {
  it.each<[string | null | undefined, string]>([
    ['2348000000001', '+234 800 000 0001'],
    ['234800000000', '+234800000000'],
    ['4479460000000', '+4479460000000'],
    ['', ''],
    [null, ''],
    [undefined, ''],
  ])('%s → "%s"', (number, pretty) => {
    expect(prettyNumber(number)).toBe(pretty);
  });
});

/** A service whose links go through the real allow-lists to a recording platform. */
function opening(appVersion = '1.1.0') {
  const platform = {
    openWeb: vi.fn<(url: string) => Promise<void>>(() => Promise.resolve()),
    openHandler: vi.fn<(url: string) => void>(),
  };
  const service = createSupportService({ appVersion, open: (url: string, kind: LinkKind) => openLink(url, kind, platform) });
  return { service, platform };
}

const ADA = { name: 'Ada', email: 'ada@example.com' };
const NUMBER_ONLY: SupportContact = { whatsappNumber: '2348000000001', whatsappUrl: null, email: null, hours: null };
const SIGNED_IN_MESSAGE = 'Hello Mentorvale support, I need help with: Signing in\n\nAccount: ada@example.com\nApp: Mentorvale UTME 1.1.0 (web)';
const GUEST_MESSAGE = 'Hello Mentorvale support, I need help.\n\nAccount: Not signed in\nApp: Mentorvale UTME 1.1.0 (web)';

describe('openWhatsApp', () => {
  it.each<[string, Partial<SupportContact>, string]>([
    ['a number without an address gets a click-to-chat address', NUMBER_ONLY, `https://wa.me/2348000000001?text=${encodeURIComponent(SIGNED_IN_MESSAGE)}`],
    ['the built-in click-to-chat address', DEFAULTS, `https://wa.me/2348000000001?text=${encodeURIComponent(SIGNED_IN_MESSAGE)}`],
    [
      'the API host\'s "/send" page, in any case, keeps its query',
      { whatsappUrl: 'https://API.WhatsApp.com/Send?phone=2348000000001' },
      `https://api.whatsapp.com/Send?phone=2348000000001&text=${encodeURIComponent(SIGNED_IN_MESSAGE)}`,
    ],
    ['a group invitation opens as it is', { whatsappUrl: 'https://chat.whatsapp.com/AbC123' }, 'https://chat.whatsapp.com/AbC123'],
    ['a click-to-chat address that is not a number opens as it is', { whatsappUrl: 'https://wa.me/message/XYZ' }, 'https://wa.me/message/XYZ'],
  ])('%s', async (_case, contact, address) => {
    const { service, platform } = opening();
    expect(await service.openWhatsApp({ ...NUMBER_ONLY, ...contact }, { user: ADA, topic: 'Signing in' })).toBe(true);
    expect(platform.openWeb).toHaveBeenCalledWith(address);
  });

  it('writes the guest message when nobody is signed in and no topic is chosen', async () => {
    const { service, platform } = opening();
    await service.openWhatsApp(NUMBER_ONLY, { user: null, topic: null });
    const sent = new URL(platform.openWeb.mock.calls[0]?.[0] ?? '');
    expect(sent.searchParams.get('text')).toBe(GUEST_MESSAGE);
  });

  it.each<[string, SupportContact]>([
    ['an address outside WhatsApp', { ...NUMBER_ONLY, whatsappUrl: 'https://wa.me.evil.test/2348000000001' }],
    ['a page address that is not https', { ...NUMBER_ONLY, whatsappUrl: 'javascript:alert(1)' }],
    ['neither an address nor a number', { whatsappNumber: null, whatsappUrl: null, email: 'support@mentorvale.app', hours: null }],
  ])('gives false without opening anything for %s', async (_case, contact) => {
    const { service, platform } = opening();
    expect(await service.openWhatsApp(contact, { user: ADA })).toBe(false);
    expect(platform.openWeb).not.toHaveBeenCalled();
  });

  it('gives false when the platform could not open the chat', async () => {
    const { service, platform } = opening();
    platform.openWeb.mockRejectedValueOnce(new Error('blocked'));
    expect(await service.openWhatsApp(DEFAULTS)).toBe(false);
  });
});

describe('openEmail', () => {
  it('opens a mail with the topic in the subject and the footer under the blank lines of the body', async () => {
    const { service, platform } = opening('');
    expect(await service.openEmail(DEFAULTS, { user: ADA, topic: 'A question or answer' })).toBe(true);
    const address = platform.openHandler.mock.calls[0]?.[0] ?? '';
    expect(address).toBe(
      'mailto:support@mentorvale.app?subject=Mentorvale%20UTME%20support%3A%20A%20question%20or%20answer' +
        '&body=Hello%20Mentorvale%20support%2C%0A%0A%0A%0A---%0AAccount%3A%20ada%40example.com%0AApp%3A%20Mentorvale%20UTME%20unknown%20(web)',
    );
  });

  it('leaves the topic out of the subject when none is chosen, and gives false without an address', async () => {
    const { service, platform } = opening();
    await service.openEmail(DEFAULTS, { user: { name: 'No e-mail' } });
    const sent = new URL(platform.openHandler.mock.calls[0]?.[0] ?? '');
    expect(sent.searchParams.get('subject')).toBe('Mentorvale UTME support');
    expect(sent.searchParams.get('body')).toBe('Hello Mentorvale support,\n\n\n\n---\nAccount: Not signed in\nApp: Mentorvale UTME 1.1.0 (web)');
    expect(await service.openEmail({ ...DEFAULTS, email: null })).toBe(false);
    expect(platform.openHandler).toHaveBeenCalledTimes(1);
  });
});

describe('callSupport', () => {
  it('dials the number with its plus, and gives false without one', async () => {
    const { service, platform } = opening();
    expect(await service.callSupport(DEFAULTS)).toBe(true);
    expect(platform.openHandler).toHaveBeenCalledWith('tel:+2348000000001');
    expect(await service.callSupport({ ...DEFAULTS, whatsappNumber: null })).toBe(false);
    expect(platform.openHandler).toHaveBeenCalledTimes(1);
  });
});
