import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../shell/session/apiClient';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { getPushMarketingOptIn, setPushMarketingOptIn } from './pushPreference';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('getPushMarketingOptIn', () => {
  it.each<[string, { pushOptOut?: unknown } | null, boolean]>([
    ['a record without pushOptOut', {}, true],
    ['pushOptOut true', { pushOptOut: true }, false],
    ['pushOptOut false', { pushOptOut: false }, true],
    ['no user', null, true],
  ])('%s: %s', (_name, user, expected) => {
    expect(getPushMarketingOptIn(user)).toBe(expected);
  });
});

describe('setPushMarketingOptIn', () => {
  it.each([
    [true, { pushOptOut: false }],
    [false, { pushOptOut: true }],
  ])('turning news and offers %s sends %j and gives the choice back', async (on, body) => {
    backend.on('PUT', '/users/profile', { json: { success: true } });
    await expect(setPushMarketingOptIn(on)).resolves.toBe(on);
    expect(backend.to('PUT', '/users/profile').map((request) => request.body)).toEqual([body]);
  });

  it('rejects with the ApiError when the backend refuses', async () => {
    backend.on('PUT', '/users/profile', { status: 400, json: { message: "We couldn't read your notification setting. Please update Mentorvale and try again." } });
    const failure = setPushMarketingOptIn(false);
    await expect(failure).rejects.toBeInstanceOf(ApiError);
    await expect(failure).rejects.toMatchObject({ status: 400, message: "We couldn't read your notification setting. Please update Mentorvale and try again." });
  });
});
