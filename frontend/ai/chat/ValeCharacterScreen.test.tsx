import { act, fireEvent, render, screen } from '@testing-library/react';
import { useImperativeHandle } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MascotProps } from '../../shell/mascot/Mascot';
import type { Navigation, ScreenProps } from '../../shell/navigation/StackNavigator';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch, type ScriptedReply } from '../../shell/testing/scriptedFetch';
import { ValeCharacterScreen } from './ValeCharacterScreen';

// The figure as a plain element that shows its look and counts its moves.
const moves = vi.hoisted(() => ({ encourage: 0 }));
vi.mock('../../shell/mascot/Mascot', () => ({
  Mascot: ({ mood, outfit, ref }: MascotProps) => {
    useImperativeHandle(ref, () => ({
      celebrate: () => undefined,
      cheer: () => undefined,
      encourage: () => {
        moves.encourage += 1;
      },
    }));
    return <div data-part="mascot" data-look={`${String(mood)}/${outfit ?? 'none'}`} />;
  },
}));

const VOICES = [
  { key: 'friendly', name: 'Friendly', blurb: 'Warm and patient.', sample: 'Close — redo that line.' },
  { key: 'strict', name: 'Strict', blurb: 'No sugar.', sample: 'Wrong. Do it again.' },
  { key: 'pirate', name: 'Pirate', blurb: 'Arr.', sample: 'Ahoy.' },
];

let backend: ScriptedFetch;
const goBack = vi.fn();

async function open(reply: ScriptedReply = { json: { characters: VOICES, selected: 'friendly' } }) {
  backend.on('GET', '/vale/characters', reply);
  const props = { navigation: { goBack } as unknown as Navigation, route: { key: 'ValeCharacter-1', name: 'ValeCharacter', params: undefined } } as unknown as ScreenProps<'ValeCharacter'>;
  render(<ValeCharacterScreen {...props} />);
  await settle();
}

async function settle() {
  await act(() => flushIo());
}
const card = (name: string) => screen.getByRole('radio', { name: new RegExp(`^${name}`) });
const checked = () => screen.queryAllByRole('radio').filter((radio) => radio.getAttribute('aria-checked') === 'true').map((radio) => radio.dataset.voice);
const closing = () => document.querySelector('[data-part="closing"]')?.textContent;
const look = () => document.querySelector<HTMLElement>('[data-part="mascot"]')?.dataset.look;
const saves = () => backend.to('PUT', '/vale/character').map((request) => request.body);

/** A reply the test lets through when it chooses. */
function heldReply() {
  let release: (reply: ScriptedReply) => void = () => undefined;
  const reply = new Promise<ScriptedReply>((resolve) => {
    release = resolve;
  });
  return { script: () => reply, release: (answer: ScriptedReply) => { release(answer); } };
}

beforeEach(async () => {
  useFakeClock();
  await resetLocalState();
  backend = scriptedFetch();
  backend.on('PUT', '/vale/character', { status: 204 });
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  moves.encourage = 0;
  goBack.mockReset();
});
afterEach(async () => {
  await settle();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ValeCharacterScreen', () => {
  it('lists the voices in order with their icons, samples and the chosen one checked', async () => {
    await open();
    expect(screen.getByRole('heading', { name: 'How Vale talks to you' })).toBeTruthy();
    expect(screen.getAllByRole('radio').map((radio) => [radio.dataset.voice, radio.querySelector<HTMLElement>('[data-part="icon"]')?.dataset.icon])).toEqual([
      ['friendly', 'happy-outline'],
      ['strict', 'alert-circle-outline'],
      ['pirate', 'sparkles'],
    ]);
    expect(card('Strict').textContent).toContain('“Wrong. Do it again.”');
    expect(checked()).toEqual(['friendly']);
    expect(closing()).toBe('Vale will talk to you as Friendly. You can change this any time.');
    expect(look()).toBe('happy/none');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(goBack).toHaveBeenCalledTimes(1);
  });

  it('shows no check and the default look for a selected key the list lacks', async () => {
    await open({ json: { characters: VOICES, selected: 'sarcastic' } });
    expect(checked()).toEqual([]);
    expect(closing()).toBe('You can change this any time.');
    expect(look()).toBe('happy/none');
  });

  it('shows only the intro and the short line when the list is no list', async () => {
    await open({ json: { characters: 'none', selected: 'strict' } });
    expect(screen.queryAllByRole('radio')).toEqual([]);
    expect(screen.getByText(/^Pick the voice you want\./)).toBeTruthy();
    expect(closing()).toBe('You can change this any time.');
  });

  it.each<[string, ScriptedReply]>([
    ['a server failure', { status: 500, json: { message: 'down' } }],
    ['no connection', { networkError: 'Failed to fetch' }],
  ])('says the voices did not load after %s, and Try again lists them', async (_name, reply) => {
    await open(reply);
    backend.on('GET', '/vale/characters', { json: { characters: VOICES, selected: 'strict' } });
    expect(screen.queryAllByRole('radio')).toEqual([]);
    expect(screen.getByRole('heading', { name: "Could not load Vale's voices." })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settle();
    expect(checked()).toEqual(['strict']);
    expect(screen.queryByRole('heading', { name: "Could not load Vale's voices." })).toBeNull();
  });

  it('stops loading when the list stalls, and says it did not load', async () => {
    backend.on('GET', '/vale/characters', { hang: true });
    const props = { navigation: { goBack } as unknown as Navigation, route: { key: 'k', name: 'ValeCharacter', params: undefined } } as unknown as ScreenProps<'ValeCharacter'>;
    render(<ValeCharacterScreen {...props} />);
    await advance(14_000, 1000);
    expect(screen.getByRole('progressbar', { name: "Loading Vale's voices" })).toBeTruthy();
    await advance(1000);
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByRole('button', { name: 'Try again' })).toBeTruthy();
  });

  it('saves a new voice at once, with its look and the encourage move', async () => {
    await open();
    fireEvent.click(card('Strict'));
    expect(checked()).toEqual(['strict']);
    expect(look()).toBe('thinking/mortarboard');
    expect(moves.encourage).toBe(1);
    await settle();
    expect(saves()).toEqual([{ character: 'strict' }]);
    expect(closing()).toBe('Vale will talk to you as Strict. You can change this any time.');
  });

  it('sends nothing for a tap on the selected card', async () => {
    await open();
    fireEvent.click(card('Friendly'));
    await settle();
    expect(saves()).toEqual([]);
    expect(moves.encourage).toBe(0);
  });

  it.each<[string, ScriptedReply, number]>([
    ['is refused', { status: 500, json: { message: 'No' } }, 0],
    ['stalls', { hang: true }, 15_000],
  ])('puts the check and the look back when the save %s, and ignores taps meanwhile', async (_name, failure, wait) => {
    const held = heldReply();
    backend.on('PUT', '/vale/character', held.script);
    await open();
    fireEvent.click(card('Strict'));
    fireEvent.click(card('Pirate'));
    await settle();
    expect(saves()).toEqual([{ character: 'strict' }]);
    expect(checked()).toEqual(['strict']);

    held.release(failure);
    await advance(wait, 1000);
    expect(checked()).toEqual(['friendly']);
    expect(look()).toBe('happy/none');
    expect(closing()).toBe('Vale will talk to you as Friendly. You can change this any time.');

    // The screen takes taps again.
    backend.on('PUT', '/vale/character', { status: 204 });
    fireEvent.click(card('Pirate'));
    await settle();
    expect(saves()).toEqual([{ character: 'strict' }, { character: 'pirate' }]);
    expect(checked()).toEqual(['pirate']);
  });
});
