import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { type NavigationActions, type ScreenProps, type ScreenRegistry, StackNavigator, useFocusEffect } from './StackNavigator';
import type { StackState } from './stackState';

const log: string[] = [];

function Named({ navigation, route }: ScreenProps) {
  const [count, setCount] = useState(0);
  useFocusEffect(() => {
    log.push(`focus ${route.name}`);
    return () => {
      log.push(`blur ${route.name}`);
    };
  });
  return (
    <section aria-label={route.name}>
      <p>params {JSON.stringify(route.params ?? null)}</p>
      <button type="button" onClick={() => { setCount(count + 1); }}>
        count {count}
      </button>
      <button type="button" onClick={() => { navigation.goBack(); }}>
        back
      </button>
    </section>
  );
}

const screens: ScreenRegistry = { Splash: Named, MainTabs: Named, Quiz: Named, Welcome: Named, Login: Named, HelpSupport: Named };

function setup() {
  log.length = 0;
  const ref = createRef<NavigationActions>();
  const states: StackState[] = [];
  render(<StackNavigator ref={ref} screens={screens} initialRouteName="Splash" onStateChange={(state) => states.push(state)} />);
  const nav = () => {
    if (!ref.current) throw new Error('no navigator');
    return ref.current;
  };
  const shown = () => screen.getAllByRole('region').map((region) => region.getAttribute('aria-label'));
  return { nav, states, shown };
}

describe('StackNavigator', () => {
  it('shows the top route and keeps lower screens as they were for going back', () => {
    const { nav, shown } = setup();
    act(() => { nav().replace('MainTabs'); });
    fireEvent.click(screen.getByRole('button', { name: 'count 0' }));
    act(() => { nav().push('HelpSupport', { subjectId: 3 }); });
    expect(shown()).toEqual(['HelpSupport']);
    expect(screen.getByText('params {"subjectId":3}')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'back' }));
    expect(shown()).toEqual(['MainTabs']);
    expect(screen.getByRole('button', { name: 'count 1' })).toBeTruthy();
  });

  it('fires blur and focus as the top route changes', () => {
    const { nav } = setup();
    act(() => { nav().navigate('MainTabs'); });
    act(() => { nav().navigate('Quiz'); });
    act(() => { nav().goBack(); });
    expect(log).toEqual(['focus Splash', 'blur Splash', 'focus MainTabs', 'blur MainTabs', 'focus Quiz', 'blur Quiz', 'focus MainTabs']);
  });

  it('delivers focus events to listeners', () => {
    const { nav } = setup();
    const events: string[] = [];
    function Listening({ navigation }: ScreenProps) {
      useState(() => [navigation.addListener('focus', () => events.push('focus')), navigation.addListener('blur', () => events.push('blur'))]);
      return null;
    }
    act(() => { nav().reset([{ name: 'Welcome' }]); });
    render(<StackNavigator screens={{ ...screens, Splash: Listening }} initialRouteName="Splash" />);
    expect(events).toEqual(['focus']);
  });

  it('resets the stack, two actions in one event building on each other', () => {
    const { nav, shown, states } = setup();
    act(() => {
      nav().reset([{ name: 'Welcome' }]);
      nav().push('Login');
    });
    expect(nav().getState().routes.map((route) => route.name)).toEqual(['Welcome', 'Login']);
    expect(shown()).toEqual(['Login']);
    expect(states.at(-1)?.routes.map((route) => route.name)).toEqual(['Welcome', 'Login']);
    expect(nav().canGoBack()).toBe(true);
  });

  it('refuses a route without a registered screen and says so', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { nav, shown } = setup();
    act(() => { nav().navigate('Games'); });
    act(() => { nav().reset([{ name: 'Welcome' }, { name: 'Games' }]); });
    expect(shown()).toEqual(['Welcome']);
    expect(warn).toHaveBeenCalledWith('[StackNavigator] navigate: no screen is registered for "Games"');
  });

  it('keeps each screen\'s navigation when the registry object is replaced', () => {
    const seen = new Set<unknown>();
    function Recording({ navigation }: ScreenProps) {
      seen.add(navigation);
      return null;
    }
    const view = render(<StackNavigator screens={{ Splash: Recording }} initialRouteName="Splash" />);
    view.rerender(<StackNavigator screens={{ Splash: Recording, Quiz: Named }} initialRouteName="Splash" />);
    expect(seen.size).toBe(1);
  });

  it('goBack from the only route stays put', () => {
    const { nav, shown } = setup();
    act(() => { nav().goBack(); });
    expect(shown()).toEqual(['Splash']);
    expect(nav().canGoBack()).toBe(false);
  });

  it('centres ordinary cards at 960 pixels and draws full-width routes across the window', () => {
    const { nav } = setup();
    const card = (name: string) => document.querySelector<HTMLElement>(`[data-route="${name}"]`);
    expect(card('Splash')?.style.maxWidth).toBe('960px');
    act(() => { nav().replace('MainTabs'); });
    expect(card('MainTabs')?.style.maxWidth).toBe('');
  });
});
