// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import {
  classifyAuthError,
  ESCALATION_THRESHOLD,
  failureText,
  isConnectionFailure,
  PLATFORM_FETCH_FAILURES,
  resolveAuthError,
} from './authErrors';

const api = (status: number, data: unknown = null, message = `Request failed with status ${String(status)}`) =>
  new ApiError(message, status, data);

describe('classifyAuthError', () => {
  it.each([
    ['a fetch that never answered', new TypeError('Failed to fetch'), 'network'],
    ['status 0', api(0), 'network'],
    ['409 on its own', api(409), 'emailTaken'],
    ['"already registered" in the body', api(400, { message: 'Email already registered' }), 'emailTaken'],
    ['"not verified" in the body', api(403, { error: 'Email not verified' }), 'unverified'],
    ['the stand-in\'s EMAIL_NOT_VERIFIED code whatever the wording', api(403, { message: 'Confirm your address first.', code: 'EMAIL_NOT_VERIFIED' }), 'unverified'],
    ['"Account locked" with 401', api(401, { message: 'Account locked' }), 'locked'],
    ['"too many" in the error message itself', api(400, null, 'Too many attempts'), 'locked'],
    ['429 on its own', api(429), 'locked'],
    [
      "the stand-in's TOO_MANY_SIGN_UPS, a 429 that locks nothing",
      api(429, { message: 'Many new accounts have been made from this network in the last hour.', code: 'TOO_MANY_SIGN_UPS' }),
      'unknown',
    ],
    ['"invalid email or password" with 404', api(404, { message: 'Invalid email or password' }), 'badCredentials'],
    ['404 "user not found"', api(404, { message: 'User not found' }), 'noAccount'],
    ['404 on its own', api(404), 'noAccount'],
    ['401 without a telling message', api(401, { message: 'Unauthorized' }), 'badCredentials'],
    ['500', api(500), 'server'],
    ['503', api(503, { message: 'Service unavailable' }), 'server'],
    ['400 with anything else', api(400, { message: 'Bad input' }), 'unknown'],
  ])('%s → %s', (_name, error, kind) => {
    expect(classifyAuthError(error)).toBe(kind);
  });
});

describe.each(PLATFORM_FETCH_FAILURES)('the engine text "%s"', (platformText) => {
  const words = { offline: 'Our own words.', fallback: 'Fallback.' };

  it.each([
    ['as fetch rejects with it', new TypeError(platformText)],
    ['carried on by a plain error', new Error(platformText)],
  ])('%s is a connection failure, shown as one and never in its own words', (_how, error) => {
    expect(isConnectionFailure(error)).toBe(true);
    for (const attempt of [1, ESCALATION_THRESHOLD]) {
      const shown = resolveAuthError(error, { attempt, context: 'signup' });
      expect(shown.title).toBe(attempt === 1 ? 'No connection' : 'Your connection is the problem.');
      expect(`${shown.title} ${shown.message}`).not.toContain(platformText);
    }
    expect(failureText(error, words)).toBe('Our own words.');
  });

  it('in the body of an answer is the backend speaking, not a lost connection', () => {
    expect(isConnectionFailure(api(502, { message: platformText }, platformText))).toBe(false);
  });
});

describe('isConnectionFailure and failureText', () => {
  const words = { offline: 'Our own words.', fallback: 'Fallback.' };
  it.each([
    ['a time-out', new DOMException('The request took longer than 10 ms.', 'TimeoutError'), true, 'Our own words.'],
    ['an abort', new DOMException('The operation was aborted.', 'AbortError'), true, 'Our own words.'],
    ['a refusal in the backend words', api(400, { message: 'That code is not valid.' }), false, 'That code is not valid.'],
    ['our own error without a status', new Error('Your email was verified, but the sign-in session was missing. Please sign in.'), false, 'Your email was verified, but the sign-in session was missing. Please sign in.'],
    ['nothing usable', new Error(''), false, 'Fallback.'],
  ])('%s', (_name, error, offline, text) => {
    expect(isConnectionFailure(error)).toBe(offline);
    expect(failureText(error, words)).toBe(text);
  });
});

describe('resolveAuthError', () => {
  it.each([
    [1, 'banner', 'No connection'],
    [ESCALATION_THRESHOLD - 1, 'banner', 'No connection'],
    [ESCALATION_THRESHOLD, 'vale', 'Your connection is the problem.'],
  ])('network failure on attempt %i → %s %j', (attempt, level, title) => {
    expect(resolveAuthError(new TypeError('Failed to fetch'), { attempt })).toMatchObject({ level, title });
  });

  it('escalates wrong passwords to the sheet, counting the attempts', () => {
    const error = api(401);
    expect(resolveAuthError(error, { attempt: 2 })).toMatchObject({
      level: 'banner',
      tone: 'error',
      field: 'password',
      title: "That password doesn't match",
      actions: [{ id: 'forgot', label: 'Forgot password', kind: 'secondary' }],
    });
    expect(resolveAuthError(error, { attempt: 4 })).toMatchObject({
      level: 'vale',
      mood: 'encouraging',
      field: 'password',
      message: "That password hasn't worked 4 times. Resetting it takes about a minute and you keep everything.",
      actions: [
        { id: 'forgot', kind: 'primary' },
        { id: 'dismiss', kind: 'secondary' },
      ],
    });
  });

  it('keeps the other kinds in one form whatever the attempt', () => {
    expect(resolveAuthError(api(500), { attempt: 9 })).toMatchObject({ level: 'banner', tone: 'warning', title: 'Mentorvale is having a moment' });
    expect(resolveAuthError(api(401, { message: 'Account locked' }), { attempt: 1 })).toMatchObject({ level: 'vale', title: 'Too many tries.' });
  });

  it('names the address when there is one', () => {
    expect(resolveAuthError(api(409), { email: ' ada@mail.com ' })).toMatchObject({
      level: 'vale',
      field: 'email',
      mood: 'happy',
      title: "We've met before.",
      message: 'ada@mail.com already has a Mentorvale account. Your progress is still on it — nothing is lost.',
      actions: [{ id: 'go-login' }, { id: 'forgot' }, { id: 'dismiss', label: 'Use another email' }],
    });
    expect(resolveAuthError(api(409)).message).toMatch(/^That email already has/);
    expect(resolveAuthError(api(404, { message: 'user not found' }), { email: 'ada@mail.com' })).toMatchObject({
      field: 'email',
      title: "I can't find that one.",
      message: 'No Mentorvale account uses ada@mail.com. You may have signed up with a different address.',
    });
    expect(resolveAuthError(api(404)).message).toBe('No Mentorvale account uses that email.');
  });

  it.each([
    ['login', api(400, { message: 'Bad input' }), "Couldn't sign you in", 'Bad input'],
    ['signup', api(422, null, ''), "Couldn't create your account", 'Something went wrong. Please try again.'],
  ] as const)('unknown failure in %s', (context, error, title, message) => {
    expect(resolveAuthError(error, { context })).toMatchObject({ level: 'banner', tone: 'error', title, message });
  });
});
