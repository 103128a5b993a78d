// How a student reaches the support team: the contact details (from the backend, with built-in
// values behind them) and the prepared WhatsApp, e-mail and telephone links.
import { errorText, isRecord, nonEmptyText, parseJson } from '../../shell/json';
import { type LinkKind, openLink } from '../../shell/outsideLinks';
import { apiClient } from '../../shell/session/apiClient';
import type { UserSession } from '../../shell/session/authService';
import { APP_VERSION, SUPPORT_EMAIL, SUPPORT_WHATSAPP_NUMBER } from '../../shell/session/config';
import { type KeyValueStore, storage } from '../../shell/storage/storage';

export interface SupportContact {
  /** International form, digits only, country code first, no "+". */
  whatsappNumber: string | null;
  whatsappUrl: string | null;
  email: string | null;
  /** When support answers, as a short text. */
  hours: string | null;
}

export const SUPPORT_CONTACT_KEY = 'supportContact';
export const SUPPORT_SETTINGS_PATH = '/settings/support';
export const SUPPORT_TIMEOUT_MS = 8000;
/** WhatsApp's click-to-chat address; "/" and the number follow it. */
export const CLICK_TO_CHAT = 'https://wa.me';

/** Digits only: the number goes into addresses, so nothing else may reach it. */
function digitsOf(value: unknown): string | null {
  const text = nonEmptyText(value);
  const digits = text?.replace(/\D/g, '') ?? '';
  return digits === '' ? null : digits;
}

/** One plain address; anything that could add recipients or headers to a "mailto:" is no address. */
function emailOf(value: unknown): string | null {
  const text = nonEmptyText(value)?.trim();
  return text !== undefined && /^[^\s@/:?#&%,;<>"]+@[^\s@/:?#&%,;<>"]+$/.test(text) ? text : null;
}

const textOf = (value: unknown): string | null => nonEmptyText(value)?.trim() ?? null;

function defaultsFrom(number: string, email: string): SupportContact {
  const whatsappNumber = digitsOf(number);
  return {
    whatsappNumber,
    whatsappUrl: whatsappNumber === null ? null : `${CLICK_TO_CHAT}/${whatsappNumber}`,
    email: emailOf(email),
    hours: null,
  };
}

export const DEFAULTS: SupportContact = defaultsFrom(SUPPORT_WHATSAPP_NUMBER, SUPPORT_EMAIL);

/**
 * The fields of a reply (or a stored copy) over the built-in contact. A field that is missing,
 * null, empty or not usable keeps the built-in value, so a half-filled reply never hides a way to
 * reach support. A new number without an address of its own drops the built-in address, which
 * would chat with the built-in number instead.
 */
export function contactOver(base: SupportContact, given: unknown): SupportContact {
  if (!isRecord(given)) return base;
  const whatsappNumber = digitsOf(given.whatsappNumber);
  const whatsappUrl = textOf(given.whatsappUrl);
  const numberChanged = whatsappNumber !== null && whatsappNumber !== base.whatsappNumber;
  return {
    whatsappNumber: whatsappNumber ?? base.whatsappNumber,
    whatsappUrl: whatsappUrl ?? (numberChanged ? null : base.whatsappUrl),
    email: emailOf(given.email) ?? base.email,
    hours: textOf(given.hours) ?? base.hours,
  };
}

/** "+234 800 000 0001" for a Nigerian number, "+" and the digits for any other, "" for none. */
export function prettyNumber(number: string | null | undefined): string {
  if (!number) return '';
  if (number.length === 13 && number.startsWith('234')) {
    return `+234 ${number.slice(3, 6)} ${number.slice(6, 9)} ${number.slice(9)}`;
  }
  return `+${number}`;
}

export interface MessageOptions {
  /** The signed-in user, or null. */
  user?: UserSession | null;
  topic?: string | null;
}

/** The two lines every message ends with, so support can find the account and the build. */
export function messageFooter(user: UserSession | null | undefined, appVersion: string): string {
  const email = nonEmptyText(user?.email);
  return [`Account: ${email ?? 'Not signed in'}`, `App: Mentorvale UTME ${nonEmptyText(appVersion) ?? 'unknown'} (web)`].join('\n');
}

export function whatsAppMessage({ user, topic }: MessageOptions, appVersion: string): string {
  const about = nonEmptyText(topic);
  const greeting = `Hello Mentorvale support${about ? `, I need help with: ${about}` : ', I need help.'}`;
  return [greeting, '', messageFooter(user, appVersion)].join('\n');
}

/**
 * The address to open: a chat with the number (on the click-to-chat host, or WhatsApp's "/send"
 * page) gets the message as its "text"; any other address, such as a group invitation, is kept
 * as it is. Null when there is nothing to open.
 */
export function whatsAppAddress(contact: SupportContact, message: string): string | null {
  const address = contact.whatsappUrl ?? (contact.whatsappNumber ? `${CLICK_TO_CHAT}/${contact.whatsappNumber}` : null);
  if (address === null) return null;
  let parsed: URL;
  try {
    parsed = new URL(address);
  } catch {
    return address;
  }
  const host = parsed.hostname.toLowerCase();
  const chat = host === 'wa.me' && /^\/\d+$/.test(parsed.pathname) && parsed.search === '' && parsed.hash === '';
  const send = host === 'api.whatsapp.com' && parsed.pathname.toLowerCase() === '/send';
  if (!chat && !send) return address;
  parsed.search = `${parsed.search === '' ? '?' : `${parsed.search}&`}text=${encodeURIComponent(message)}`;
  return parsed.href;
}

export function emailAddress(email: string, { user, topic }: MessageOptions, appVersion: string): string {
  const about = nonEmptyText(topic);
  const subject = `Mentorvale UTME support${about ? `: ${about}` : ''}`;
  const body = ['Hello Mentorvale support,', '', '', '', '---', messageFooter(user, appVersion)].join('\n');
  return `mailto:${email}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

export interface SupportDeps {
  /** The backend's reply to the support settings request. */
  fetchContact: () => Promise<unknown>;
  store: Pick<KeyValueStore, 'getItem' | 'setItem'>;
  /** Opens an outside address of its kind; false when it was refused or did not open. */
  open: (url: string, kind: LinkKind) => Promise<boolean>;
  appVersion: string;
  defaults: SupportContact;
}

const DEPS: SupportDeps = {
  fetchContact: async () => (await apiClient.get(SUPPORT_SETTINGS_PATH, undefined, { timeoutMs: SUPPORT_TIMEOUT_MS })).data,
  store: storage,
  open: (url, kind) => openLink(url, kind),
  appVersion: APP_VERSION,
  defaults: DEFAULTS,
};

export function createSupportService(given: Partial<SupportDeps> = {}) {
  const deps: SupportDeps = { ...DEPS, ...given };
  let remembered: SupportContact | null = null;

  async function storedContact(): Promise<SupportContact> {
    try {
      return contactOver(deps.defaults, parseJson(await deps.store.getItem(SUPPORT_CONTACT_KEY)));
    } catch (error) {
      console.warn('[supportService] Could not read the stored contact:', errorText(error));
      return deps.defaults;
    }
  }

  /** The contact to show; never fails: the backend's, else the last one seen, else the built-in one. */
  async function getSupportContact(): Promise<SupportContact> {
    let reply: unknown;
    try {
      reply = await deps.fetchContact();
    } catch (error) {
      console.warn('[supportService] Could not fetch the support contact:', errorText(error));
      return remembered ?? (await storedContact());
    }
    const contact = contactOver(deps.defaults, reply);
    remembered = contact;
    await deps.store.setItem(SUPPORT_CONTACT_KEY, JSON.stringify(contact)).catch((error: unknown) => {
      console.warn('[supportService] Could not keep the support contact:', errorText(error));
    });
    return contact;
  }

  async function openWhatsApp(contact: SupportContact, options: MessageOptions = {}): Promise<boolean> {
    const address = whatsAppAddress(contact, whatsAppMessage(options, deps.appVersion));
    return address === null ? false : deps.open(address, 'whatsapp');
  }

  async function openEmail(contact: SupportContact, options: MessageOptions = {}): Promise<boolean> {
    if (!contact.email) return false;
    return deps.open(emailAddress(contact.email, options, deps.appVersion), 'mail');
  }

  async function callSupport(contact: SupportContact): Promise<boolean> {
    if (!contact.whatsappNumber) return false;
    return deps.open(`tel:+${contact.whatsappNumber}`, 'phone');
  }

  return { defaults: deps.defaults, getSupportContact, openWhatsApp, openEmail, callSupport };
}

export type SupportService = ReturnType<typeof createSupportService>;

export const supportService = createSupportService();
export const { getSupportContact, openWhatsApp, openEmail, callSupport } = supportService;
