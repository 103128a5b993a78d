// The support screen's texts and choices, kept apart from its layout.
import { prettyNumber, type SupportContact } from './supportService';

export const TOPICS = ['Signing in', 'A question or answer', 'Using the app', 'Something else'] as const;

export type Topic = (typeof TOPICS)[number];

/** The topic a route param names, or null for anything that is not one of the topics. */
export function topicFromParam(value: unknown): Topic | null {
  return TOPICS.find((topic) => topic === value) ?? null;
}

export function introText(contact: SupportContact): string {
  const base = 'Talk to the Mentorvale team on WhatsApp or by email.';
  return contact.hours ? `${base} We answer ${contact.hours}.` : base;
}

export const hasWhatsApp = (contact: SupportContact): boolean => Boolean(contact.whatsappUrl ?? contact.whatsappNumber);

export type FailedChannel = 'whatsapp' | 'email';

/** What to say when a link did not open, with the details written out to copy. */
export function failureText(channel: FailedChannel, contact: SupportContact): string {
  const opening = channel === 'whatsapp' ? "WhatsApp didn't open on this phone." : 'No email app opened.';
  const ways = [contact.whatsappNumber ? `WhatsApp ${prettyNumber(contact.whatsappNumber)}` : null, contact.email].filter(
    (way): way is string => Boolean(way),
  );
  return ways.length === 0 ? opening : `${opening} Reach us on ${ways.join(' or ')}.`;
}
