// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import { avatarLetter, passwordChangeFailure, passwordChangeProblem, profileFields } from './profileRules';

describe('profileFields', () => {
  it.each([
    ['a profile reply', { name: 'Ada Obi', email: 'ada@example.com', phone: '0803' }, { name: 'Ada Obi', email: 'ada@example.com', phone: '0803' }],
    ['a profile without a phone', { name: 'Ada', email: 'ada@example.com', phone: null }, { name: 'Ada', email: 'ada@example.com', phone: '' }],
    [
      'an older cached session that kept the profile under user',
      { token: 't', user: { name: 'Ada', email: 'ada@example.com', phone: '0803' } },
      { name: 'Ada', email: 'ada@example.com', phone: '0803' },
    ],
    ['its own fields win over the nested ones', { name: 'New', user: { name: 'Old', phone: '0803' } }, { name: 'New', email: '', phone: '0803' }],
    ['nothing usable', null, { name: '', email: '', phone: '' }],
  ])('reads %s', (_case, record, fields) => {
    expect(profileFields(record)).toEqual(fields);
  });
});

describe('avatarLetter', () => {
  it.each([
    ['ada obi', 'A'],
    ['  émeka', 'É'],
    ['', 'U'],
    ['   ', 'U'],
  ])('shows %j as %s', (name, letter) => {
    expect(avatarLetter(name)).toBe(letter);
  });
});

describe('passwordChangeProblem', () => {
  it.each([
    ['', 'new-pass-1', 'new-pass-1', 'Please fill all fields'],
    ['old', '', '', 'Please fill all fields'],
    ['old', 'new-pass-1', 'new-pass-2', 'New passwords do not match'],
    ['old', 'new-pass-1', 'new-pass-1 ', 'New passwords do not match'],
    ['old', 'short', 'short', null],
  ])('(%j, %j, %j) gives %j', (current, next, confirmation, problem) => {
    expect(passwordChangeProblem(current, next, confirmation)).toBe(problem);
  });
});

describe('passwordChangeFailure', () => {
  it.each([
    ['a wrong current password, in the backend words', new ApiError('Your current password is incorrect.', 400, { message: 'Your current password is incorrect.' }), 'Your current password is incorrect.'],
    ['a refusal without a body, in our own words and not the HTTP reason', new ApiError('Bad Request', 400, null), 'Failed to update password'],
    ['no answer at all, in our own words', new TypeError('Failed to fetch'), 'Your password was not changed: Mentorvale could not be reached. Check your data or Wi-Fi, then try again.'],
    ['a failure of our own without a status', new Error('disk says no'), 'Failed to update password'],
  ])('tells %s', (_case, error, text) => {
    expect(passwordChangeFailure(error)).toBe(text);
  });
});
