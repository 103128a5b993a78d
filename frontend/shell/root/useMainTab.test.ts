import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { TabName } from '../navigation/routes';
import type { LastTab } from '../storage/resumeStore';
import { type MainTabOptions, useMainTab } from './useMainTab';

const NOW = Date.UTC(2026, 5, 1, 12);
const HOUR = 3_600_000;

/** A last-tab store whose restore answers when the test calls `answer`. */
function lastTabStore(saved: LastTab | null) {
  let answer: () => void = () => undefined;
  return {
    saves: [] as LastTab[],
    getLastTab: vi.fn(() => new Promise<LastTab | null>((resolve) => { answer = () => { resolve(saved); }; })),
    /** Answers the restore and lets the hook take the answer in. */
    answer: () => act(async () => { answer(); await Promise.resolve(); }),
    saveLastTab(tab: LastTab) {
      this.saves.push(tab);
      return Promise.resolve();
    },
  };
}

function setup(options: Partial<MainTabOptions> & { store: ReturnType<typeof lastTabStore> }) {
  const openNotesGate = vi.fn();
  const props: MainTabOptions = { isGuest: false, tab: undefined, at: undefined, openNotesGate, now: () => NOW, lastTab: options.store, ...options };
  const hook = renderHook((next: Partial<MainTabOptions>) => useMainTab({ ...props, ...next }), { initialProps: {} });
  return { ...hook, openNotesGate };
}

describe('useMainTab', () => {
  it('restores a recent last tab and saves every shown tab with the time', async () => {
    const store = lastTabStore({ name: 'Videos', at: NOW - 5 * HOUR });
    const { result } = setup({ store });
    expect(result.current.shown).toBe('Home');
    await store.answer();
    expect(result.current.shown).toBe('Videos');
    expect(store.saves).toEqual([{ name: 'Home', at: NOW }, { name: 'Videos', at: NOW }]);
  });

  it('keeps the tab the student picked before the restore answered', async () => {
    const store = lastTabStore({ name: 'Videos', at: NOW - HOUR });
    const { result } = setup({ store });
    act(() => { result.current.openTab('Profile'); });
    expect(store.getLastTab).toHaveBeenCalled();
    await store.answer();
    expect(result.current.shown).toBe('Profile');
  });

  it('does not restore Study for a guest, and sends a guest asking for it to the gate', async () => {
    const store = lastTabStore({ name: 'Study', at: NOW - HOUR });
    const { result, openNotesGate } = setup({ store, isGuest: true });
    await store.answer();
    expect(result.current.visible).toEqual(['Home', 'Videos', 'Profile']);
    expect(result.current.shown).toBe('Home');
    act(() => { result.current.openTab('Study'); });
    expect(openNotesGate).toHaveBeenCalledTimes(1);
    expect(result.current.shown).toBe('Home');
  });

  it('shows the tab of the route params, again each time `at` changes', () => {
    const store = lastTabStore(null);
    const { result, rerender } = setup({ store, tab: 'Videos', at: 1 });
    expect(result.current.shown).toBe('Videos');
    act(() => { result.current.openTab('Home'); });
    rerender({ tab: 'Videos', at: 1 });
    expect(result.current.shown).toBe('Home');
    rerender({ tab: 'Videos' as TabName, at: 2 });
    expect(result.current.shown).toBe('Videos');
    rerender({ tab: 'Nowhere' as TabName, at: 3 });
    expect(result.current.shown).toBe('Videos');
  });
});
