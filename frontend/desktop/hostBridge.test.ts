import { describe, expect, it, vi } from 'vitest';
import { HOST_UNAVAILABLE, invokeHost, isDesktopHost } from './hostBridge';

describe('hostBridge', () => {
  it.each<[string, unknown, boolean]>([
    ['no page interface', undefined, false],
    ['an interface without a command call', { invoke: 'nope' }, false],
    ['the host page interface', { invoke: () => Promise.resolve(null) }, true],
  ])('isDesktopHost with %s', (_name, host, expected) => {
    vi.stubGlobal('__MENTORVALE__', host);
    expect(isDesktopHost()).toBe(expected);
  });

  it('passes the command and its arguments and resolves with the host value', async () => {
    const invoke = vi.fn(() => Promise.resolve('secret'));
    vi.stubGlobal('__MENTORVALE__', { invoke });
    await expect(invokeHost('credential_get', { name: 'userToken' })).resolves.toBe('secret');
    expect(invoke).toHaveBeenCalledWith('credential_get', { name: 'userToken' });
  });

  it.each<[string, unknown, string]>([
    ['a text', 'Command not allowed', 'Command not allowed'],
    ['an Error', new Error('broken pipe'), 'broken pipe'],
  ])('turns a rejection with %s into an Error with that message', async (_name, reason, message) => {
    vi.stubGlobal('__MENTORVALE__', { invoke: () => Promise.reject(reason as Error) });
    const failure: unknown = await invokeHost('open_external_url').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe(message);
  });

  it('fails outside the host', async () => {
    vi.stubGlobal('__MENTORVALE__', undefined);
    await expect(invokeHost('credential_get')).rejects.toThrow(HOST_UNAVAILABLE);
  });
});
