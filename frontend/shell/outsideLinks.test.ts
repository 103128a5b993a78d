import { describe, expect, it, vi } from 'vitest';
import { allowedLink, type LinkKind, openLink } from './outsideLinks';

describe('allowedLink', () => {
  it.each<[string, LinkKind, boolean]>([
    ['https://mentorvale.app/terms', 'web', true],
    ['HTTPS://Mentorvale.app/x', 'web', true],
    ['http://mentorvale.app', 'web', false],
    ['javascript:alert(1)', 'web', false],
    ['file:///etc/passwd', 'web', false],
    ['https://user:pw@mentorvale.app', 'web', false],
    ['https://mentorvale.app:8443/', 'web', false],
    ['http://127.0.0.1:4780/privacy', 'web', true],
    ['http://localhost:4780/terms', 'web', true],
    ['http://[::1]:4780/media/notes.pdf', 'web', true],
    ['http://127.0.0.2:4780/privacy', 'web', false],
    ['http://0.0.0.0:4780/privacy', 'web', false],
    ['http://localhost.example.com/privacy', 'web', false],
    ['http://127.0.0.1.example.com/privacy', 'web', false],
    ['http://student:pw@127.0.0.1:4780/privacy', 'web', false],
    ['ftp://127.0.0.1/notes.pdf', 'web', false],
    ['http://127.0.0.1:4780/send?phone=234', 'whatsapp', false],
    ['https://wa.me/2348000000000?text=hi', 'whatsapp', true],
    ['https://api.whatsapp.com/send?phone=234', 'whatsapp', true],
    ['https://chat.whatsapp.com/AbCdEf123', 'whatsapp', true],
    ['https://wa.me.evil.test/234', 'whatsapp', false],
    ['https://evilwa.me/234', 'whatsapp', false],
    ['http://wa.me/234', 'whatsapp', false],
    ['https://mentorvale.app', 'whatsapp', false],
    ['mailto:support@mentorvale.app?subject=Hi%20there&body=x', 'mail', true],
    ['mailto:support@mentorvale.app', 'mail', true],
    ['mailto:javascript:alert(1)', 'mail', false],
    ['https://mentorvale.app', 'mail', false],
    ['tel:+2348000000000', 'phone', true],
    ['tel:javascript:alert(1)', 'phone', false],
    ['tel:+234 800', 'phone', false],
    ['mailto:support@mentorvale.app', 'phone', false],
    ['', 'web', false],
  ])('%s as %s → %s', (url, kind, allowed) => {
    expect(allowedLink(url, kind) !== null).toBe(allowed);
  });
});

describe('openLink', () => {
  const platform = () => ({ openWeb: vi.fn(() => Promise.resolve()), openHandler: vi.fn(() => Promise.resolve()) });

  it('hands web and WhatsApp addresses to the outside opener and mail and phone to the system handler', async () => {
    const p = platform();
    expect(await openLink('https://chat.whatsapp.com/Group1', 'whatsapp', p)).toBe(true);
    expect(await openLink('tel:+2348000000000', 'phone', p)).toBe(true);
    expect(p.openWeb).toHaveBeenCalledWith('https://chat.whatsapp.com/Group1');
    expect(p.openHandler).toHaveBeenCalledWith('tel:+2348000000000');
  });

  it('refuses what its kind does not allow without touching the platform, and reports a failed opening', async () => {
    const p = platform();
    expect(await openLink('javascript:alert(1)', 'web', p)).toBe(false);
    expect(p.openWeb).not.toHaveBeenCalled();
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    p.openWeb.mockRejectedValueOnce(new Error('Allow pop-ups to open the download link.'));
    expect(await openLink('https://mentorvale.app', 'web', p)).toBe(false);
    p.openHandler.mockRejectedValueOnce(new Error('An address was handed to the desktop less than a second ago; try again in a moment.'));
    expect(await openLink('mailto:support@mentorvale.app', 'mail', p)).toBe(false);
  });
});
