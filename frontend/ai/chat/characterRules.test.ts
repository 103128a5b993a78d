// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { closingLine, lookKey, quotedSample, selectionAfterSave, tapSaves, voiceCards, voiceIcon, within } from './characterRules';

const FRIENDLY = { key: 'friendly', name: 'Friendly', blurb: 'Warm.', sample: 'Close!' };
const STRICT = { key: 'strict', name: 'Strict', blurb: 'Plain.', sample: 'Wrong.' };

describe('voice cards', () => {
  it.each([
    ['friendly', 'happy-outline'],
    ['strict', 'alert-circle-outline'],
    ['sarcastic', 'chatbubble-ellipses-outline'],
    ['calm', 'leaf-outline'],
    ['coach', 'fitness-outline'],
    ['pirate', 'sparkles'],
    ['toString', 'sparkles'],
  ])('%s has the icon %s', (key, icon) => {
    expect(voiceIcon(key)).toBe(icon);
  });

  it('keeps the backend order and leaves out entries without a key or seen before', () => {
    expect(voiceCards([STRICT, null, { name: 'No key' }, { key: '' }, { key: 'calm', name: 'Calm' }, { ...STRICT, name: 'Again' }, FRIENDLY])).toEqual([
      STRICT,
      { key: 'calm', name: 'Calm', blurb: '', sample: '' },
      FRIENDLY,
    ]);
  });

  it.each([
    ['a listed voice', [FRIENDLY, STRICT], 'strict', 'Vale will talk to you as Strict. You can change this any time.'],
    ['a voice the list lacks', [FRIENDLY, STRICT], 'coach', 'You can change this any time.'],
    ['no list', [], 'friendly', 'You can change this any time.'],
  ])('closes with %s', (_name, cards, selected, line) => {
    expect(closingLine(cards, selected)).toBe(line);
  });

  it.each([
    ['a listed voice', [FRIENDLY, STRICT], 'strict', 'strict'],
    ['a built-in voice the list lacks', [FRIENDLY, STRICT], 'sarcastic', 'friendly'],
    ['no list', [], 'strict', 'friendly'],
  ])('the mascot wears the look of %s', (_name, cards, selected, key) => {
    expect(lookKey(cards, selected)).toBe(key);
  });

  it('puts the sample between curly quotation marks', () => {
    expect(quotedSample('Oya, we move.')).toBe('“Oya, we move.”');
  });
});

describe('choosing a voice', () => {
  it.each([
    ['another card', 'strict', 'friendly', false, true],
    ['the selected card', 'friendly', 'friendly', false, false],
    ['another card during a save', 'calm', 'strict', true, false],
  ])('a tap on %s saves: %s', (_name, key, selected, saving, saves) => {
    expect(tapSaves(key, selected, saving)).toBe(saves);
  });

  it.each([
    ['a saved choice stays', true, 'strict', 'strict'],
    ['a failed choice goes back', false, 'strict', 'friendly'],
    ['a failed choice that was moved on from keeps the newer one', false, 'calm', 'calm'],
  ])('%s', (_name, saved, current, expected) => {
    expect(selectionAfterSave(saved, current, 'strict', 'friendly')).toBe(expected);
  });
});

describe('within', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<[string, () => Promise<string>, string]>([
    ['a value in time', () => Promise.resolve('answer'), 'answer'],
    ['a failure', () => Promise.reject(new Error('down')), 'fallback'],
    ['a promise that never settles', () => new Promise<string>(() => undefined), 'fallback'],
  ])('gives %s', async (_name, start, expected) => {
    vi.useFakeTimers();
    const result = within(start(), 1000, 'fallback');
    await vi.advanceTimersByTimeAsync(1000);
    await expect(result).resolves.toBe(expected);
  });

  it('waits the whole time before giving up', async () => {
    vi.useFakeTimers();
    let settled = false;
    void within(new Promise<string>(() => undefined), 1000, 'fallback').then(() => { settled = true; });
    await vi.advanceTimersByTimeAsync(999);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toBe(true);
  });
});
