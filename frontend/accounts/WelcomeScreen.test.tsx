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
  render(<StackNavigator ref={ref} screens={{ Welcome: WelcomeScreen, Verification: Named, MainTabs: Named, ForgotPassword: Named, HelpSupport: Named }} initialRouteName="Welcome" />);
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
    expect(field('Password').placeholder).toBe('At least 8 characters');
  });

  it('opens Help & Support about signing in from the sign-in footer', () => {
    const routes = open();
    fireEvent.click(screen.getByRole('button', { name: 'Help & Support' }));
    expect(routes()).toEqual(['Welcome', 'HelpSupport']);
    expect(screen.getByText('screen HelpSupport {"topic":"Signing in"}')).toBeTruthy();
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
    ['a wrong password', new ApiError('Invalid email or password.', 401, { message: 'Invalid email or password.' }), "That password doesn't match"],
    ['a sign-in without a session', new Error('Email sign-in did not return an access token.'), 'Your details were accepted but the session did not arrive.'],
    ['no connection', new TypeError('Load failed'), 'No connection'],
  ])('a failed sign-in (%s) shows the notice and keeps the form', async (_name, error, shown) => {
    auth.login.mockRejectedValue(error);
    open();
    type('Email', 'ada@example.com');
    type('Password', 'wrong');
    await submit('Sign in');
    expect(screen.getByRole('alert').textContent).toContain(shown);
    expect(toast.showToast).not.toHaveBeenCalled();
    expect(field('Password').value).toBe('wrong');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('offline, the third sign-in in a row brings the mascot sheet, never the engine text', async () => {
    auth.login.mockRejectedValue(new TypeError('Load failed'));
    open();
    type('Email', 'ada@example.com');
    type('Password', 'right-password');
    for (let attempt = 1; attempt < 3; attempt += 1) {
      await submit('Sign in');
      expect(screen.getByRole('alert').textContent).toContain('Check your data or Wi-Fi, then try again.');
      expect(screen.queryByRole('dialog')).toBeNull();
    }
    await submit('Sign in');
    expect(screen.getByRole('dialog').textContent).toContain('Your connection is the problem.');
    expect(document.body.textContent).not.toContain('Load failed');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(auth.login).toHaveBeenCalledTimes(4);
  });

  it.each([
    ['sent', () => Promise.resolve({ status: 200, data: { emailSent: true } }), { email: 'ada@example.com', emailSent: true }],
    ['failed', () => Promise.reject(new TypeError('Load failed')), { email: 'ada@example.com', resendCooldownSeconds: 0 }],
  ])('an unverified account: "Send the code again" asks for a code, then opens the code screen (%s)', async (_name, reply, params) => {
    const resend = vi.spyOn(authService, 'resendOTP').mockImplementation(reply);
    auth.login.mockRejectedValue(new ApiError('This account is not verified yet. Please verify your email.', 403, { code: 'EMAIL_NOT_VERIFIED' }));
    open();
    type('Email', ' Ada@Example.com ');
    type('Password', 'right-password');
    await submit('Sign in');
    expect(screen.getByRole('dialog').textContent).toContain('Almost in.');
    await submit('Send the code again');
    expect(resend).toHaveBeenCalledWith('Ada@Example.com');
    expect(screen.getByText(`screen Verification ${JSON.stringify(params)}`)).toBeTruthy();
  });

  it('signs up with an 8-character password and goes on to the code screen; 7 characters are refused before sending', async () => {
    const register = vi.spyOn(authService, 'register').mockResolvedValue({ status: 201, data: { emailSent: false } });
    open();
    fireEvent.click(screen.getByRole('tab', { name: 'Sign Up' }));
    type('Full name', ' Ada Obi ');
    type('Email', 'Ada@Mail.c');
    type('Password', 'secret7');
    type('Referral code', ' PAL ');
    await submit('Create account');
    expect(screen.getByText('Use at least 8 characters')).toBeTruthy();
    expect(register).not.toHaveBeenCalled();
    type('Password', 'secret-8');
    await submit('Create account');
    expect(register).toHaveBeenCalledWith('Ada Obi', 'Ada@Mail.c', 'secret-8', 'PAL');
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'info', text1: 'Account created', text2: 'The verification email could not be sent. You can request another code on the next screen.' });
    expect(screen.getByText(`screen Verification ${JSON.stringify({ email: 'ada@mail.c', emailSent: false, resendCooldownSeconds: 60 })}`)).toBeTruthy();
  });

  it('a refused sign-up shows the backend reason in the notice', async () => {
    vi.spyOn(authService, 'register').mockRejectedValue(new ApiError('Your name is too long. Use at most 200 characters.', 400, { message: 'Your name is too long. Use at most 200 characters.' }));
    open();
    fireEvent.click(screen.getByRole('tab', { name: 'Sign Up' }));
    type('Full name', 'Ada');
    type('Email', 'ada@mail.com');
    type('Password', 'secret-8');
    await submit('Create account');
    const notice = screen.getByRole('alert');
    expect(notice.textContent).toContain("Couldn't create your account");
    expect(notice.textContent).toContain('Your name is too long. Use at most 200 characters.');
  });

  it('an address that already has an account: "Sign in to that account" turns to the sign-in tab with it', async () => {
    vi.spyOn(authService, 'register').mockRejectedValue(new ApiError('An account already exists for this email.', 409, { code: 'EMAIL_TAKEN' }));
    open();
    fireEvent.click(screen.getByRole('tab', { name: 'Sign Up' }));
    type('Full name', 'Ada');
    type('Email', 'ada@mail.com');
    type('Password', 'secret-8');
    await submit('Create account');
    expect(screen.getByRole('dialog').textContent).toContain("We've met before.");
    fireEvent.click(screen.getByRole('button', { name: 'Sign in to that account' }));
    expect(screen.getByRole('tab', { name: 'Sign In' }).getAttribute('aria-selected')).toBe('true');
    expect(field('Email').value).toBe('ada@mail.com');
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
