import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import { authService } from '../shell/session/authService';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { storage } from '../shell/storage/storage';
import { resetLocalState } from '../shell/testing/localState';
import { WelcomeScreen } from './WelcomeScreen';

const auth = vi.hoisted(() => ({ login: vi.fn(), loginWithDesktopSession: vi.fn() }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));
const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

function Named({ route }: ScreenProps) {
  return <p>screen {route.name} {JSON.stringify(route.params ?? null)}</p>;
}

function open() {
  const ref = createRef<NavigationActions>();
  render(<StackNavigator ref={ref} screens={{ Welcome: WelcomeScreen, Verification: Named, MainTabs: Named, ForgotPassword: Named }} initialRouteName="Welcome" />);
  return () => ref.current?.getState().routes.map((route) => route.name);
}

const field = (name: string) => screen.getByLabelText<HTMLInputElement>(name);
const type = (name: string, value: string) => {
  fireEvent.change(field(name), { target: { value } });
};
const submit = (name: string) =>
  act(async () => {
    fireEvent.click(screen.getByRole('button', { name }));
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
const mascot = () => screen.getByRole('img', { name: /Vale/ });

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('WelcomeScreen', () => {
  it('opens on "Sign In" with the saved address; switching tabs keeps what was typed and clears the field texts', async () => {
    await storage.setItem('savedEmail', 'ada@example.com');
    open();
    await waitFor(() => {
      expect(field('Email').value).toBe('ada@example.com');
    });
    expect(screen.getByRole('heading', { name: 'Welcome back' })).toBeTruthy();
    type('Email', '');
    await submit('Sign in');
    expect(screen.getByText('Enter your email address')).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'Sign Up' }));
    expect(screen.getByRole('heading', { name: 'Create your account' })).toBeTruthy();
    expect(screen.queryByText('Enter your email address')).toBeNull();
    expect(field('Password').placeholder).toBe('At least 6 characters');
  });

  it('the mascot covers its eyes while the hidden password has focus, and says so', () => {
    open();
    const before = mascot().getAttribute('aria-label');
    fireEvent.focus(field('Password'));
    expect(screen.getByText("Vale isn't looking.")).toBeTruthy();
    expect(mascot().getAttribute('aria-label')).not.toBe(before);
    fireEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(screen.queryByText("Vale isn't looking.")).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Hide password' }));
    fireEvent.blur(field('Password'));
    expect(screen.getByText("Vale has been waiting. Let's pick up where you left off.")).toBeTruthy();
  });

  it('signs in with the trimmed address and replaces itself with the entry route', async () => {
    auth.login.mockResolvedValue({ accessToken: 't' });
    const routes = open();
    type('Email', 'ada@example.com');
    type('Password', ' pass ');
    await submit('Sign in');
    expect(auth.login).toHaveBeenCalledWith('ada@example.com', ' pass ');
    await waitFor(() => {
      expect(routes()).toEqual(['MainTabs']);
    });
  });

  it.each([
    ['the backend reason', new ApiError('Invalid email or password.', 401, { message: 'Invalid email or password.' }), { type: 'error', text1: 'Login Failed', text2: 'Invalid email or password.' }],
    ['a sign-in without a session', new Error('Email sign-in did not return an access token.'), { type: 'error', text1: 'Error', text2: 'Login failed. Please try again.' }],
  ])('a failed sign-in shows %s in a toast and keeps the form', async (_name, error, shown) => {
    auth.login.mockRejectedValue(error);
    open();
    type('Email', 'ada@example.com');
    type('Password', 'wrong');
    await submit('Sign in');
    expect(toast.showToast).toHaveBeenCalledWith(shown);
    expect(field('Password').value).toBe('wrong');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('signs up with a 6-character password and goes on to the code screen', async () => {
    const register = vi.spyOn(authService, 'register').mockResolvedValue({ status: 201, data: { emailSent: false } });
    open();
    fireEvent.click(screen.getByRole('tab', { name: 'Sign Up' }));
    type('Full name', ' Ada Obi ');
    type('Email', 'Ada@Mail.c');
    type('Password', 'secret');
    type('Referral code', ' PAL ');
    await submit('Create account');
    expect(register).toHaveBeenCalledWith('Ada Obi', 'Ada@Mail.c', 'secret', 'PAL');
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'info', text1: 'Account created', text2: 'The verification email could not be sent. You can request another code on the next screen.' });
    expect(screen.getByText(`screen Verification ${JSON.stringify({ email: 'ada@mail.c', emailSent: false, resendCooldownSeconds: 60 })}`)).toBeTruthy();
  });

  it('a refused sign-up shows the backend reason in a toast', async () => {
    vi.spyOn(authService, 'register').mockRejectedValue(new ApiError('password must be at least 8 characters long', 400, { message: 'password must be at least 8 characters long' }));
    open();
    fireEvent.click(screen.getByRole('tab', { name: 'Sign Up' }));
    type('Full name', 'Ada');
    type('Email', 'ada@mail.com');
    type('Password', 'secret');
    await submit('Create account');
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Error', text2: 'password must be at least 8 characters long' });
  });
});
