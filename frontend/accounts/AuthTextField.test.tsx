import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { AuthTextField, type AuthTextFieldProps } from './AuthTextField';

function Controlled(props: Partial<AuthTextFieldProps>) {
  const [value, setValue] = useState('');
  return <AuthTextField value={value} onChangeText={setValue} {...props} />;
}

describe('AuthTextField', () => {
  it('hides a password until the eye is pressed, reporting each flip', () => {
    const onRevealChange = vi.fn();
    render(<Controlled label="Password" isPassword onRevealChange={onRevealChange} />);
    const input = screen.getByLabelText<HTMLInputElement>('Password');
    fireEvent.change(input, { target: { value: 'secret12' } });
    expect(input.value).toBe('secret12');
    expect(input.type).toBe('password');
    fireEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(input.type).toBe('text');
    fireEvent.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(input.type).toBe('password');
    expect(onRevealChange.mock.calls).toEqual([[true], [false]]);
  });

  it('reports focus and thickens the border while focused', () => {
    const onFocusChange = vi.fn();
    render(<Controlled placeholder="Email" onFocusChange={onFocusChange} />);
    const input = screen.getByLabelText('Email');
    const box = screen.getByTestId('auth-field-box');
    expect(box.style.border).toMatch(/^1\.2px/);
    fireEvent.focus(input);
    expect(box.style.border).toMatch(/^1\.8px/);
    fireEvent.blur(input);
    expect(onFocusChange.mock.calls).toEqual([[true], [false]]);
  });

  it.each([
    ['an error wins over the hint', 'Enter your email', 'Use your school email', 'Enter your email', true],
    ['a single blank marks the field without text', ' ', 'Use your school email', null, true],
    ['the hint shows without an error', undefined, 'Use your school email', 'Use your school email', false],
  ])('%s', (_name, error, hint, shown, marked) => {
    render(<Controlled placeholder="Email" error={error} hint={hint} />);
    const input = screen.getByLabelText('Email');
    expect(input.getAttribute('aria-invalid')).toBe(marked ? 'true' : null);
    expect(screen.queryByText('Use your school email') !== null).toBe(shown === 'Use your school email');
    if (shown) expect(screen.getByText(shown)).toBeDefined();
    expect(screen.getByTestId('auth-field-box').style.border).toContain(marked ? 'rgb(239, 68, 68)' : '1.2px');
  });
});
