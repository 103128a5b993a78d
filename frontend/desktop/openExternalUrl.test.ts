import { describe, expect, it, vi } from 'vitest';
import { advance, useFakeClock } from '../shell/testing/clock';
import { INSECURE_LINK, INVALID_LINK, POPUP_BLOCKED, openExternalUrl } from './openExternalUrl';

function stubHost(invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>) {
  const spy = vi.fn(invoke);
  vi.stubGlobal('__MENTORVALE__', { invoke: spy });
  return spy;
}

describe('openExternalUrl', () => {
  it.each<[string, string | null | undefined, string]>([
    ['no address', undefined, INVALID_LINK],
    ['an empty address', '', INVALID_LINK],
    ['a relative address', '/downloads/app.deb', INVALID_LINK],
    ['not an address', 'mentorvale dot com', INVALID_LINK],
    ['a plain web address', 'http://example.com/app.deb', INSECURE_LINK],
    ['a user name', 'https://student@example.com/app.deb', INSECURE_LINK],
    ['a user name and password', 'https://a:b@example.com/app.deb', INSECURE_LINK],
    ['another scheme', 'javascript:alert(1)', INSECURE_LINK],
    ['plain http to another loopback address', 'http://127.0.0.2:4780/privacy', INSECURE_LINK],
    ['plain http to a host named after this computer', 'http://localhost.example.com/privacy', INSECURE_LINK],
    ['plain http to this computer with a user name', 'http://student@127.0.0.1:4780/privacy', INSECURE_LINK],
  ])('refuses %s without calling the host or opening a window', async (_name, url, message) => {
    const invoke = stubHost(() => Promise.resolve(null));
    const open = vi.fn();
    vi.stubGlobal('open', open);
    await expect(openExternalUrl(url)).rejects.toThrow(message);
    expect(invoke).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
  });

  describe('in the desktop host', () => {
    it('hands the normalised address to the host and resolves when it has', async () => {
      const invoke = stubHost(() => Promise.resolve(null));
      const open = vi.fn();
      vi.stubGlobal('open', open);
      await expect(openExternalUrl('HTTPS://Example.COM/get app?v=1')).resolves.toBeUndefined();
      expect(invoke).toHaveBeenCalledWith('open_external_url', { url: 'https://example.com/get%20app?v=1' });
      expect(open).not.toHaveBeenCalled();
    });

    it.each([
      ['http://127.0.0.1:4780/privacy', 'http://127.0.0.1:4780/privacy'],
      ['http://LocalHost:4780/terms', 'http://localhost:4780/terms'],
      ['http://[0:0::1]/media/notes.pdf', 'http://[::1]/media/notes.pdf'],
    ])('hands plain http to this computer (%s) on as %s', async (url, handed) => {
      const invoke = stubHost(() => Promise.resolve(null));
      await openExternalUrl(url);
      expect(invoke).toHaveBeenCalledWith('open_external_url', { url: handed });
    });

    it('rejects with an Error carrying the host refusal text', async () => {
      // The host rejects with bare text.
      // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
      stubHost(() => Promise.reject('No program opens web addresses on this computer.'));
      await expect(openExternalUrl('https://example.com/')).rejects.toThrow(
        'No program opens web addresses on this computer.',
      );
    });

    it('opens two links pressed within the host\'s second, the second once the host will take it', async () => {
      useFakeClock();
      try {
        let lastAt = -Infinity;
        const launched: unknown[] = [];
        stubHost((_command, args) => {
          // The host's rule: one launch a second, a call within it refused with its bare text.
          // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
          if (Date.now() - lastAt < 1000) return Promise.reject('An address was handed to the desktop less than a second ago; try again in a moment.');
          lastAt = Date.now();
          launched.push(args?.url);
          return Promise.resolve(null);
        });
        const privacy = openExternalUrl('https://example.com/privacy');
        const terms = openExternalUrl('https://example.com/terms');
        await advance(1100);
        await expect(Promise.all([privacy, terms])).resolves.toEqual([undefined, undefined]);
        expect(launched).toEqual(['https://example.com/privacy', 'https://example.com/terms']);
      } finally {
        vi.useRealTimers();
      }
    });

    it('waits for the host before resolving', async () => {
      let answer: (value: unknown) => void = () => undefined;
      stubHost(() => new Promise((resolve) => { answer = resolve; }));
      let settled = false;
      const opening = openExternalUrl('https://example.com/').then(() => { settled = true; });
      await Promise.resolve();
      expect(settled).toBe(false);
      answer(null);
      await opening;
      expect(settled).toBe(true);
    });
  });

  describe('in a plain browser', () => {
    it('opens a blank tab, cuts its link back to the page, then sends it to the address', async () => {
      vi.stubGlobal('__MENTORVALE__', undefined);
      const opened = { opener: window as unknown, location: { href: 'about:blank' } };
      const open = vi.fn(() => opened);
      vi.stubGlobal('open', open);
      await openExternalUrl('https://example.com/app.deb');
      expect(open).toHaveBeenCalledWith('about:blank', '_blank');
      expect(opened.opener).toBeNull();
      expect(opened.location.href).toBe('https://example.com/app.deb');
    });

    it('asks to allow pop-ups when the browser refuses the new tab', async () => {
      vi.stubGlobal('__MENTORVALE__', undefined);
      vi.stubGlobal('open', () => null);
      await expect(openExternalUrl('https://example.com/app.deb')).rejects.toThrow(POPUP_BLOCKED);
    });
  });
});
