import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { GuestAccessScreen } from './GuestAccessScreen';
import { guestAccessName } from '../session/guestAccess';
import { registerScreens } from '../navigation/screenRegistry';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../navigation/StackNavigator';
import { withGuestAccess } from './withGuestAccess';

const auth = vi.hoisted(() => ({ isGuest: true }));
vi.mock('../session/AuthContext', () => ({ useAuth: () => auth }));

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}
function GamesScreen() {
  return <p>the games</p>;
}

const screens = registerScreens({ Splash: Named, Games: GamesScreen, MainTabs: Named, Login: Named, SignUp: Named, GuestPractice: Named, Welcome: Named });

function open(name: 'Games' | 'Welcome', params?: Record<string, unknown>) {
  const ref = createRef<NavigationActions>();
  render(<StackNavigator ref={ref} screens={{ ...screens, Welcome: () => <GuestAccessScreen /> }} initialRouteName="Splash" />);
  act(() => { ref.current?.push(name, params); });
  return ref;
}

const gateText = () => screen.getByText(/is available to Mentorvale members\./).textContent;

beforeEach(() => {
  auth.isGuest = true;
});

describe('the guest gate', () => {
  it('shows a guest the gate with the feature title in place of a gated screen', () => {
    open('Games');
    expect(screen.queryByText('the games')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Create an account to continue' })).toBeTruthy();
    expect(gateText()).toBe('Games is available to Mentorvale members. As a guest you can explore Home and Videos and try free practice questions, or sign in to unlock the rest of the app.');
  });

  it('shows a signed-in user the screen itself', () => {
    auth.isGuest = false;
    open('Games');
    expect(screen.getByText('the games')).toBeTruthy();
  });

  it.each([
    ['without a feature title', undefined, 'This area is available'],
    ['with the route param', { feature: 'Study Materials' }, 'Study Materials is available'],
  ])('opened directly %s', (_name, params, start) => {
    open('Welcome', params);
    expect(gateText().startsWith(start)).toBe(true);
  });

  it.each([
    ['Sign in', ['Splash', 'Games', 'Login']],
    ['Create an account', ['Splash', 'Games', 'SignUp']],
    ['Try free practice questions', ['Splash', 'Games', 'GuestPractice']],
    ['Keep browsing as guest', ['MainTabs']],
  ])('"%s" leaves the stack as %j', (button, stack) => {
    const ref = open('Games');
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect(ref.current?.getState().routes.map((route) => route.name)).toEqual(stack);
  });

  it('names the wrapper after the screen', () => {
    expect(withGuestAccess(GamesScreen, 'Games').displayName).toBe('GuestAccess(GamesScreen)');
    expect(guestAccessName('')).toBe('GuestAccess(Screen)');
  });
});
