// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { validateAuthForm } from './authValidation';

describe('validateAuthForm', () => {
  it.each([
    ['', 'Enter your email'],
    ['   ', 'Enter your email'],
    ['ada', "That doesn't look like an email address"],
    ['ada@mail', "That doesn't look like an email address"],
    ['ada@mail.c', "That doesn't look like an email address"],
    ['ada lovelace@mail.com', "That doesn't look like an email address"],
    ['ada@@mail.com', "That doesn't look like an email address"],
    ['@mail.com', "That doesn't look like an email address"],
    ['  ada@mail.com  ', undefined],
    ['ada@mail.co.ng', undefined],
  ])('e-mail %j gives %j', (email, expected) => {
    expect(validateAuthForm({ email, password: 'x' }).email).toBe(expected);
  });

  it('ignores the password length and the name when signing in', () => {
    expect(validateAuthForm({ email: 'ada@mail.com', password: 'x', fullName: '' })).toEqual({});
  });

  it('checks every field at once for sign-up', () => {
    expect(validateAuthForm({ email: '', password: '', fullName: '  ' }, { context: 'signup' })).toEqual({
      email: 'Enter your email',
      password: 'Enter your password',
      fullName: 'Enter your name',
    });
  });

  it.each([
    ['1234567', 'Use at least 8 characters'],
    ['12345678', undefined],
  ])('sign-up password %j gives %j', (password, expected) => {
    expect(validateAuthForm({ email: 'ada@mail.com', password, fullName: 'Ada' }, { context: 'signup' }).password).toBe(expected);
  });
});
