// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { failureText, type FailedChannel } from './helpRules';
import { DEFAULTS, type SupportContact } from './supportService';

describe('failureText', () => {
  it.each<[FailedChannel, Partial<SupportContact>, string]>([
    ['whatsapp', {}, "WhatsApp didn't open on this phone. Reach us on WhatsApp +234 800 000 0001 or support@mentorvale.app."],
    ['email', {}, 'No email app opened. Reach us on WhatsApp +234 800 000 0001 or support@mentorvale.app.'],
    ['whatsapp', { email: null }, "WhatsApp didn't open on this phone. Reach us on WhatsApp +234 800 000 0001."],
    ['email', { whatsappNumber: null }, 'No email app opened. Reach us on support@mentorvale.app.'],
    ['whatsapp', { whatsappNumber: null, email: null }, "WhatsApp didn't open on this phone."],
  ])('%s failed with %j', (channel, contact, text) => {
    expect(failureText(channel, { ...DEFAULTS, ...contact })).toBe(text);
  });
});
