import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { ForgotPasswordScreen } from './ForgotPasswordScreen';

const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

let backend: ScriptedFetch;
const navigation = { navigate: vi.fn(), goBack: vi.fn() };

function open() {
  const props = { navigation, route: { key: 'ForgotPassword-1', name: 'ForgotPassword', params: undefined } } as unknown as ScreenProps<'ForgotPassword'>;
  render(<ForgotPasswordScreen {...props} />);
}

const type = (placeholder: string, value: string) => {
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
};
const press = async (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await act(() => flushIo());
};
const lastToast = () => toast.showToast.mock.lastCall?.[0] as unknown;

async function reachStepTwo(address = ' Ada@Example.com ') {
  backend.on('POST', '/auth/forgot-password', { json: { message: 'If an account uses this email, a reset code is on its way.' } });
  open();
  type('Email', address);
  await press('Send OTP');
}

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('ForgotPasswordScreen', () => {
  it('asks for the address before sending anything', async () => {
    open();
    type('Email', '   ');
    await press('Send OTP');
    expect(lastToast()).toEqual({ type: 'error', text1: 'Error', text2: 'Please enter your email address' });
    expect(backend.requests).toEqual([]);
  });

  it('sends the code, then resets with the code and the new password and opens the welcome screen', async () => {
    await reachStepTwo();
    expect(backend.to('POST', '/auth/forgot-password').map((request) => request.body)).toEqual([{ email: 'ada@example.com' }]);
    // The backend's own words: it cannot tell whether the address has an account.
    expect(lastToast()).toEqual({ type: 'success', text1: 'Check your inbox', text2: 'If an account uses this email, a reset code is on its way.' });
    expect(screen.getByText('Enter the OTP sent to Ada@Example.com and your new password.')).toBeTruthy();

    backend.on('POST', '/auth/reset-password', { json: { message: 'Password reset.' } });
    type('Enter OTP Code', '12a34-56789');
    expect(screen.getByPlaceholderText<HTMLInputElement>('Enter OTP Code').value).toBe('123456');
    type('New Password', 'short');
    await press('Reset Password');
    // No length rule of its own: the backend decides.
    expect(backend.to('POST', '/auth/reset-password').map((request) => request.body)).toEqual([{ email: 'ada@example.com', otp: '123456', newPassword: 'short' }]);
    expect(lastToast()).toEqual({ type: 'success', text1: 'Success', text2: 'Password reset successful!' });
    expect(navigation.navigate).toHaveBeenCalledWith('Welcome');
  });

  it('needs both the code and the new password', async () => {
    await reachStepTwo();
    type('Enter OTP Code', '123456');
    await press('Reset Password');
    expect(lastToast()).toEqual({ type: 'error', text1: 'Error', text2: 'Please enter both OTP and new password' });
    expect(backend.to('POST', '/auth/reset-password')).toEqual([]);
  });

  it.each([
    ['the backend refuses', { status: 400, json: { message: 'That code is not right. 4 tries left.' } }, 'Error', 'That code is not right. 4 tries left.'],
    ['no answer arrives', { networkError: '' }, 'No connection', 'Check your data or Wi-Fi, then try again.'],
  ] as const)('when %s it says so and keeps what was typed', async (_case, reply, title, text) => {
    await reachStepTwo();
    backend.on('POST', '/auth/reset-password', reply);
    type('Enter OTP Code', '999999');
    type('New Password', 'new-password-1');
    await press('Reset Password');
    expect(lastToast()).toEqual({ type: 'error', text1: title, text2: text });
    expect(screen.getByPlaceholderText<HTMLInputElement>('Enter OTP Code').value).toBe('999999');
    expect(navigation.navigate).not.toHaveBeenCalled();
  });

  it('back from the second step returns to the first with the address kept; from the first it leaves', async () => {
    await reachStepTwo('ada@example.com');
    await press('Go back');
    expect(screen.getByText('Forgot Password?')).toBeTruthy();
    expect(screen.getByPlaceholderText<HTMLInputElement>('Email').value).toBe('ada@example.com');
    expect(navigation.goBack).not.toHaveBeenCalled();
    await press('Go back');
    expect(navigation.goBack).toHaveBeenCalled();
  });
});
