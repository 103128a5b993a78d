import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ONBOARDING_SCREENS } from '../onboarding/screens';
import { ApiError } from '../shell/session/apiClient';
import { authService, USER_KEY } from '../shell/session/authService';
import { credentialStore } from '../shell/session/credentialStore';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { SESSION_REPLACED, setSignedOutNotice } from '../shell/session/signedOutNotice';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { scriptedFetch } from '../shell/testing/scriptedFetch';
import { loadScreenCode } from '../shell/testing/screens';
import { LoginScreen } from './LoginScreen';

const auth = vi.hoisted(() => ({ login: vi.fn(), loginWithDesktopSession: vi.fn() }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));
const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

function Named({ route }: ScreenProps) {
  return <p>screen {route.name} {JSON.stringify(route.params ?? null)}</p>;
}

async function open() {
  const ref = createRef<NavigationActions>();
  render(<StackNavigator ref={ref} screens={{ Login: LoginScreen, Verification: Named, ForgotPassword: Named, SignUp: Named, MainTabs: Named }} initialRouteName="Login" />);
  // The saved address and the signed-out notice come from the store.
  await act(() => flushIo());
  return () => ref.current?.getState().routes.map((route) => route.name);
}

const field = (name: string) => screen.getByLabelText<HTMLInputElement>(name);
async function signIn(email: string, password: string) {
  fireEvent.change(field('Email'), { target: { value: email } });
  fireEvent.change(field('Password'), { target: { value: password } });
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Sign In' }));
    await Promise.resolve();
  });
}

const wrongPassword = () => new ApiError('Invalid email or password.', 401, { message: 'Invalid email or password.', code: 'INVALID_CREDENTIALS' });

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.clearAllMocks();
  vi.unstubAllGlobals();
});

describe('LoginScreen', () => {
  it('offers the saved e-mail address and shows the signed-in-elsewhere notice only once', async () => {
    await storage.setItem('savedEmail', 'ada@example.com');
    await setSignedOutNotice(SESSION_REPLACED);
    await open();
    expect((await screen.findByRole('alert')).textContent).toContain('Signed in on another device');
    await waitFor(() => {
      expect(field('Email').value).toBe('ada@example.com');
    });
    expect(await storage.getItem('signedOutNotice')).toBeNull();
  });

  it('checks the form before sending anything', async () => {
    await open();
    await signIn('ada@example.c', '');
    expect(screen.getByText("That doesn't look like an email address")).toBeTruthy();
    expect(screen.getByText('Enter your password')).toBeTruthy();
    expect(auth.login).not.toHaveBeenCalled();
  });

  it('marks the password for two wrong passwords and brings the mascot sheet at the third', async () => {
    auth.login.mockRejectedValue(wrongPassword());
    await open();
    for (const attempt of [1, 2]) {
      await signIn('ada@example.com', `guess-${String(attempt)}`);
      expect(screen.getByRole('alert').textContent).toContain("That password doesn't match");
      expect(field('Password').getAttribute('aria-invalid')).toBe('true');
      expect(screen.queryByRole('dialog')).toBeNull();
    }
    await signIn('ada@example.com', 'guess-3');
    expect(screen.getByRole('dialog').textContent).toContain("Let's not keep guessing.");
    expect(screen.getByRole('dialog').textContent).toContain("That password hasn't worked 3 times.");
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Let me try once more' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(field('Password').value).toBe('guess-3');
  });

  it('stays put when the sign-in reply has no body', async () => {
    const routes = await open();
    auth.login.mockResolvedValueOnce(null);
    await signIn('ada@example.com', 'right');
    expect(toast.showToast).not.toHaveBeenCalled();
    expect(routes()).toEqual(['Login']);
  });

  it('a success after two wrong passwords says so and replaces the screen with the entry route', async () => {
    const routes = await open();
    auth.login.mockRejectedValueOnce(wrongPassword()).mockRejectedValueOnce(wrongPassword()).mockResolvedValueOnce({ accessToken: 't' });
    await signIn('ada@example.com', 'a');
    await signIn('ada@example.com', 'b');
    await signIn('ada@example.com', 'c');
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'success', text1: 'Success', text2: 'Login successful!' });
    await waitFor(() => {
      expect(routes()).toEqual(['MainTabs']);
    });
  });

  it.each([
    ['sent', () => Promise.resolve({ status: 200, data: {} }), { email: 'ada@example.com' }],
    ['refused', () => Promise.reject(new ApiError('Try again in 45 seconds', 429, null)), { email: 'ada@example.com', resendCooldownSeconds: 0 }],
  ])('"Send the code again" asks for a code first, then opens the code screen (%s)', async (_name, reply, params) => {
    const resend = vi.spyOn(authService, 'resendOTP').mockImplementation(reply);
    auth.login.mockRejectedValue(new ApiError('This account is not verified yet. Please verify your email.', 403, { code: 'EMAIL_NOT_VERIFIED' }));
    await open();
    await signIn(' ada@example.com ', 'right-password');
    expect(screen.getByRole('dialog').textContent).toContain('Almost in.');
    fireEvent.click(screen.getByRole('button', { name: 'Send the code again' }));
    expect(await screen.findByText(`screen Verification ${JSON.stringify(params)}`)).toBeTruthy();
    expect(resend).toHaveBeenCalledWith('ada@example.com');
  });

  it('tells a sign-in without a session apart from a lost connection', async () => {
    auth.login.mockRejectedValue(new Error('Email sign-in did not return an access token.'));
    await open();
    await signIn('ada@example.com', 'right');
    expect(screen.getByRole('alert').textContent).toContain('Your details were accepted but the session did not arrive.');
  });

  it.each([
    ['with the session stored, for an account not onboarded anywhere', true],
    ['without a stored session', false],
  ])('signing in on a device not onboarded yet lands on the onboarding screen as its folder registers it, %s', async (_name, stored) => {
    const backend = scriptedFetch().on('GET', '/users/profile', { json: { user: { name: 'Ada Obi' } } });
    vi.stubGlobal('fetch', backend.fetch);
    auth.login.mockImplementationOnce(async () => {
      if (stored) {
        await storage.setItem(USER_KEY, JSON.stringify({ name: 'Ada Obi' }));
        await credentialStore.set('userToken', 'tok-1');
      }
      return { accessToken: 'tok-1' };
    });
    const ref = createRef<NavigationActions>();
    await loadScreenCode(ONBOARDING_SCREENS, 'Onboarding');
    render(<StackNavigator ref={ref} screens={{ ...ONBOARDING_SCREENS, Login: LoginScreen }} initialRouteName="Login" />);
    await signIn('ada@example.com', 'right');
    await waitFor(() => {
      expect(ref.current?.getState().routes.map((route) => route.name)).toEqual(['Onboarding']);
    });
    expect(await screen.findByRole('heading', { name: "Hi, I'm Vale" })).toBeTruthy();
    expect(backend.to('GET', '/users/profile')).toHaveLength(stored ? 1 : 0);
  });
});
