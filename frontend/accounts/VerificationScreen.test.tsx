import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { advance, flushIo, useFakeClock } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import type { VerificationParams } from './routes';
import { VerificationScreen } from './VerificationScreen';

const auth = vi.hoisted(() => ({ completeVerification: vi.fn() }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));
const entry = vi.hoisted(() => ({ resolveEntryRoute: vi.fn() }));
vi.mock('../shell/storage/onboardingService', () => entry);
const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

let backend: ScriptedFetch;
const navigation = { replace: vi.fn(), goBack: vi.fn(), canOpen: vi.fn(() => true) };

function open(params: VerificationParams) {
  const props = { navigation, route: { key: 'Verification-1', name: 'Verification', params } } as unknown as ScreenProps<'Verification'>;
  return render(<VerificationScreen {...props} />);
}

const box = (position: number) => screen.getByLabelText<HTMLInputElement>(`Verification digit ${String(position)}`);
const code = () => [1, 2, 3, 4, 5, 6].map((position) => box(position).value).join('');
const resendControl = () => screen.getByRole('button', { name: /^Resend/ });
const verifyButton = () => screen.getByRole('button', { name: 'Verify and continue' });

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  auth.completeVerification.mockResolvedValue({ token: 't' });
  entry.resolveEntryRoute.mockResolvedValue('MainTabs');
  useFakeClock();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('VerificationScreen', () => {
  it('opened with only an address shows it masked, the neutral notice and a 60 s wait counted down', async () => {
    open({ email: ' Adaeze@Example.com ' });
    expect(screen.getByText('ad••••@example.com')).toBeTruthy();
    expect(screen.getByText('Check your inbox and spam folder for the latest verification email.')).toBeTruthy();
    expect(resendControl().textContent).toBe('Resend in 01:00');
    expect(resendControl()).toHaveProperty('disabled', true);
    await advance(1000);
    expect(resendControl().textContent).toBe('Resend in 00:59');
    await advance(59_000);
    expect(resendControl().textContent).toBe('Resend code');
    expect(resendControl()).toHaveProperty('disabled', false);
  });

  it('focuses the first box 350 ms after opening', async () => {
    open({ email: 'ada@example.com' });
    await advance(300);
    expect(document.activeElement).not.toBe(box(1));
    await advance(100);
    expect(document.activeElement).toBe(box(1));
  });

  it('a box the student reaches before the first focus keeps it', async () => {
    open({ email: 'ada@example.com' });
    box(3).focus();
    await advance(400);
    expect(document.activeElement).toBe(box(3));
    fireEvent.keyDown(box(3), { key: '7' });
    expect(code()).toBe('7');
    expect(box(3).value).toBe('7');
  });

  it('after a failed send opens with no wait and the amber notice', () => {
    open({ email: 'ada@example.com', emailSent: false, resendCooldownSeconds: 0 });
    expect(resendControl().textContent).toBe('Resend code');
    expect(screen.getByText(/did not confirm that your code was sent/)).toBeTruthy();
  });

  it('a refusal naming a wait sets the countdown to it and shows the refusal', async () => {
    backend.on('POST', '/auth/request-otp', { status: 429, json: { message: 'Slow down: ask again in 45 seconds.' } });
    open({ email: 'ada@example.com', resendCooldownSeconds: 0 });
    fireEvent.click(resendControl());
    await act(() => flushIo());
    expect(screen.getByRole('alert').textContent).toBe('Slow down: ask again in 45 seconds.');
    expect(resendControl().textContent).toBe('Resend in 00:45');
    await advance(45_000);
    expect(resendControl().textContent).toBe('Resend code');
  });

  it('a resend that goes out empties the boxes, marks the code sent and waits a minute again', async () => {
    backend.on('POST', '/auth/request-otp', { json: { message: 'ok', emailSent: true } });
    open({ email: 'Ada@Example.com', resendCooldownSeconds: 0 });
    fireEvent.change(box(1), { target: { value: '12' } });
    fireEvent.click(resendControl());
    await act(() => flushIo());
    expect(backend.to('POST', '/auth/request-otp').map((request) => request.body)).toEqual([{ email: 'ada@example.com' }]);
    expect(code()).toBe('');
    expect(document.activeElement).toBe(box(1));
    expect(screen.getByText(/accepted for sending/)).toBeTruthy();
    expect(resendControl().textContent).toBe('Resend in 01:00');
    expect(toast.showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', text1: 'Check your inbox' }));
  });

  it('a resend that fails without an answer says so and lets the student ask again', async () => {
    backend.on('POST', '/auth/request-otp', { networkError: '' });
    open({ email: 'ada@example.com', resendCooldownSeconds: 0 });
    fireEvent.click(resendControl());
    await act(() => flushIo());
    expect(screen.getByRole('alert').textContent).toBe('We could not send a new code. Check your data or Wi-Fi, then try again.');
    expect(resendControl().textContent).toBe('Resend code');
  });

  it('a pasted code fills the boxes, verifies, signs in and opens the entry route', async () => {
    const session = { accessToken: 'a'.repeat(64), refreshToken: 'r', user: { name: 'Ada' } };
    backend.on('POST', '/auth/verify', { json: session });
    entry.resolveEntryRoute.mockResolvedValue('Onboarding');
    open({ email: 'Ada@Example.com' });
    expect(verifyButton()).toHaveProperty('disabled', true);
    fireEvent.change(box(3), { target: { value: ' 123 456 ' } });
    expect(code()).toBe('123456');
    fireEvent.click(verifyButton());
    await act(() => flushIo());
    expect(backend.to('POST', '/auth/verify').map((request) => request.body)).toEqual([{ email: 'ada@example.com', otp: '123456' }]);
    expect(auth.completeVerification).toHaveBeenCalledWith(session);
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'success', text1: 'Email verified', text2: 'Your Mentorvale account is ready.' });
    expect(navigation.replace).toHaveBeenCalledWith('Onboarding');
  });

  it('shows a wrong code as the backend words it and keeps the digits', async () => {
    backend.on('POST', '/auth/verify', { status: 400, json: { message: 'That code is not right. 4 tries left.' } });
    open({ email: 'ada@example.com' });
    fireEvent.change(box(1), { target: { value: '654321' } });
    fireEvent.click(verifyButton());
    await act(() => flushIo());
    expect(screen.getByRole('alert').textContent).toBe('That code is not right. 4 tries left.');
    expect(code()).toBe('654321');
    expect(navigation.replace).not.toHaveBeenCalled();
  });

  it('a verified address without a session shows why and stays', async () => {
    backend.on('POST', '/auth/verify', { json: { message: 'Email verified.' } });
    auth.completeVerification.mockRejectedValue(new Error('Your email was verified, but the sign-in session was missing. Please sign in.'));
    open({ email: 'ada@example.com' });
    fireEvent.change(box(1), { target: { value: '111111' } });
    fireEvent.click(verifyButton());
    await act(() => flushIo());
    expect(screen.getByRole('alert').textContent).toBe('Your email was verified, but the sign-in session was missing. Please sign in.');
    expect(navigation.replace).not.toHaveBeenCalled();
  });

  it('while a verification runs the resend control reads "Resend in 00:00" and cannot be pressed', async () => {
    backend.on('POST', '/auth/verify', { hang: true });
    open({ email: 'ada@example.com', resendCooldownSeconds: 0 });
    fireEvent.change(box(1), { target: { value: '111111' } });
    fireEvent.click(verifyButton());
    await act(() => flushIo());
    expect(resendControl().textContent).toBe('Resend in 00:00');
    expect(resendControl()).toHaveProperty('disabled', true);
    expect(screen.getByRole('progressbar', { name: 'Verifying' })).toBeTruthy();
  });

  it.each([
    ['an incomplete code', 'ada@example.com', '123', 'Enter all six digits to continue.'],
    ['no address', '', '123456', 'We could not find the email address for this verification. Go back and try again.'],
  ])('the last box submit key with %s explains and sends nothing', (_case, email, digits, message) => {
    open({ email });
    fireEvent.change(box(1), { target: { value: digits } });
    fireEvent.keyDown(box(6), { key: 'Enter' });
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(backend.requests).toEqual([]);
  });

  it('typing the last digit keeps the focus in its box, and Enter there sends the code', async () => {
    backend.on('POST', '/auth/verify', { json: { accessToken: 'a'.repeat(64) } });
    open({ email: 'ada@example.com' });
    fireEvent.change(box(1), { target: { value: '12345' } });
    fireEvent.keyDown(box(6), { key: '6' });
    expect(code()).toBe('123456');
    expect(document.activeElement).toBe(box(6));
    fireEvent.keyDown(box(6), { key: 'Enter' });
    await act(() => flushIo());
    expect(backend.to('POST', '/auth/verify').map((request) => request.body)).toEqual([{ email: 'ada@example.com', otp: '123456' }]);
    expect(navigation.replace).toHaveBeenCalledWith('MainTabs');
  });

  it('a wrong digit is corrected by typing over it: the box selects its digit on focus, the key replaces it, focus moves on', async () => {
    backend.on('POST', '/auth/verify', { status: 400, json: { message: 'That code is not valid. Request a new code.' } }, { json: { accessToken: 'a'.repeat(64) } });
    open({ email: 'ada@example.com' });
    fireEvent.change(box(1), { target: { value: '123456' } });
    fireEvent.keyDown(box(6), { key: 'Enter' });
    await act(() => flushIo());
    expect(screen.getByRole('alert').textContent).toBe('That code is not valid. Request a new code.');
    box(3).focus();
    expect([box(3).selectionStart, box(3).selectionEnd]).toEqual([0, 1]);
    // The caret after the old digit, as a click may leave it: the typed digit still replaces it.
    box(3).setSelectionRange(1, 1);
    fireEvent.keyDown(box(3), { key: '9' });
    expect(code()).toBe('129456');
    expect(screen.getByRole('alert').textContent).toBe('');
    expect(document.activeElement).toBe(box(4));
    fireEvent.keyDown(box(4), { key: 'Enter' });
    await act(() => flushIo());
    expect(backend.to('POST', '/auth/verify').map((request) => (request.body as { otp: string }).otp)).toEqual(['123456', '129456']);
  });

  it('a verification without an answer says so in its own words', async () => {
    backend.on('POST', '/auth/verify', { networkError: 'Load failed' });
    open({ email: 'ada@example.com' });
    fireEvent.change(box(1), { target: { value: '123456' } });
    fireEvent.click(verifyButton());
    await act(() => flushIo());
    expect(screen.getByRole('alert').textContent).toBe('We could not reach Mentorvale to check the code. Check your data or Wi-Fi, then try again.');
  });

  it('backspace in an empty box moves to the box before it', () => {
    open({ email: 'ada@example.com' });
    fireEvent.change(box(1), { target: { value: '12' } });
    box(4).focus();
    fireEvent.keyDown(box(4), { key: 'Backspace' });
    expect(document.activeElement).toBe(box(3));
  });
});
