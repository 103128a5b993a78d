import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, type MockInstance, vi } from 'vitest';
import type { BrowserOpener } from '../shell/session/googleAuth';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { GoogleSignInButton } from './GoogleSignInButton';
import { DEVELOPER_WORDS } from '../shell/testing/developerWords';
import { INVALID_SIGN_IN_URL, isOnSignInOrigin, POPUP_BLOCKED } from './googleSignIn';

const google = vi.hoisted(() => ({ isAvailable: vi.fn(), signInWithDesktopBrowser: vi.fn() }));
vi.mock('../shell/session/googleAuth', async (original) => ({ ...(await original<object>()), googleAuth: google }));
const auth = vi.hoisted(() => ({ loginWithDesktopSession: vi.fn() }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));
const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

const GOOGLE_URL = 'https://accounts.google.com/o/oauth2/v2/auth?client_id=x&state=y';
const SESSION = { accessToken: 'access', refreshToken: 'refresh', user: { name: 'Tunde' } };

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

const onSuccess = vi.fn();
function setup() {
  const ref = createRef<NavigationActions>();
  render(<StackNavigator ref={ref} screens={{ Login: () => <GoogleSignInButton onSuccess={onSuccess} />, SignUp: Named }} initialRouteName="Login" />);
  return ref;
}

interface FakeWindow {
  opener: unknown;
  closed: boolean;
  location: { href: string };
  close: () => void;
}
function fakeWindow(): FakeWindow {
  const popup: FakeWindow = {
    opener: window,
    closed: false,
    location: { href: 'about:blank' },
    close: vi.fn(() => {
      popup.closed = true;
    }),
  };
  return popup;
}

/** Google's flow as the backend drives it: hand the address to the opener, then wait for `result`. */
function flow(url: string, result: Promise<unknown>) {
  google.signInWithDesktopBrowser.mockImplementation(async (opener: BrowserOpener) => {
    await opener(url);
    return result;
  });
}

const press = () => screen.getByRole('button', { name: /Continue with Google|Signing in with Google/ });
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

let popup: FakeWindow;
let openWindow: MockInstance<typeof window.open>;
beforeEach(() => {
  google.isAvailable.mockReturnValue(true);
  auth.loginWithDesktopSession.mockImplementation((session: typeof SESSION) => Promise.resolve({ ...session.user, token: session.accessToken }));
  popup = fakeWindow();
  openWindow = vi.spyOn(window, 'open').mockImplementation(() => popup as unknown as Window);
});

afterEach(() => {
  delete window.__MENTORVALE__;
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe('isOnSignInOrigin', () => {
  it.each([
    [GOOGLE_URL, true],
    ['https://accounts.google.com', true],
    ['https://ACCOUNTS.google.com/x', true],
    ['https://accounts.google.com.example.net/o/oauth2', false],
    ['https://accounts.google.comevil.net/', false],
    ['https://accounts.google.com@evil.net/', false],
    ['https://user:pw@accounts.google.com/', false],
    ['http://accounts.google.com/o/oauth2', false],
    ['https://accounts.google.com:8443/', false],
    ['javascript:alert(1)', false],
    ['not a url', false],
  ])('%s → %s', (url, allowed) => {
    expect(isOnSignInOrigin(url, 'https://accounts.google.com')).toBe(allowed);
  });
});

describe('GoogleSignInButton', () => {
  it('signs in: the blank window, cut off from the page, goes to Google, then closes; the session is adopted and greeted', async () => {
    flow(GOOGLE_URL, Promise.resolve(SESSION));
    setup();
    fireEvent.click(press());
    expect(openWindow).toHaveBeenCalledWith('about:blank', '_blank');
    expect(popup.opener).toBeNull();
    await settle();
    expect(popup.location.href).toBe(GOOGLE_URL);
    expect(popup.close).toHaveBeenCalled();
    expect(auth.loginWithDesktopSession).toHaveBeenCalledWith(SESSION);
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'success', text1: 'Signed in', text2: 'Welcome, Tunde!' });
    expect(onSuccess).toHaveBeenCalledWith(expect.objectContaining({ name: 'Tunde' }));
    expect(press()).toHaveProperty('disabled', false);
  });

  it('greets a user without a name plainly', async () => {
    flow(GOOGLE_URL, Promise.resolve({ ...SESSION, user: {} }));
    setup();
    fireEvent.click(press());
    await settle();
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'success', text1: 'Signed in', text2: 'Welcome!' });
  });

  it('starts one sign-in for two presses in one tick, and is busy meanwhile', async () => {
    let finish: (value: unknown) => void = () => undefined;
    flow(GOOGLE_URL, new Promise((resolve) => (finish = resolve)));
    setup();
    const button = press();
    // Both within one act, so no render disables the button between them.
    act(() => {
      button.click();
      button.click();
    });
    expect(google.signInWithDesktopBrowser).toHaveBeenCalledTimes(1);
    expect(openWindow).toHaveBeenCalledTimes(1);
    await settle();
    expect(button.getAttribute('aria-busy')).toBe('true');
    expect(button.style.opacity).toBe('0.7');
    expect(screen.getByRole('progressbar', { name: 'Signing in with Google' })).toBeTruthy();
    finish(SESSION);
    await settle();
    expect(button.getAttribute('aria-busy')).toBe('false');
  });

  it.each([
    ['a look-alike host', 'https://accounts.google.com.example.net/o/oauth2?x=1'],
    ['plain http', 'http://accounts.google.com/o/oauth2'],
  ])('never opens %s, closes the blank window and says why', async (_name, url) => {
    flow(url, Promise.resolve(SESSION));
    setup();
    fireEvent.click(press());
    await settle();
    expect(popup.location.href).toBe('about:blank');
    expect(popup.close).toHaveBeenCalled();
    expect(auth.loginWithDesktopSession).not.toHaveBeenCalled();
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Google Sign-In failed', text2: INVALID_SIGN_IN_URL });
  });

  it('ends at once with the pop-up advice when the blank window was blocked', async () => {
    openWindow.mockReturnValue(null);
    setup();
    fireEvent.click(press());
    await settle();
    expect(google.signInWithDesktopBrowser).not.toHaveBeenCalled();
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Google Sign-In failed', text2: POPUP_BLOCKED });
    expect(press()).toHaveProperty('disabled', false);
  });

  it('in the desktop window hands the checked address to the host and opens no window', async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__MENTORVALE__ = { invoke };
    flow(GOOGLE_URL, Promise.resolve(SESSION));
    setup();
    fireEvent.click(press());
    await settle();
    expect(openWindow).not.toHaveBeenCalled();
    expect(invoke).toHaveBeenCalledWith('open_external_url', { url: GOOGLE_URL });
    expect(onSuccess).toHaveBeenCalled();
  });

  it.each([
    ['its message', new Error('Google sign-in was cancelled or could not be verified.'), 'Google sign-in was cancelled or could not be verified.'],
    ['the fallback without one', new Error(''), 'Could not complete sign-in. Please try again.'],
    ['its own words for a lost connection', new TypeError('Load failed'), 'Mentorvale could not be reached. Check your data or Wi-Fi, then try again.'],
  ])('a failed sign-in shows %s and closes the blank window', async (_name, error, text) => {
    flow(GOOGLE_URL, Promise.reject(error));
    setup();
    fireEvent.click(press());
    await settle();
    expect(popup.close).toHaveBeenCalled();
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Google Sign-In failed', text2: text });
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('abandons a sign-in whose screen was left: no session is adopted and nothing is called', async () => {
    let finish: (value: unknown) => void = () => undefined;
    flow(GOOGLE_URL, new Promise((resolve) => (finish = resolve)));
    const ref = setup();
    fireEvent.click(press());
    await settle();
    act(() => {
      ref.current?.push('SignUp');
    });
    act(() => {
      ref.current?.goBack();
    });
    const [, options] = google.signInWithDesktopBrowser.mock.calls[0] as [unknown, { signal: AbortSignal }];
    expect(options.signal.aborted).toBe(true);
    finish(SESSION);
    await settle();
    expect(popup.close).toHaveBeenCalled();
    expect(auth.loginWithDesktopSession).not.toHaveBeenCalled();
    expect(toast.showToast).not.toHaveBeenCalled();
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('opens no browser when the start reply comes after the screen was left', async () => {
    const invoke = vi.fn(() => Promise.resolve(null));
    window.__MENTORVALE__ = { invoke };
    let started: () => void = () => undefined;
    google.signInWithDesktopBrowser.mockImplementation(async (opener: BrowserOpener) => {
      await new Promise<void>((resolve) => (started = resolve));
      await opener(GOOGLE_URL);
      return SESSION;
    });
    const ref = setup();
    fireEvent.click(press());
    await settle();
    act(() => {
      ref.current?.push('SignUp');
    });
    started();
    await settle();
    expect(invoke).not.toHaveBeenCalled();
    expect(auth.loginWithDesktopSession).not.toHaveBeenCalled();
    expect(toast.showToast).not.toHaveBeenCalled();
  });

  it('without a client identifier says so for five seconds and starts nothing', () => {
    google.isAvailable.mockReturnValue(false);
    setup();
    fireEvent.click(press());
    expect(openWindow).not.toHaveBeenCalled();
    expect(google.signInWithDesktopBrowser).not.toHaveBeenCalled();
    expect(toast.showToast).toHaveBeenCalledWith({ type: 'info', text1: 'Google sign-in is not ready', text2: 'Google sign-in is not set up in this copy of Mentorvale. Sign in with your e-mail and password instead.', durationMs: 5000 });
  });

  it.each([
    ['an address off Google', INVALID_SIGN_IN_URL],
    ['a blocked pop-up', POPUP_BLOCKED],
  ])('explains %s in a student\'s words', (_name, text) => {
    expect(text).not.toMatch(DEVELOPER_WORDS);
  });
});
