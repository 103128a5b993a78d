import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DialogButton } from '../../desktop/dialogShim';
import { CAMEO_OFF_KEY, createCameoSetting } from '../../onboarding/cameoSetting';
import { aiConsentKey } from '../../shell/ai/aiConsent';
import { aiConsentText } from '../../shell/ai/aiConsentText';
import type { RouteName } from '../../shell/navigation/routes';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { PRIVACY_POLICY_URL, TERMS_OF_USE_URL } from '../../shell/root/legal';
import { authService, USER_KEY } from '../../shell/session/authService';
import { ownedKey } from '../../shell/storage/owned';
import { storage } from '../../shell/storage/storage';
import { flushIo } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { ThemeProvider } from '../../shell/theme/ThemeContext';
import { ProfileScreen } from './ProfileScreen';

interface FakeAuth {
  user: Record<string, unknown> | null;
  isGuest: boolean;
  isOffline: boolean;
  logout: () => Promise<void>;
  exitGuestMode: () => Promise<void>;
}
const auth = vi.hoisted((): FakeAuth => ({ user: null, isGuest: false, isOffline: false, logout: vi.fn(), exitGuestMode: vi.fn() }));
vi.mock('../../shell/session/AuthContext', () => ({ useAuth: () => auth }));
const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../../shell/toast', () => toast);
const dialog = vi.hoisted(() => ({ showDialog: vi.fn() }));
vi.mock('../../desktop/dialogShim', () => dialog);
const links = vi.hoisted(() => ({ openLink: vi.fn(() => Promise.resolve(true)) }));
vi.mock('../../shell/outsideLinks', () => links);
const push = vi.hoisted(() => ({ setPushMarketingOptIn: vi.fn<(on: boolean) => Promise<boolean>>() }));
vi.mock('../notifications/pushPreference', async (original) => ({ ...(await original<object>()), ...push }));

// The consent and the cameo setting keep what they read for the run; each test gets fresh ones.
type Consent = ReturnType<typeof import('../../shell/ai/aiConsent').createAiConsent>;
type Cameo = ReturnType<typeof createCameoSetting>;
const fresh = vi.hoisted(() => ({ consent: null as Consent | null, cameo: null as Cameo | null }));
function current<T>(value: T | null): T {
  if (value === null) throw new Error('not set up');
  return value;
}
vi.mock('../../shell/ai/aiConsent', async (original) => ({
  ...(await original<object>()),
  getAiConsent: () => current(fresh.consent).getAiConsent(),
  setAiConsent: (on: boolean) => current(fresh.consent).setAiConsent(on),
  ensureAiConsent: () => current(fresh.consent).ensureAiConsent(),
}));
vi.mock('../../onboarding/cameoSetting', async (original) => ({
  ...(await original<object>()),
  isCameoEnabled: () => current(fresh.cameo).isCameoEnabled(),
  loadCameoSetting: () => current(fresh.cameo).loadCameoSetting(),
  setCameoEnabled: (on: boolean) => { current(fresh.cameo).setCameoEnabled(on); },
  onCameoSetting: (listener: (on: boolean) => void) => current(fresh.cameo).onCameoSetting(listener),
}));

const ALL_ROUTES: RouteName[] = ['Performance', 'AdmissionGoal', 'ValeCharacter', 'OfflineDownloads', 'StudyGroups', 'ReferralProgram', 'EditProfile', 'ChangePassword', 'HelpSupport', 'SignUp', 'Login', 'Welcome'];
let open: Set<RouteName>;
let backend: ScriptedFetch;
const navigation = { navigate: vi.fn(), reset: vi.fn(), canOpen: (route: RouteName) => open.has(route) };

function renderTab() {
  const view = render(
    <ThemeProvider>
      <ProfileScreen navigation={navigation as unknown as Navigation} onOpenTab={vi.fn()} />
    </ThemeProvider>,
  );
  return {
    ...view,
    refresh: () => {
      view.rerender(
        <ThemeProvider>
          <ProfileScreen navigation={navigation as unknown as Navigation} onOpenTab={vi.fn()} />
        </ThemeProvider>,
      );
    },
  };
}

async function openTab() {
  const view = renderTab();
  await act(() => flushIo());
  return view;
}

const toggle = (name: string) => screen.getByRole('switch', { name });
const isOn = (name: string) => toggle(name).getAttribute('aria-checked') === 'true';
const titles = () => screen.getAllByRole('heading', { level: 2 }).map((heading) => heading.textContent);

/** Answers the last question with the button of that text; every question is one OK/Cancel choice. */
async function answer(text: string) {
  const [, , buttons] = dialog.showDialog.mock.lastCall as [string, string, DialogButton[]];
  await act(async () => {
    buttons.find((button) => button.text === text)?.onPress?.();
    await flushIo();
  });
}
const asked = () => dialog.showDialog.mock.lastCall?.slice(0, 2);

function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  let reject: (error: unknown) => void = () => undefined;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

beforeEach(async () => {
  await resetLocalState();
  const { createAiConsent } = await vi.importActual<typeof import('../../shell/ai/aiConsent')>('../../shell/ai/aiConsent');
  fresh.consent = createAiConsent({ dialog: dialog.showDialog, openPrivacyPolicy: () => Promise.resolve(), account: () => Promise.resolve('ada@example.com'), answerer: () => Promise.resolve({ kind: 'server' }) });
  fresh.cameo = createCameoSetting(undefined, () => Promise.resolve('ada@example.com'));
  Object.assign(auth, { user: { name: 'Ada Obi', email: 'ada@example.com' }, isGuest: false, isOffline: false, logout: vi.fn(() => authService.logout()), exitGuestMode: vi.fn(() => Promise.resolve()) });
  open = new Set(ALL_ROUTES);
  push.setPushMarketingOptIn.mockImplementation((on) => Promise.resolve(on));
  links.openLink.mockResolvedValue(true);
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('identity', () => {
  it.each<[string, Record<string, unknown> | null, string, string, string | null]>([
    ['a one-word name', { name: 'ada', email: 'ada@example.com' }, 'A', 'ada', 'ada@example.com'],
    ['a three-word name', { name: 'chidinma ada obi' }, 'CA', 'chidinma ada obi', null],
    ['no name', {}, 'S', 'Student', null],
    ['a nested user record', { user: { name: 'Bola Ade', email: 'bola@example.com' } }, 'BA', 'Bola Ade', 'bola@example.com'],
  ])('%s', async (_case, user, initials, name, email) => {
    auth.user = user;
    await openTab();
    const header = screen.getByRole('banner');
    expect(within(header).getByText(initials)).toBeTruthy();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(name);
    if (email !== null) expect(within(header).getByText(email)).toBeTruthy();
    else expect(header.textContent).not.toContain('@');
  });

  it('names the student from the stored session while the context has no user', async () => {
    auth.user = null;
    await storage.setItem(USER_KEY, JSON.stringify({ name: 'Kemi Lawal', email: 'kemi@example.com' }));
    await openTab();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Kemi Lawal');
    expect(screen.getByText('kemi@example.com')).toBeTruthy();
  });

  it('shows the offline chip only while offline, and the pencil opens the profile editor', async () => {
    const view = await openTab();
    expect(screen.queryByText('Offline — showing your saved details')).toBeNull();
    auth.isOffline = true;
    view.refresh();
    expect(screen.getByRole('status').textContent).toBe('Offline — showing your saved details');
    fireEvent.click(screen.getByRole('button', { name: 'Edit profile' }));
    expect(navigation.navigate).toHaveBeenCalledWith('EditProfile');
  });
});

describe('rows', () => {
  it('leaves out rows, and the pencil, whose screens are not there; no reminder or store row on this build', async () => {
    open = new Set(['Performance', 'OfflineDownloads', 'ChangePassword', 'HelpSupport']);
    await openTab();
    expect(titles()).toEqual(['STUDY', 'ACCOUNT', 'PREFERENCES', 'SUPPORT']);
    for (const missing of ['My admission goal', 'How Vale talks to you', 'Study groups', 'Earn with Mentorvale', 'Edit profile', 'Study reminders', 'Rate Mentorvale']) {
      expect(screen.queryByText(missing)).toBeNull();
    }
    expect(screen.queryByRole('button', { name: 'Edit profile' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /^My performance/ }));
    expect(navigation.navigate).toHaveBeenLastCalledWith('Performance');
    expect(screen.getByText('Mentorvale UTME · version 1.1.0')).toBeTruthy();
  });

  it.each([
    ['Privacy Policy', PRIVACY_POLICY_URL, { type: 'error', text1: 'Could not open Privacy Policy' }],
    ['Terms of Use', TERMS_OF_USE_URL, { type: 'error', text1: 'Could not open Terms of Use' }],
  ])('%s opens its address and says so when it cannot', async (title, url, failure) => {
    await openTab();
    fireEvent.click(screen.getByRole('button', { name: title }));
    await act(() => flushIo());
    expect(links.openLink).toHaveBeenLastCalledWith(url, 'web');
    expect(toast.showToast).not.toHaveBeenCalled();
    links.openLink.mockResolvedValue(false);
    fireEvent.click(screen.getByRole('button', { name: title }));
    await act(() => flushIo());
    expect(toast.showToast).toHaveBeenCalledWith(failure);
  });

  it('signs out after one question and leaves for Welcome', async () => {
    await openTab();
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    expect(asked()).toEqual(['Sign out', 'You will need your password to sign back in.']);
    await answer('Cancel');
    expect(auth.logout).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Sign out' }));
    await answer('Sign out');
    expect(auth.logout).toHaveBeenCalledTimes(1);
    expect(navigation.reset).toHaveBeenCalledWith([{ name: 'Welcome' }]);
  });
});

describe('deleting the account', () => {
  const deleteRow = () => screen.getByRole('button', { name: /^Delete my account/ });

  it('asks first, and Cancel sends nothing', async () => {
    await openTab();
    fireEvent.click(deleteRow());
    expect(asked()).toEqual([
      'Delete your account?',
      'Your Mentorvale account and personal study data will be deleted. Some payment records may be retained in anonymised form for accounting.',
    ]);
    await answer('Cancel');
    expect(backend.to('DELETE', '/users/profile')).toEqual([]);
    expect(auth.logout).not.toHaveBeenCalled();
  });

  it.each<[string, boolean]>([
    ['signing out works', false],
    ['the local clean-up fails', true],
  ])('once deleted and %s, says so and leaves for Welcome', async (_case, cleanUpFails) => {
    if (cleanUpFails) auth.logout = vi.fn(() => Promise.reject(new Error('keyring locked')));
    await storage.setItem(USER_KEY, JSON.stringify(auth.user));
    backend.on('DELETE', '/users/profile', { json: { message: 'Deleted.' } });
    await openTab();
    fireEvent.click(deleteRow());
    await answer('Delete account');
    expect(auth.logout).toHaveBeenCalled();
    expect(await storage.getItem(USER_KEY)).toBeNull();
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'success', text1: 'Account deleted' });
    expect(navigation.reset).toHaveBeenCalledWith([{ name: 'Welcome' }]);
  });

  it('shows the row spinner while deleting; a failure keeps the student signed in with the reason', async () => {
    const reply = deferred<ScriptedReply>();
    backend.on('DELETE', '/users/profile', () => reply.promise);
    await openTab();
    fireEvent.click(deleteRow());
    await answer('Delete account');
    expect(screen.getByRole('progressbar', { name: 'Deleting your account' })).toBeTruthy();
    await act(async () => {
      reply.resolve({ status: 500, json: { message: 'The database is busy.' } });
      await flushIo();
    });
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Could not delete account', text2: 'The database is busy.' });
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(auth.logout).not.toHaveBeenCalled();
    expect(navigation.reset).not.toHaveBeenCalled();
  });
});

describe('news and offers', () => {
  const NEWS = 'News and offers notifications';

  it('is on without pushOptOut, and follows pushOptOut when it changes', async () => {
    const view = await openTab();
    expect(isOn(NEWS)).toBe(true);
    auth.user = { ...auth.user, pushOptOut: true };
    view.refresh();
    expect(isOn(NEWS)).toBe(false);
  });

  it('shows a toggle at once and says so when it is saved', async () => {
    const save = deferred<boolean>();
    push.setPushMarketingOptIn.mockReturnValue(save.promise);
    await openTab();
    fireEvent.click(toggle(NEWS));
    expect(isOn(NEWS)).toBe(false);
    expect(push.setPushMarketingOptIn).toHaveBeenCalledWith(false);
    await act(async () => {
      save.resolve(false);
      await flushIo();
    });
    expect(isOn(NEWS)).toBe(false);
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'success', text1: 'News and offers off' });
  });

  it('goes back when the save fails', async () => {
    auth.user = { ...auth.user, pushOptOut: true };
    push.setPushMarketingOptIn.mockRejectedValue(new Error('offline'));
    await openTab();
    fireEvent.click(toggle(NEWS));
    await act(() => flushIo());
    expect(isOn(NEWS)).toBe(false);
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Could not save that', text2: 'Check your connection and try again.' });
  });

  it('a profile refresh that began before a save does not flip it back, during the save or after it', async () => {
    const first = deferred<boolean>();
    push.setPushMarketingOptIn.mockReturnValueOnce(first.promise);
    auth.user = { ...auth.user, pushOptOut: false };
    const view = await openTab();
    const refreshAnswers = (pushOptOut: boolean) => {
      auth.user = { ...auth.user, pushOptOut };
      view.refresh();
    };

    fireEvent.click(toggle(NEWS));
    refreshAnswers(false);
    expect(isOn(NEWS)).toBe(false);
    await act(async () => {
      first.resolve(false);
      await flushIo();
    });
    refreshAnswers(false);
    expect(isOn(NEWS)).toBe(false);

    // Switched back on; a refresh begun before that save, which has seen only the first, answers late.
    fireEvent.click(toggle(NEWS));
    await act(() => flushIo());
    expect(isOn(NEWS)).toBe(true);
    refreshAnswers(true);
    expect(isOn(NEWS)).toBe(true);
    // A refresh that has seen the save agrees; from then on the record is followed again.
    refreshAnswers(false);
    refreshAnswers(true);
    expect(isOn(NEWS)).toBe(false);
  });
});

describe('Vale AI data sharing', () => {
  const AI_CONSENT_KEY_OF_ADA = aiConsentKey('ada@example.com');
  const AI = 'Vale AI data sharing';

  it('starts at the stored consent', async () => {
    await storage.setItem(AI_CONSENT_KEY_OF_ADA, 'granted');
    await openTab();
    expect(isOn(AI)).toBe(true);
  });

  it('turns on without a question when consent was given meanwhile (in the chat, say)', async () => {
    await openTab();
    expect(isOn(AI)).toBe(false);
    await act(() => current(fresh.consent).setAiConsent(true));
    fireEvent.click(toggle(AI));
    await act(() => flushIo());
    expect(isOn(AI)).toBe(true);
    expect(dialog.showDialog).not.toHaveBeenCalled();
  });

  it.each<[string, boolean]>([
    ['Not now', false],
    ['Allow', true],
  ])('without consent, asks, and %s leaves it %s', async (choice, on) => {
    await openTab();
    expect(isOn(AI)).toBe(false);
    fireEvent.click(toggle(AI));
    await act(() => flushIo());
    expect(asked()?.[0]).toBe(aiConsentText({ kind: 'server' }).title);
    await answer(choice);
    expect(isOn(AI)).toBe(on);
    expect(await storage.getItem(AI_CONSENT_KEY_OF_ADA)).toBe(on ? 'granted' : null);
  });

  it('turning it off forgets the consent and says Vale will ask again', async () => {
    await storage.setItem(AI_CONSENT_KEY_OF_ADA, 'granted');
    await openTab();
    fireEvent.click(toggle(AI));
    await act(() => flushIo());
    expect(isOn(AI)).toBe(false);
    expect(await storage.getItem(AI_CONSENT_KEY_OF_ADA)).toBeNull();
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'info', text1: 'Vale AI data sharing is off', text2: 'Vale will ask again before sending anything.' });
  });
});

describe('Vale drops by', () => {
  const CAMEO = 'Vale drops by now and then';

  it('starts at the stored choice and saves a toggle', async () => {
    await storage.setItem(CAMEO_OFF_KEY, '1');
    await openTab();
    expect(isOn(CAMEO)).toBe(false);
    fireEvent.click(toggle(CAMEO));
    await act(() => flushIo());
    expect(isOn(CAMEO)).toBe(true);
    expect(current(fresh.cameo).isCameoEnabled()).toBe(true);
    expect(await storage.multiGet([CAMEO_OFF_KEY, ownedKey(CAMEO_OFF_KEY, 'ada@example.com')])).toEqual([
      [CAMEO_OFF_KEY, null],
      [ownedKey(CAMEO_OFF_KEY, 'ada@example.com'), null],
    ]);
  });
});

describe('dark mode', () => {
  it('shows the theme and toggles it', async () => {
    await openTab();
    expect(isOn('Dark mode')).toBe(false);
    fireEvent.click(toggle('Dark mode'));
    expect(isOn('Dark mode')).toBe(true);
  });
});

describe('guest form', () => {
  beforeEach(() => {
    auth.isGuest = true;
    auth.user = null;
  });

  it('invites to sign up or in, and lists dark mode and support only', async () => {
    await openTab();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Guest mode');
    expect(screen.getByText('GUEST')).toBeTruthy();
    expect(titles()).toEqual(['Get the full Mentorvale experience', 'PREFERENCES', 'SUPPORT']);
    expect(screen.getAllByRole('switch').map((element) => element.getAttribute('aria-label'))).toEqual(['Dark mode']);
    for (const missing of ['My performance', 'Delete my account', 'Sign out', 'Rate Mentorvale']) expect(screen.queryByText(missing)).toBeNull();
    expect(screen.getByText('Help & support')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Create an account' }));
    fireEvent.click(screen.getByRole('button', { name: 'I already have an account · Sign in' }));
    expect(navigation.navigate.mock.calls).toEqual([['SignUp'], ['Login']]);
  });

  it('leaves guest mode after one question', async () => {
    await openTab();
    fireEvent.click(screen.getByRole('button', { name: 'Exit guest mode' }));
    expect(asked()).toEqual(['Leave guest mode?', 'You can continue browsing later, or sign in to unlock all Mentorvale features.']);
    await answer('Stay as guest');
    expect(auth.exitGuestMode).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Exit guest mode' }));
    await answer('Exit guest mode');
    expect(auth.exitGuestMode).toHaveBeenCalledTimes(1);
    expect(navigation.reset).toHaveBeenCalledWith([{ name: 'Welcome' }]);
  });
});
