import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import { authService } from '../shell/session/authService';
import { type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { resetLocalState } from '../shell/testing/localState';
import { SignUpScreen } from './SignUpScreen';

vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => ({ loginWithDesktopSession: vi.fn() }) }));
const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

function Named({ route }: ScreenProps) {
  return <p>screen {route.name} {JSON.stringify(route.params ?? null)}</p>;
}

const field = (name: string) => screen.getByLabelText<HTMLInputElement>(name);
async function signUp(values: { name?: string; email?: string; password?: string; referral?: string }) {
  render(<StackNavigator screens={{ SignUp: SignUpScreen, Verification: Named, Login: Named }} initialRouteName="SignUp" />);
  fireEvent.change(field('Full name'), { target: { value: values.name ?? ' Ada Obi ' } });
  fireEvent.change(field('Email'), { target: { value: values.email ?? ' Ada@Example.com ' } });
  fireEvent.change(field('Password'), { target: { value: values.password ?? 'long-enough' } });
  fireEvent.change(field('Referral code'), { target: { value: values.referral ?? ' FRIEND1 ' } });
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: 'Sign Up' }));
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

beforeEach(async () => {
  await resetLocalState();
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('SignUpScreen', () => {
  it('asks for 8 characters and a name before sending anything', async () => {
    const register = vi.spyOn(authService, 'register');
    await signUp({ name: ' ', password: 'six666' });
    expect(screen.getByText('Use at least 8 characters')).toBeTruthy();
    expect(screen.getByText('Enter your name')).toBeTruthy();
    expect(register).not.toHaveBeenCalled();
  });

  it.each([
    [{ emailSent: false }, { type: 'info', text1: 'Account created', text2: 'The code email did not go out. Tap Resend on the next screen.' }, false],
    [{ emailSent: true }, { type: 'success', text1: 'Account created', text2: 'Check your email for the code.' }, true],
  ])('an accepted sign-up (%j) goes on to the code screen', async (data, shown, emailSent) => {
    const register = vi.spyOn(authService, 'register').mockResolvedValue({ status: 201, data });
    await signUp({});
    expect(register).toHaveBeenCalledWith(' Ada Obi ', 'Ada@Example.com', 'long-enough', 'FRIEND1');
    expect(toast.showToast).toHaveBeenCalledWith(shown);
    expect(screen.getByText(`screen Verification ${JSON.stringify({ email: 'ada@example.com', emailSent, resendCooldownSeconds: 60 })}`)).toBeTruthy();
  });

  it('a taken address opens the sheet at once, and "Use another email" empties the address', async () => {
    vi.spyOn(authService, 'register').mockRejectedValue(new ApiError('An account already exists for this email.', 409, { code: 'EMAIL_TAKEN' }));
    await signUp({});
    const sheet = screen.getByRole('dialog');
    expect(sheet.textContent).toContain("We've met before.");
    expect(sheet.textContent).toContain('Ada@Example.com already has a Mentorvale account.');
    expect(field('Email').getAttribute('aria-invalid')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Use another email' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(field('Email').value).toBe('');
    expect(field('Email').getAttribute('aria-invalid')).toBeNull();
    expect(field('Full name').value).toBe(' Ada Obi ');
    expect(toast.showToast).not.toHaveBeenCalled();
  });

  it('"Sign in to that account" opens the login screen', async () => {
    vi.spyOn(authService, 'register').mockRejectedValue(new ApiError('An account already exists for this email.', 409, null));
    await signUp({});
    fireEvent.click(screen.getByRole('button', { name: 'Sign in to that account' }));
    expect(screen.getByText('screen Login null')).toBeTruthy();
  });
});
