import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '../shell/session/apiClient';
import { USER_KEY } from '../shell/session/authService';
import { credentialStore } from '../shell/session/credentialStore';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { ChangePasswordScreen } from './ChangePasswordScreen';

const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

let backend: ScriptedFetch;
const navigation = { goBack: vi.fn() };
const endSession = vi.fn();
const OLD_TOKEN = 'o'.repeat(64);

function open() {
  const props = { navigation, route: { key: 'ChangePassword-1', name: 'ChangePassword', params: undefined } } as unknown as ScreenProps<'ChangePassword'>;
  render(<ChangePasswordScreen {...props} />);
}

async function fill(current: string, next: string, confirmation: string) {
  fireEvent.change(screen.getByLabelText('Current Password'), { target: { value: current } });
  fireEvent.change(screen.getByLabelText('New Password'), { target: { value: next } });
  fireEvent.change(screen.getByLabelText('Confirm New Password'), { target: { value: confirmation } });
  fireEvent.click(screen.getByRole('button', { name: 'Update Password' }));
  await act(() => flushIo());
}

const lastToast = () => toast.showToast.mock.lastCall?.[0] as unknown;

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  await storage.setItem(USER_KEY, JSON.stringify({ name: 'Ada', email: 'ada@example.com' }));
  await credentialStore.set('userToken', OLD_TOKEN);
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  apiClient.setLogoutCallback(endSession);
});

afterEach(() => {
  apiClient.setLogoutCallback(null);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('ChangePasswordScreen', () => {
  it.each([
    ['an empty field', ['', 'new-pass-1', 'new-pass-1'], 'Please fill all fields'],
    ['a confirmation one character off', ['old-pass-1', 'new-pass-1', 'new-pass-2'], 'New passwords do not match'],
  ])('refuses %s before any request', async (_case, [current, next, confirmation], text) => {
    open();
    await fill(current ?? '', next ?? '', confirmation ?? '');
    expect(lastToast()).toEqual({ type: 'error', text1: 'Error', text2: text });
    expect(backend.requests).toEqual([]);
  });

  it('changes the password, keeps the new tokens and goes back', async () => {
    const newToken = 'n'.repeat(64);
    backend.on('POST', '/auth/change-password', { json: { accessToken: newToken, token: newToken, refreshToken: 'new-refresh', message: 'Password updated.' } });
    open();
    await fill('old-pass-1', 'new-pass-1', 'new-pass-1');
    expect(backend.to('POST', '/auth/change-password').map((request) => request.body)).toEqual([{ currentPassword: 'old-pass-1', newPassword: 'new-pass-1' }]);
    expect(await credentialStore.get('userToken')).toBe(newToken);
    expect(await credentialStore.get('refreshToken')).toBe('new-refresh');
    expect(lastToast()).toEqual({ type: 'success', text1: 'Success', text2: 'Password updated successfully' });
    expect(navigation.goBack).toHaveBeenCalled();
  });

  it('shows a wrong current password in the backend words and stays signed in', async () => {
    backend.on('POST', '/auth/change-password', { status: 400, json: { message: 'Your current password is incorrect.', code: 'WRONG_PASSWORD' } });
    open();
    await fill('not-it', 'new-pass-1', 'new-pass-1');
    expect(lastToast()).toEqual({ type: 'error', text1: 'Error', text2: 'Your current password is incorrect.' });
    expect(endSession).not.toHaveBeenCalled();
    expect(await credentialStore.get('userToken')).toBe(OLD_TOKEN);
    expect(await storage.getItem(USER_KEY)).not.toBeNull();
    expect(screen.getByLabelText<HTMLInputElement>('Current Password').value).toBe('not-it');
    expect(navigation.goBack).not.toHaveBeenCalled();
  });

  it('without an answer says the connection failed, in its own words', async () => {
    backend.on('POST', '/auth/change-password', { networkError: 'Failed to fetch' });
    open();
    await fill('old-pass-1', 'new-pass-1', 'new-pass-1');
    expect(lastToast()).toEqual({ type: 'error', text1: 'Error', text2: 'Your password was not changed: Mentorvale could not be reached. Check your data or Wi-Fi, then try again.' });
  });

  it('each eye shows its own field, with the open eye while hidden', () => {
    open();
    const current = screen.getByLabelText<HTMLInputElement>('Current Password');
    expect(current.type).toBe('password');
    fireEvent.click(screen.getByRole('button', { name: 'Show current password' }));
    expect(current.type).toBe('text');
    expect(screen.getByLabelText<HTMLInputElement>('New Password').type).toBe('password');
    expect(screen.getByRole('button', { name: 'Hide current password' })).toBeTruthy();
  });
});
