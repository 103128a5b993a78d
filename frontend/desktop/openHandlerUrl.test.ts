import { afterEach, describe, expect, it, vi } from 'vitest';
import { openHandlerUrl } from './openHandlerUrl';

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('openHandlerUrl in the desktop host', () => {
  it('hands the address to the host instead of navigating', async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    vi.stubGlobal('__MENTORVALE__', { invoke });
    const before = window.location.href;
    await expect(openHandlerUrl('mailto:support@mentorvale.app?subject=Hi')).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith('open_handler_url', { url: 'mailto:support@mentorvale.app?subject=Hi' });
    expect(window.location.href).toBe(before);
  });

  it('rejects with an Error carrying the host refusal text', async () => {
    const busy = 'Only mail (mailto:) and telephone (tel:) addresses can be handed to the desktop.';
    // The host rejects with bare text.
    // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
    vi.stubGlobal('__MENTORVALE__', { invoke: () => Promise.reject(busy) });
    await expect(openHandlerUrl('tel:+2348000000001')).rejects.toThrow(busy);
  });
});
