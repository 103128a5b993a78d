// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import { type AuthMessage, resolveAuthError } from './authErrors';
import {
  actionOutcome,
  coversEyes,
  isMissingSession,
  presentFailure,
  validateWelcomeForm,
  verificationAfterResend,
  verificationAfterSignUp,
  type WelcomeForm,
  welcomeSubtitle,
} from './authScreenRules';
import { validateAuthForm } from './authValidation';

const form = (overrides: Partial<WelcomeForm> = {}): WelcomeForm => ({ email: 'ada@example.com', password: 'secret-8', fullName: 'Ada', referralCode: '', ...overrides });

describe('presentFailure', () => {
  const message = (overrides: Partial<AuthMessage>): AuthMessage => ({ level: 'banner', field: null, title: 'T', message: 'M', actions: [], ...overrides });
  it.each([
    ['a sheet naming a field marks it without text', message({ level: 'vale', field: 'email' }), { email: ' ' }, 'sheet'],
    ['a notice naming a field marks it without text', message({ field: 'password' }), { password: ' ' }, 'notice'],
    ['a notice naming no field marks nothing', message({}), {}, 'notice'],
    ['a field message shows its text under its field', message({ level: 'field', field: 'password' }), { password: 'M' }, null],
    ['a field message without a field goes under the e-mail', message({ level: 'field' }), { email: 'M' }, null],
  ] as const)('%s', (_name, result, fieldErrors, shown) => {
    const view = presentFailure(result);
    expect(view.fieldErrors).toEqual(fieldErrors);
    expect(view.notice).toBe(shown === 'notice' ? result : null);
    expect(view.sheet).toBe(shown === 'sheet' ? result : null);
  });

  it('a 409 on the login screen opens the same "We\'ve met before." sheet', () => {
    const view = presentFailure(resolveAuthError(new ApiError('An account already exists for this email.', 409, null), { context: 'login' }));
    expect(view.sheet?.title).toBe("We've met before.");
    expect(view.fieldErrors).toEqual({ email: ' ' });
  });
});

describe('validateWelcomeForm against the sign-up screen', () => {
  it.each([
    ['a one-letter ending after the last dot', form({ email: 'ada@mail.c' }), 'signin', {}],
    ['an empty address', form({ email: '   ' }), 'signin', { email: 'Enter your email address' }],
    ['a blank inside the address', form({ email: 'ada @mail.com' }), 'signin', { email: "That email doesn't look right" }],
    ['no dot after the "@"', form({ email: 'ada@mail' }), 'signin', { email: "That email doesn't look right" }],
    ['an 8-character password on sign-up', form(), 'signup', {}],
    ['a 7-character password on sign-up, which the backend would refuse', form({ password: '1234567' }), 'signup', { password: 'Use at least 8 characters' }],
    ['a short password on sign-in', form({ password: '1' }), 'signin', {}],
    ['everything missing on sign-up', form({ email: '', password: '', fullName: ' ' }), 'signup', { email: 'Enter your email address', password: 'Enter your password', fullName: 'Enter your full name' }],
    ['no name on sign-in', form({ fullName: '' }), 'signin', {}],
  ] as const)('%s', (_name, given, tab, errors) => {
    expect(validateWelcomeForm(given, tab)).toEqual(errors);
  });

  it.each([1, 7, 8, 30])('a %i-character password passes the welcome sign-up exactly when it passes the sign-up screen', (length) => {
    const password = 'p'.repeat(length);
    const welcome = validateWelcomeForm(form({ password }), 'signup').password;
    const signUp = validateAuthForm({ email: 'ada@example.com', password, fullName: 'Ada' }, { context: 'signup' }).password;
    expect(welcome === undefined).toBe(signUp === undefined);
  });

  it('the sign-up screen asks more of the same form', () => {
    expect(validateAuthForm({ email: 'ada@mail.c', password: 'secret', fullName: 'Ada' }, { context: 'signup' })).toEqual({
      email: "That doesn't look like an email address",
      password: 'Use at least 8 characters',
    });
  });
});

describe('the mascot and the welcome subtitle', () => {
  it.each([
    [true, false, true],
    [true, true, false],
    [false, false, false],
  ])('focused %s, revealed %s → covers its eyes %s', (focused, revealed, covers) => {
    expect(coversEyes(focused, revealed)).toBe(covers);
  });

  it.each([
    ['signin', false, 'Vale has been waiting. Let\'s pick up where you left off.'],
    ['signup', false, 'Vale will keep track of where you need the most help.'],
    ['signup', true, "Vale isn't looking."],
  ] as const)('%s, covering %s', (tab, covering, text) => {
    expect(welcomeSubtitle(tab, covering)).toBe(text);
  });
});

describe('verificationAfterSignUp', () => {
  it.each([
    [{ emailSent: false }, false],
    [{ emailSent: true }, true],
    [{}, true],
    [null, true],
  ])('reply %j → emailSent %s', (data, emailSent) => {
    expect(verificationAfterSignUp('  Ada@Example.COM ', data)).toEqual({ email: 'ada@example.com', emailSent, resendCooldownSeconds: 60 });
  });
});

describe('verificationAfterResend', () => {
  it.each([
    ['a code went out', { status: 200, data: { emailSent: true } }, { email: 'ada@example.com', emailSent: true }],
    ['a reply that does not say', { status: 200, data: { message: 'ok' } }, { email: 'ada@example.com' }],
    ['the mail did not go out', { status: 200, data: { emailSent: false } }, { email: 'ada@example.com', emailSent: false, resendCooldownSeconds: 0 }],
    ['an answer that is not a success', { status: 202, data: null }, { email: 'ada@example.com', resendCooldownSeconds: 0 }],
    ['no answer', null, { email: 'ada@example.com', resendCooldownSeconds: 0 }],
  ])('%s', (_name, reply, params) => {
    expect(verificationAfterResend(' Ada@Example.com ', reply)).toEqual(params);
  });
});

describe('actionOutcome', () => {
  it.each([
    ['forgot', 'login', { kind: 'open', route: 'ForgotPassword' }],
    ['go-signup', 'login', { kind: 'open', route: 'SignUp' }],
    ['go-login', 'signup', { kind: 'open', route: 'Login' }],
    ['resend', 'login', { kind: 'resend' }],
    ['retry', 'signup', { kind: 'retry' }],
    ['dismiss', 'login', { kind: 'clear' }],
    ['go-login', 'welcome-signup', { kind: 'tab', tab: 'signin' }],
    ['go-signup', 'welcome-signin', { kind: 'tab', tab: 'signup' }],
    ['go-login', 'welcome-signin', { kind: 'clear' }],
    ['resend', 'welcome-signin', { kind: 'resend' }],
    ['resend', 'welcome-signup', { kind: 'clear' }],
    ['forgot', 'welcome-signin', { kind: 'open', route: 'ForgotPassword' }],
  ] as const)('%s on the %s screen', (id, screenName, outcome) => {
    expect(actionOutcome(id, screenName)).toEqual(outcome);
  });
});

describe('isMissingSession', () => {
  it.each([
    [new Error('Email sign-in did not return an access token.'), true],
    [new TypeError('Failed to fetch'), false],
    [new ApiError('Email sign-in did not return an access token.', 500, null), false],
  ])('%s → %s', (error, missing) => {
    expect(isMissingSession(error)).toBe(missing);
  });
});
