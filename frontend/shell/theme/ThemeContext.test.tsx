import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ColorSchemeSource } from './systemColorScheme';
import { shownPalette } from './shownTheme';
import { darkTheme, lightTheme } from './theme';
import { ThemeProvider, useTheme } from './ThemeContext';

function memoryStore(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    getItem: vi.fn((key: string) => Promise.resolve(values.get(key) ?? null)),
    setItem: vi.fn((key: string, value: string) => {
      values.set(key, value);
      return Promise.resolve();
    }),
    removeItem: vi.fn((key: string) => {
      values.delete(key);
      return Promise.resolve();
    }),
  };
}

function manualScheme(dark: boolean): ColorSchemeSource & { set(dark: boolean): void } {
  const listeners = new Set<() => void>();
  return {
    isDark: () => dark,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      dark = next;
      for (const listener of listeners) listener();
    },
  };
}

function Probe() {
  const { theme, isDarkMode, followsSystem, toggleTheme, useSystemTheme } = useTheme();
  return (
    <>
      <output>{JSON.stringify({ background: theme.background, isDarkMode, followsSystem })}</output>
      <button onClick={toggleTheme}>toggle</button>
      <button onClick={useSystemTheme}>system</button>
    </>
  );
}

const toggle = () => {
  fireEvent.click(screen.getByText('toggle'));
};

const shown = () => JSON.parse(screen.getByRole('status').textContent) as { background: string; isDarkMode: boolean; followsSystem: boolean };
const flush = () => act(() => Promise.resolve());

async function mount(store: ReturnType<typeof memoryStore>, scheme = manualScheme(false)) {
  render(
    <ThemeProvider store={store} colorScheme={scheme}>
      <Probe />
    </ThemeProvider>,
  );
  await flush();
  return scheme;
}

describe('ThemeProvider', () => {
  it.each([
    ['no choice, light system', null, false, { background: lightTheme.background, isDarkMode: false, followsSystem: true }],
    ['no choice, dark system', null, true, { background: darkTheme.background, isDarkMode: true, followsSystem: true }],
    ['"dark" over a light system', 'dark', false, { background: darkTheme.background, isDarkMode: true, followsSystem: false }],
    ['"light" over a dark system', 'light', true, { background: lightTheme.background, isDarkMode: false, followsSystem: false }],
    ['any other text follows the system', 'Dark', true, { background: darkTheme.background, isDarkMode: true, followsSystem: true }],
    ['an empty text follows the system', '', false, { background: lightTheme.background, isDarkMode: false, followsSystem: true }],
  ])('%s', async (_name, stored, systemDark, expected) => {
    await mount(memoryStore(stored === null ? {} : { theme: stored }), manualScheme(systemDark));
    expect(shown()).toEqual(expected);
  });

  it('follows the system when the choice cannot be read', async () => {
    const store = memoryStore({ theme: 'light' });
    store.getItem.mockRejectedValue(new Error('disk says no'));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await mount(store, manualScheme(true));
    expect(shown()).toMatchObject({ isDarkMode: true, followsSystem: true });
    expect(console.warn).toHaveBeenCalledWith('[ThemeProvider] Could not read the theme choice:', expect.any(Error));
  });

  it('follows a change of the system scheme only while there is no choice', async () => {
    const store = memoryStore();
    const scheme = await mount(store);
    act(() => {
      scheme.set(true);
    });
    expect(shown().isDarkMode).toBe(true);
    toggle();
    act(() => {
      scheme.set(false);
    });
    expect(shown()).toMatchObject({ isDarkMode: false, followsSystem: false });
    act(() => {
      scheme.set(true);
    });
    expect(shown()).toMatchObject({ isDarkMode: false, followsSystem: false });
  });

  it('toggles against the mode shown and stores it, then forgets it for the system', async () => {
    const store = memoryStore();
    await mount(store, manualScheme(true));
    toggle();
    expect(shown()).toEqual({ background: lightTheme.background, isDarkMode: false, followsSystem: false });
    expect(store.values.get('theme')).toBe('light');
    toggle();
    expect(store.values.get('theme')).toBe('dark');
    // The window itself, not only the screens, takes the theme's background.
    expect([document.documentElement.style.colorScheme, document.body.style.colorScheme]).toEqual(['dark', 'dark']);
    expect(document.body.style.background).not.toBe('');
    // And so do the layers drawn beside the provider (toasts, dialogs).
    expect(shownPalette(manualScheme(false))).toBe(darkTheme);
    fireEvent.click(screen.getByText('system'));
    await flush();
    expect(shown()).toMatchObject({ isDarkMode: true, followsSystem: true });
    expect(store.values.has('theme')).toBe(false);
  });

  it('gives the layers beside it back to the system scheme when it goes', async () => {
    const { unmount } = render(
      <ThemeProvider store={memoryStore({ theme: 'dark' })} colorScheme={manualScheme(false)}>
        <Probe />
      </ThemeProvider>,
    );
    await flush();
    expect(shownPalette(manualScheme(false))).toBe(darkTheme);
    unmount();
    expect(shownPalette(manualScheme(false))).toBe(lightTheme);
    expect(shownPalette(manualScheme(true))).toBe(darkTheme);
  });

  it('keeps the shown choice when storing it fails', async () => {
    const store = memoryStore();
    store.setItem.mockRejectedValue(new Error('disk full'));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await mount(store);
    toggle();
    await flush();
    expect(shown()).toMatchObject({ isDarkMode: true, followsSystem: false });
    expect(console.warn).toHaveBeenCalledWith('[ThemeProvider] Could not store the theme choice:', expect.any(Error));
  });

  it('does not let a late read undo a choice made meanwhile', async () => {
    const store = memoryStore();
    let answer: (value: string) => void = () => undefined;
    store.getItem.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    render(
      <ThemeProvider store={store} colorScheme={manualScheme(false)}>
        <Probe />
      </ThemeProvider>,
    );
    toggle();
    answer('light');
    await flush();
    expect(shown()).toMatchObject({ isDarkMode: true, followsSystem: false });
  });

  it('gives the light palette outside a provider', () => {
    render(<Probe />);
    expect(shown()).toEqual({ background: lightTheme.background, isDarkMode: false, followsSystem: true });
  });
});
