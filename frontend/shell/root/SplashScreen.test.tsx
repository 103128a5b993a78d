import { act, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type NavigationActions, type ScreenProps, type ScreenRegistry, StackNavigator } from '../navigation/StackNavigator';
import { SplashScreen } from './SplashScreen';
import type { SplashChecks } from './splashRules';

const reduced = vi.hoisted(() => ({ on: false }));
vi.mock('../reducedMotion', async (original) => ({
  ...(await original<typeof import('../reducedMotion')>()),
  useReducedMotion: () => reduced.on,
}));

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

const checks = (route: 'Welcome' | 'MainTabs'): SplashChecks => ({
  onboardingDue: () => Promise.resolve(false),
  guestMode: () => Promise.resolve(route === 'MainTabs'),
  hasSession: () => Promise.resolve(false),
  signedOutNotice: () => Promise.resolve(false),
});

function setup(given: SplashChecks, extra: ScreenRegistry = {}) {
  const ref = createRef<NavigationActions>();
  const screens: ScreenRegistry = { Splash: (props: ScreenProps<'Splash'>) => <SplashScreen {...props} checks={given} />, MainTabs: Named, ...extra };
  render(<StackNavigator ref={ref} screens={screens} initialRouteName="Splash" />);
  return () => ref.current?.getState().routes.map((route) => route.name);
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
  reduced.on = false;
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('SplashScreen', () => {
  it('shows the logo for 3.1 seconds, then replaces itself with the chosen route', async () => {
    const stack = setup(checks('Welcome'), { Welcome: Named });
    expect(screen.getByRole('img', { name: 'Mentorvale UTME' })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(3099));
    expect(stack()).toEqual(['Splash']);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(stack()).toEqual(['Welcome']);
  });

  it('with reduced motion shows the finished logo at once and still waits the full 3.1 seconds', async () => {
    reduced.on = true;
    const stack = setup(checks('MainTabs'));
    expect(document.querySelector('[data-part="finished"]')?.getAttribute('style')).toContain('opacity: 1');
    expect(screen.getByText('Mentorvale UTME 2027')).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(stack()).toEqual(['Splash']);
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(stack()).toEqual(['MainTabs']);
  });

  it('lets the lines in once the logo has entered, at 2.4 seconds', async () => {
    setup(checks('MainTabs'));
    const title = () => screen.getByText('Mentorvale UTME 2027').style.opacity;
    await act(() => vi.advanceTimersByTimeAsync(2390));
    expect(title()).toBe('0');
    await act(() => vi.advanceTimersByTimeAsync(20));
    // The second line ends 590 ms after the logo has entered.
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(title()).toBe('1');
    expect(screen.getByText('Learn, Excel and Achieve').style.opacity).toBe('1');
  });

  it('decides nothing once the splash has been left', async () => {
    const decided = vi.fn(() => Promise.resolve(false));
    const ref = createRef<NavigationActions>();
    render(<StackNavigator ref={ref} screens={{ Splash: (props: ScreenProps<'Splash'>) => <SplashScreen {...props} checks={{ ...checks('Welcome'), onboardingDue: decided }} />, MainTabs: Named }} initialRouteName="Splash" />);
    act(() => { ref.current?.replace('MainTabs'); });
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(decided).not.toHaveBeenCalled();
  });

  it.each([
    ['is not built yet, the student goes on to the welcome screen', {}, 'Welcome'],
    ['is built, it is shown', { Onboarding: Named }, 'Onboarding'],
  ] as const)('with onboarding due while its screen %s', async (_name, extra, route) => {
    const stack = setup({ ...checks('Welcome'), onboardingDue: () => Promise.resolve(true) }, { Welcome: Named, ...extra });
    await act(() => vi.advanceTimersByTimeAsync(3100));
    expect(stack()).toEqual([route]);
  });

  it('goes to the main tabs while the chosen screen is not built yet', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const stack = setup(checks('Welcome'));
    await act(() => vi.advanceTimersByTimeAsync(3100));
    expect(stack()).toEqual(['MainTabs']);
  });
});
