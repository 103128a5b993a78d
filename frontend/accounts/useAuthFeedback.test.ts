import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import { useAuthFeedback } from './useAuthFeedback';

const wrong = new ApiError('Invalid email or password.', 401, null);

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
