// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { DEFAULT_VOICE, VALE_VOICES, voiceOf } from './voices';

describe('voiceOf', () => {
  it.each([['coach', 'Coach'], ['sarcastic', 'Nigerian sarcastic'], ['shouty', 'Friendly'], [undefined, 'Friendly'], [null, 'Friendly'], ['', 'Friendly']])(
    '%j → %s',
    (key, name) => {
      expect(voiceOf(key).name).toBe(name);
    },
  );

  it('falls back to the default voice, first in the list', () => {
    expect(VALE_VOICES.map((voice) => voice.key)).toEqual(['friendly', 'strict', 'sarcastic', 'calm', 'coach']);
    expect(voiceOf('nobody').key).toBe(DEFAULT_VOICE);
  });
});
