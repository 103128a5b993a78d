// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from './apiClient';
import { getErrorMessage } from './errorMessage';

const UPDATING = "This isn't available yet: we're updating Mentorvale. Please try again a little later.";

describe('getErrorMessage', () => {
  it.each<[string, unknown, string]>([
    ['no error', null, 'Could not load subjects.'],
    ['a 404 "route not found" in capitals with spaces', new ApiError('x', 404, { message: '  ROUTE NOT FOUND ' }), UPDATING],
    ['a 404 with another message', new ApiError('Quiz not found', 404, { message: 'Quiz not found' }), 'Quiz not found'],
    ['"route not found" with another status', new ApiError('x', 400, { message: 'route not found' }), 'route not found'],
    ['the body message first', new ApiError('Session expired', 401, { message: 'Invalid email or password' }), 'Invalid email or password'],
    ['the body error', new ApiError('Bad Request', 400, { error: 'Email is taken' }), 'Email is taken'],
    ['data.message', new ApiError('Bad Request', 400, { data: { message: 'Too short' } }), 'Too short'],
    ['the error message without a body', new Error('Quiz ID missing'), 'Quiz ID missing'],
    ["the fallback, not Chromium's words, for a request that got no answer", new TypeError('Failed to fetch'), 'Could not load subjects.'],
    ["the fallback, not WebKit's words, for a request that got no answer", new TypeError('Load failed'), 'Could not load subjects.'],
    ['the fallback for a time-out', new DOMException('The operation was aborted.', 'AbortError'), 'Could not load subjects.'],
    ['a record shaped like an error', { message: 'Plain object' }, 'Plain object'],
    ['nothing usable', new Error(''), 'Could not load subjects.'],
    ["the fallback, not the HTTP reason, for an answer without a message", new ApiError('Bad Gateway', 502, null), 'Could not load subjects.'],
    ['the fallback, not the HTTP reason, in any letter case', new ApiError('NOT FOUND', 404, null), 'Could not load subjects.'],
    ["the fallback, not the client's own words for a status with no reason", new ApiError('Request failed with status 500', 500, null), 'Could not load subjects.'],
    ['a status error with words of its own', new ApiError('Quiz already submitted', 409, null), 'Quiz already submitted'],
    ["the fallback, not the parser's words, for a reply that would not parse", new SyntaxError('Unexpected token < in JSON at position 0'), 'Could not load subjects.'],
  ])('%s', (_name, error, expected) => {
    expect(getErrorMessage(error, 'Could not load subjects.')).toBe(expected);
  });

  it('falls back to the general sentence', () => {
    expect(getErrorMessage(undefined)).toBe('Something went wrong. Please try again.');
  });
});
