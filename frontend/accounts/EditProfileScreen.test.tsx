import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DialogButton } from '../desktop/dialogShim';
import { AuthProvider, useAuth } from '../shell/session/AuthContext';
import { USER_KEY } from '../shell/session/authService';
import { credentialStore } from '../shell/session/credentialStore';
import { googleAuth } from '../shell/session/googleAuth';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../shell/testing/scriptedFetch';
import { EditProfileScreen } from './EditProfileScreen';

const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);
const dialog = vi.hoisted(() => ({ showDialog: vi.fn() }));
vi.mock('../desktop/dialogShim', () => dialog);

let backend: ScriptedFetch;
let server: Record<string, unknown>;
const navigation = { goBack: vi.fn(), reset: vi.fn() };
const OLD_TOKEN = 'o'.repeat(64);

function UserName() {
  const { user } = useAuth();
  return <output aria-label="signed-in name">{user?.name ?? 'signed out'}</output>;
}

async function open() {
  const props = { navigation, route: { key: 'EditProfile-1', name: 'EditProfile', params: undefined } } as unknown as ScreenProps<'EditProfile'>;
  render(
    <AuthProvider>
      <UserName />
      <EditProfileScreen {...props} />
    </AuthProvider>,
  );
  await act(() => flushIo());
}

const field = (label: string) => screen.getByLabelText<HTMLInputElement>(label);
const signedInName = () => screen.getByRole('status', { name: 'signed-in name' }).textContent;
const storedProfile = async () => JSON.parse((await storage.getItem(USER_KEY)) ?? 'null') as unknown;
const lastToast = () => toast.showToast.mock.lastCall?.[0] as unknown;

async function confirmDeletion() {
  fireEvent.click(screen.getByRole('button', { name: 'Delete My Account' }));
  const [title, , buttons] = dialog.showDialog.mock.lastCall as [string, string, DialogButton[]];
  expect(title).toBe('Delete Account');
  await act(async () => {
    buttons.find((button) => button.text === 'Delete Permanently')?.onPress?.();
    await flushIo();
  });
}

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  server = { id: 7, name: 'Ada Obi', fullName: 'Ada Obi', email: 'ada@example.com', phone: '08030000000' };
  await storage.setItem(USER_KEY, JSON.stringify(server));
  await credentialStore.set('userToken', OLD_TOKEN);
  await credentialStore.set('refreshToken', 'old-refresh');
  backend = scriptedFetch().on('GET', '/users/profile', () => ({ json: server }));
  vi.stubGlobal('fetch', backend.fetch);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('EditProfileScreen', () => {
  it('saves name and phone into the stored profile and the signed-in user, keeping rotated tokens', async () => {
    const newToken = 'n'.repeat(64);
    backend.on('PUT', '/users/profile', (request) => {
      const body = request.body as { name: string; phone: string };
      server = { ...server, name: body.name, fullName: body.name, phone: body.phone };
      return { json: { ...server, session: { accessToken: newToken, refreshToken: 'new-refresh' } } };
    });
    await open();
    expect(field('Full Name').value).toBe('Ada Obi');
    expect(field('Email Address').readOnly).toBe(true);

    fireEvent.change(field('Full Name'), { target: { value: 'Chidi Eze' } });
    fireEvent.change(field('Phone Number'), { target: { value: '08091112222' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await act(() => flushIo());

    expect(backend.to('PUT', '/users/profile').map((request) => request.body)).toEqual([{ name: 'Chidi Eze', phone: '08091112222' }]);
    expect(signedInName()).toBe('Chidi Eze');
    const stored = await storedProfile();
    expect(stored).toMatchObject({ name: 'Chidi Eze', fullName: 'Chidi Eze', phone: '08091112222', email: 'ada@example.com' });
    expect(stored).not.toHaveProperty('user');
    expect(stored).not.toHaveProperty('session');
    expect(await credentialStore.get('userToken')).toBe(newToken);
    expect(await credentialStore.get('refreshToken')).toBe('new-refresh');
    expect(backend.to('GET', '/users/profile').at(-1)?.headers.Authorization).toBe(`Bearer ${newToken}`);
    expect(lastToast()).toEqual({ type: 'success', text1: 'Success', text2: 'Profile updated successfully' });
    expect(navigation.goBack).toHaveBeenCalled();
  });

  it('offline it opens with the cached profile, and saving says the connection failed and keeps the typing', async () => {
    backend.on('GET', '/users/profile', { networkError: '' }).on('PUT', '/users/profile', { networkError: '' });
    await open();
    expect([field('Full Name').value, field('Email Address').value, field('Phone Number').value]).toEqual(['Ada Obi', 'ada@example.com', '08030000000']);
    fireEvent.change(field('Full Name'), { target: { value: 'Chidi' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await act(() => flushIo());
    expect(lastToast()).toEqual({ type: 'error', text1: 'No connection', text2: 'Your changes were not saved. Check your data or Wi-Fi, then try again.' });
    expect(field('Full Name').value).toBe('Chidi');
    expect(await storedProfile()).toMatchObject({ name: 'Ada Obi' });
    expect(navigation.goBack).not.toHaveBeenCalled();
  });

  it.each<[string, ScriptedReply, string]>([
    ['a refusal in the backend words', { status: 400, json: { message: 'Your name can be at most 200 characters.', field: 'name' } }, 'Your name can be at most 200 characters.'],
    ['a refusal without words, in our own', { status: 500, text: '' }, 'Failed to update profile'],
  ])('a save refused says %s and keeps the typing', async (_case, reply, text) => {
    backend.on('PUT', '/users/profile', reply);
    await open();
    fireEvent.change(field('Full Name'), { target: { value: 'Chidi' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    await act(() => flushIo());
    expect(lastToast()).toEqual({ type: 'error', text1: 'Error', text2: text });
    expect(field('Full Name').value).toBe('Chidi');
    expect(navigation.goBack).not.toHaveBeenCalled();
  });

  it('a slow profile load fills only the fields the student has not typed in', async () => {
    // Held until the student has typed; the signed-in context asks for the profile too.
    const held: (() => void)[] = [];
    backend.on('GET', '/users/profile', () => new Promise<ScriptedReply>((resolve) => held.push(() => { resolve({ json: server }); })));
    await open();
    fireEvent.change(field('Full Name'), { target: { value: 'Chidi Eze' } });
    await act(async () => {
      held.forEach((answer) => { answer(); });
      await flushIo();
    });
    expect([field('Full Name').value, field('Email Address').value, field('Phone Number').value]).toEqual(['Chidi Eze', 'ada@example.com', '08030000000']);
  });

  it('asks before deleting and does nothing on Cancel', async () => {
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Delete My Account' }));
    const [, message, buttons] = dialog.showDialog.mock.lastCall as [string, string, DialogButton[]];
    expect(message).toMatch(/^Are you absolutely sure\? This action is permanent and all your progress/);
    expect(buttons.map((button) => button.text)).toEqual(['Cancel', 'Delete Permanently']);
    buttons[0]?.onPress?.();
    expect(backend.to('DELETE', '/users/profile')).toEqual([]);
  });

  it.each<[string, boolean]>([
    ['and signing out works', false],
    ['but clearing the local session fails', true],
  ])('when the account is deleted %s, the student is told so and lands on Welcome, signed out', async (_case, signOutFails) => {
    if (signOutFails) vi.spyOn(googleAuth, 'signOut').mockRejectedValue(new Error('keyring locked'));
    backend.on('DELETE', '/users/profile', { json: { message: 'Deleted.' } });
    await open();
    await confirmDeletion();
    expect(lastToast()).toEqual({ type: 'success', text1: 'Account Deleted', text2: 'Your account has been permanently removed.' });
    expect(navigation.reset).toHaveBeenCalledWith([{ name: 'Welcome' }]);
    expect(await storage.getItem(USER_KEY)).toBeNull();
    expect(await credentialStore.get('userToken')).toBeNull();
    if (!signOutFails) await waitFor(() => { expect(signedInName()).toBe('signed out'); });
  });

  it.each<[string, ScriptedReply, string]>([
    ['with the backend reason', { status: 500, json: { message: 'The database is busy.' } }, 'The database is busy.'],
    ['without an answer', { networkError: '' }, 'Your account was not deleted: Mentorvale could not be reached. Check your data or Wi-Fi, then try again.'],
  ])('a deletion request that fails says so %s and keeps the session', async (_case, reply, text) => {
    backend.on('DELETE', '/users/profile', reply);
    await open();
    await confirmDeletion();
    expect(lastToast()).toEqual({ type: 'error', text1: 'Delete Failed', text2: text });
    expect(navigation.reset).not.toHaveBeenCalled();
    expect(await credentialStore.get('userToken')).toBe(OLD_TOKEN);
    expect(signedInName()).toBe('Ada Obi');
    expect(screen.getByRole('button', { name: 'Delete My Account' })).toHaveProperty('disabled', false);
  });
});
