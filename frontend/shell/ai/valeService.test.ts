import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetLocalState } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../testing/scriptedFetch';
import { valeService } from './valeService';

let backend: ScriptedFetch;
const CHARACTERS = [{ key: 'calm', name: 'Calm', blurb: 'Slow and steady.', sample: 'Take a breath.' }];

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('valeService', () => {
  it.each<[string, object, object]>([
    ['the reply text', { json: { text: 'Option B balances the charges.' } }, { ok: true, text: 'Option B balances the charges.' }],
    ['an empty text when the reply has none', { json: {} }, { ok: true, text: '' }],
    ['the error code on failure', { status: 403, json: { code: 'AI_CONSENT_REQUIRED', message: 'No' } }, { ok: false, text: '', code: 'AI_CONSENT_REQUIRED' }],
    ['no code without one', { networkError: 'Failed to fetch' }, { ok: false, text: '' }],
  ])('explain gives %s', async (_name, reply, expected) => {
    backend.on('POST', '/vale/explain', reply);
    expect(await valeService.explain(42, 'B. Ionic bond')).toEqual(expected);
    expect(backend.requests[0]?.body).toEqual({ questionId: 42, chosenAnswer: 'B. Ionic bond' });
  });

  it.each<[string, object, object]>([
    ['the reply', { json: { reply: 'Osmosis moves water, not salt.' } }, { ok: true, reply: 'Osmosis moves water, not salt.' }],
    ['an empty reply when the answer has none', { json: { reply: 42 } }, { ok: true, reply: '' }],
    ["the backend's message on failure", { status: 503, json: { message: 'Vale is resting' } }, { ok: false, reply: '', message: 'Vale is resting' }],
    ["no message when no answer came, not the engine's words", { networkError: 'Failed to fetch' }, { ok: false, reply: '' }],
  ])('sendMessage gives %s', async (_name, reply, expected) => {
    backend.on('POST', '/vale/message', reply);
    const body = { message: 'What is osmosis?', reading: { title: 'Biology', page: 2, text: 'Osmosis is…' } };
    expect(await valeService.sendMessage(body)).toEqual(expected);
    expect(backend.requests[0]?.body).toEqual(body);
  });

  it('sendMessage gives up on a reply that stalls past its time-out', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      backend.on('POST', '/vale/message', { hang: true });
      const result = valeService.sendMessage({ message: 'Hello' }, { timeoutMs: 1000 });
      await vi.advanceTimersByTimeAsync(1000);
      expect(await result).toEqual({ ok: false, reply: '' });
    } finally {
      vi.useRealTimers();
    }
  });

  it.each<[string, object, object]>([
    ['the list and the chosen voice', { json: { characters: CHARACTERS, selected: 'calm' } }, { ok: true, characters: CHARACTERS, selected: 'calm' }],
    ['"friendly" without a chosen voice', { json: { characters: CHARACTERS } }, { ok: true, characters: CHARACTERS, selected: 'friendly' }],
    ['an empty list when the reply has no list', { json: { characters: 'calm' } }, { ok: true, characters: [], selected: 'friendly' }],
    ['the defaults on failure', { status: 500, json: {} }, { ok: false, characters: [], selected: 'friendly' }],
  ])('getCharacters gives %s', async (_name, reply, expected) => {
    backend.on('GET', '/vale/characters', reply);
    expect(await valeService.getCharacters()).toEqual(expected);
  });

  it('sets the voice, answering whether it worked', async () => {
    backend.on('PUT', '/vale/character', { json: {} }, { status: 400, json: { message: 'Unknown voice' } });
    expect(await valeService.setCharacter('calm')).toBe(true);
    expect(await valeService.setCharacter('loud')).toBe(false);
    expect(backend.requests.map((request) => request.body)).toEqual([{ character: 'calm' }, { character: 'loud' }]);
  });
});
