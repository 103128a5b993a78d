import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { AuthAction } from './authErrors';
import { AuthMascotSheet } from './AuthMascotSheet';

const actions: AuthAction[] = [
  { id: 'forgot', label: 'Reset my password', kind: 'primary' },
  { id: 'dismiss', label: 'Let me try once more', kind: 'secondary' },
  { id: 'go-signup', label: 'Create an account', kind: 'secondary' },
];

describe('AuthMascotSheet', () => {
  it('draws nothing while hidden', () => {
    const { container } = render(<AuthMascotSheet visible={false} title="Hidden" actions={actions} />);
    expect(container.firstChild).toBeNull();
  });

  it('shows the mascot, the texts, the primary action full width and the others in one row', () => {
    const onAction = vi.fn();
    render(<AuthMascotSheet visible title="Let's not keep guessing." message="Reset it." mood="encouraging" actions={actions} onAction={onAction} />);
    const sheet = screen.getByRole('dialog', { name: "Let's not keep guessing." });
    expect(sheet.textContent).toContain('Reset it.');
    expect(screen.getByRole('img', { name: /Vale/ })).toBeTruthy();
    const primary = screen.getByRole('button', { name: 'Reset my password' });
    expect(primary.style.width).toBe('100%');
    const row = screen.getByRole('button', { name: 'Let me try once more' }).parentElement;
    expect(row?.contains(screen.getByRole('button', { name: 'Create an account' }))).toBe(true);
    expect(row?.contains(primary)).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Create an account' }));
    expect(onAction).toHaveBeenCalledWith(actions[2]);
  });

  it.each([
    ['the backdrop', () => { fireEvent.click(screen.getByRole('button', { name: 'Close' })); }],
    ['the back request', () => { fireEvent.keyDown(window, { key: 'Escape' }); }],
  ])('closes on %s', (_name, close) => {
    const onClose = vi.fn();
    render(<AuthMascotSheet visible title="Almost in." onClose={onClose} />);
    close();
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
