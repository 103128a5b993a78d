// Every account screen, with no network at all, under each web engine's own fetch text: the
// student reads the screen's words for a lost connection, never the engine's.
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ComponentType } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider } from '../shell/session/AuthContext';
import type { RouteName } from '../shell/navigation/routes';
import { type ScreenProps, StackNavigator } from '../shell/navigation/StackNavigator';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { PLATFORM_FETCH_FAILURES } from './authErrors';
import { ChangePasswordScreen } from './ChangePasswordScreen';
import { EditProfileScreen } from './EditProfileScreen';
import { ForgotPasswordScreen } from './ForgotPasswordScreen';
import { LoginScreen } from './LoginScreen';
import { SignUpScreen } from './SignUpScreen';
import { VerificationScreen } from './VerificationScreen';
import { WelcomeScreen } from './WelcomeScreen';

const toast = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../shell/toast', () => toast);

function openScreen(name: RouteName, Screen: ComponentType<ScreenProps>) {
  render(
    <AuthProvider>
      <StackNavigator screens={{ [name]: Screen }} initialRouteName={name} />
    </AuthProvider>,
  );
}

function openVerification() {
  const props = {
    navigation: { replace: vi.fn(), goBack: vi.fn(), canOpen: () => true },
    route: { key: 'Verification-1', name: 'Verification', params: { email: 'ada@example.com', resendCooldownSeconds: 0 } },
  } as unknown as ScreenProps<'Verification'>;
  render(
    <AuthProvider>
      <VerificationScreen {...props} />
    </AuthProvider>,
  );
}

const settle = () => act(() => flushIo());

const fill = (label: string, value: string) => {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
};
const fillPlaceholder = (placeholder: string, value: string) => {
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
};
const press = (name: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name }));
};

// Each screen's main request, and the words it answers a lost connection with.
const SCREENS: [string, () => Promise<void>, string][] = [
  [
    'Welcome, signing in',
    async () => {
      openScreen('Welcome', WelcomeScreen as ComponentType<ScreenProps>);
      await settle();
      fill('Email', 'ada@example.com');
      fill('Password', 'right-password');
      press('Sign in');
    },
    'No connectionCheck your data or Wi-Fi, then try again.',
  ],
  [
    'Welcome, signing up',
    async () => {
      openScreen('Welcome', WelcomeScreen as ComponentType<ScreenProps>);
      await settle();
      fireEvent.click(screen.getByRole('tab', { name: 'Sign Up' }));
      fill('Full name', 'Ada Obi');
      fill('Email', 'ada@example.com');
      fill('Password', 'right-password');
      press('Create account');
    },
    'No connectionCheck your data or Wi-Fi, then try again.',
  ],
  [
    'Login',
    async () => {
      openScreen('Login', LoginScreen as ComponentType<ScreenProps>);
      await settle();
      fill('Email', 'ada@example.com');
      fill('Password', 'right-password');
      press('Sign In');
    },
    'No connectionCheck your data or Wi-Fi, then try again.',
  ],
  [
    'SignUp',
    async () => {
      openScreen('SignUp', SignUpScreen as ComponentType<ScreenProps>);
      await settle();
      fill('Full name', 'Ada Obi');
      fill('Email', 'ada@example.com');
      fill('Password', 'right-password');
      press('Sign Up');
    },
    'No connectionCheck your data or Wi-Fi, then try again.',
  ],
  [
    'Verification, checking a code',
    async () => {
      openVerification();
      await settle();
      fill('Verification digit 1', '123456');
      press('Verify and continue');
    },
    'We could not reach Mentorvale to check the code. Check your data or Wi-Fi, then try again.',
  ],
  [
    'Verification, asking for a new code',
    async () => {
      openVerification();
      await settle();
      press('Resend code');
    },
    'We could not send a new code. Check your data or Wi-Fi, then try again.',
  ],
  [
    'ForgotPassword',
    async () => {
      openScreen('ForgotPassword', ForgotPasswordScreen as ComponentType<ScreenProps>);
      await settle();
      fillPlaceholder('Email', 'ada@example.com');
      press('Send OTP');
    },
    'No connection Check your data or Wi-Fi, then try again.',
  ],
  [
    'EditProfile',
    async () => {
      openScreen('EditProfile', EditProfileScreen as ComponentType<ScreenProps>);
      await settle();
      fill('Full Name', 'Ada Obi');
      press('Save Changes');
    },
    'No connection Your changes were not saved. Check your data or Wi-Fi, then try again.',
  ],
  [
    'ChangePassword',
    async () => {
      openScreen('ChangePassword', ChangePasswordScreen as ComponentType<ScreenProps>);
      await settle();
      fill('Current Password', 'old-password-1');
      fill('New Password', 'new-password-1');
      fill('Confirm New Password', 'new-password-1');
      press('Update Password');
    },
    'Error Your password was not changed: Mentorvale could not be reached. Check your data or Wi-Fi, then try again.',
  ],
];

/** The screen's text, then each toast's title and text. */
function everythingShown(): string {
  const toasts = toast.showToast.mock.calls.map(([message]) => {
    const { text1, text2 } = message as { text1: string; text2?: string };
    return `${text1} ${text2 ?? ''}`;
  });
  return [document.body.textContent, ...toasts].join('\n');
}

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.clearAllMocks();
});

describe.each(PLATFORM_FETCH_FAILURES)('no network, fetch saying "%s"', (platformText) => {
  it.each(SCREENS)('%s says so in its own words', async (_screen, attempt, ownWords) => {
    vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new TypeError(platformText))));
    await attempt();
    await settle();
    const shown = everythingShown();
    expect(shown).toContain(ownWords);
    expect(shown).not.toContain(platformText);
  });
});
