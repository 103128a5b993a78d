import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import { useAuthFeedback } from './useAuthFeedback';

const wrong = new ApiError('Invalid email or password.', 401, null);
const offline = new TypeError('Failed to fetch');

describe('useAuthFeedback', () => {
  it('counts failures in a row until a success, escalating from the third', () => {
    const { result } = renderHook(() => useAuthFeedback('login'));
    const failOnce = () => {
      act(() => {
        result.current.fail(wrong, 'ada@example.com');
      });
    };
    failOnce();
    failOnce();
    expect(result.current.notice?.title).toBe("That password doesn't match");
    expect(result.current.sheet).toBeNull();
    failOnce();
    expect(result.current.sheet?.title).toBe("Let's not keep guessing.");
    expect(result.current.notice).toBeNull();

    act(() => {
      result.current.setSheet(null);
      result.current.succeed();
    });
    failOnce();
    expect(result.current.sheet).toBeNull();
    expect(result.current.notice?.level).toBe('banner');
    expect(result.current.errors).toEqual({ password: ' ' });
  });

  it.each<[string, [unknown, string][], string, string]>([
    // Two failed connections, then one wrong password: one wrong password, not three.
    ['one wrong password after two failed connections', [[offline, 'ada@example.com'], [offline, 'ada@example.com'], [wrong, 'ada@example.com']], 'banner', "That password doesn't match"],
    ['a wrong password at a new address', [[wrong, 'ada@example.com'], [wrong, 'ada@example.com'], [wrong, 'bola@example.com']], 'banner', "That password doesn't match"],
    ['the third at the same address, however it is typed', [[wrong, 'ada@example.com'], [wrong, 'bola@example.com'], [wrong, ' ADA@example.com'], [wrong, 'Ada@Example.com ']], 'vale', "Let's not keep guessing."],
    ['the third failed connection, whatever the address', [[offline, 'ada@example.com'], [wrong, 'ada@example.com'], [offline, 'bola@example.com'], [offline, 'chi@example.com']], 'vale', 'Your connection is the problem.'],
  ])('counts each kind at each address on its own: %s', (_case, failures, level, title) => {
    const { result } = renderHook(() => useAuthFeedback('login'));
    for (const [error, email] of failures) {
      act(() => {
        result.current.fail(error, email);
      });
    }
    const shown = result.current.sheet ?? result.current.notice;
    expect([shown?.level, shown?.title]).toEqual([level, title]);
  });

  it('a field edit keeps the text and drops only that field\'s error', () => {
    const { result } = renderHook(() => useAuthFeedback('signup'));
    act(() => {
      result.current.setErrors({ email: 'Taken', password: 'Too short' });
    });
    const typed: string[] = [];
    act(() => {
      result.current.editField('email', (text) => {
        typed.push(text);
      })('ada@example.org');
    });
    expect(typed).toEqual(['ada@example.org']);
    expect(result.current.errors).toEqual({ password: 'Too short' });
  });
});
