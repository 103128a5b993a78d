import { act, fireEvent, render, screen } from '@testing-library/react';
import { type Ref, useImperativeHandle, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MascotHandle } from '../shell/mascot/Mascot';
import { VALE_VOICES } from '../shell/mascot/voices';
import { VoicePicker } from './VoicePicker';

const api = vi.hoisted(() => ({ get: vi.fn() }));
vi.mock('../shell/session/apiClient', () => ({ apiClient: api }));

const reduced = vi.hoisted(() => ({ on: false }));
vi.mock('../shell/reducedMotion', () => ({ useReducedMotion: () => reduced.on }));

const moves = vi.hoisted(() => ({ celebrate: vi.fn(), encourage: vi.fn(), cheer: vi.fn() }));
vi.mock('../shell/mascot/Mascot', () => ({
  Mascot({ ref, mood, outfit }: { ref?: Ref<MascotHandle>; mood?: string; outfit?: string | null }) {
    useImperativeHandle(ref, () => moves);
    return <div data-testid="mascot" data-mood={mood} data-outfit={outfit ?? 'none'} />;
  },
}));

const changes = vi.fn();

function Controlled({ start = 'friendly' }: { start?: string }) {
  const [value, setValue] = useState(start);
  return (
    <VoicePicker
      value={value}
      onChange={(key) => {
        changes(key);
        setValue(key);
      }}
    />
  );
}

const sample = (key: string) => VALE_VOICES.find((voice) => voice.key === key)?.sample ?? '';
const bubble = () => document.querySelector('[data-part="sample"]') as HTMLElement;
const chipNames = () => screen.getAllByRole('radio').map((chip) => chip.textContent);

async function settle() {
  await act(async () => {
    await Promise.resolve();
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  reduced.on = false;
  api.get.mockReset().mockRejectedValue(new Error('offline'));
  changes.mockReset();
  Object.values(moves).forEach((move) => move.mockReset());
});
afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(navigator, 'vibrate');
});

describe('VoicePicker', () => {
  it('asks for the voices without the session and lays the server entries over the built-in ones', async () => {
    api.get.mockResolvedValue({ status: 200, data: { characters: [{ key: 'stranger', name: 'Stranger' }, { key: 'coach', name: 'Coach Bola', blurb: 'Loud.' }] } });
    render(<Controlled start="coach" />);
    await settle();
    expect(api.get).toHaveBeenCalledWith('/vale/characters/list', undefined, { anonymous: true });
    expect(screen.getByRole('radiogroup', { name: "Vale's voice" })).toBeTruthy();
    expect(chipNames()).toEqual(['Friendly', 'Strict', 'Nigerian sarcastic', 'Calm', 'Coach Bola']);
    expect(screen.getByRole('radio', { name: 'Coach Bola' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('Loud.')).toBeTruthy();
  });

  it('keeps the built-in voices when the list cannot be fetched', async () => {
    render(<Controlled />);
    await settle();
    expect(chipNames()).toEqual(VALE_VOICES.map((voice) => voice.name));
    expect(screen.getByText(VALE_VOICES[0]?.blurb ?? '')).toBeTruthy();
  });

  it('types the sample two characters every 18 ms behind a cursor, and starts again for another voice', async () => {
    render(<Controlled />);
    await settle();
    expect(bubble().getAttribute('aria-live')).toBe('polite');
    expect(bubble().textContent).toBe('▍');
    act(() => { vi.advanceTimersByTime(18); });
    expect(bubble().textContent).toBe(`${sample('friendly').slice(0, 2)}▍`);
    act(() => { vi.advanceTimersByTime(18 * 4); });
    expect(bubble().textContent).toBe(`${sample('friendly').slice(0, 10)}▍`);
    act(() => { vi.advanceTimersByTime(18 * 60); });
    expect(bubble().textContent).toBe(sample('friendly'));

    fireEvent.click(screen.getByRole('radio', { name: 'Calm' }));
    expect(bubble().textContent).toBe('▍');
    act(() => { vi.advanceTimersByTime(18 * 2); });
    expect(bubble().textContent).toBe(`${sample('calm').slice(0, 4)}▍`);
  });

  it('shows the whole sample at once with reduced motion', async () => {
    reduced.on = true;
    render(<Controlled />);
    await settle();
    expect(bubble().textContent).toBe(sample('friendly'));
    fireEvent.click(screen.getByRole('radio', { name: 'Strict' }));
    expect(bubble().textContent).toBe(sample('strict'));
  });

  it('on another voice tells the owner, taps, and has the figure react 60 ms later; the chosen voice does nothing', async () => {
    const vibrate = vi.fn(() => {
      throw new Error('not allowed');
    });
    Object.defineProperty(navigator, 'vibrate', { configurable: true, value: vibrate });
    render(<Controlled />);
    await settle();

    fireEvent.click(screen.getByRole('radio', { name: 'Coach' }));
    expect(changes).toHaveBeenCalledWith('coach');
    expect(vibrate).toHaveBeenCalled();
    expect(screen.getByTestId('mascot').dataset).toMatchObject({ mood: 'encouraging', outfit: 'headband' });
    act(() => { vi.advanceTimersByTime(59); });
    expect(moves.cheer).not.toHaveBeenCalled();
    act(() => { vi.advanceTimersByTime(1); });
    expect(moves.cheer).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByRole('radio', { name: 'Coach' }));
    fireEvent.click(screen.getByRole('radio', { name: 'Calm' }));
    act(() => { vi.advanceTimersByTime(100); });
    expect(changes.mock.calls).toEqual([['coach'], ['calm']]);
    // Calm has no move of its own.
    expect(Object.values(moves).map((move) => move.mock.calls.length)).toEqual([0, 0, 1]);
  });
});
