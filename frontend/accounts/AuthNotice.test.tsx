import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AuthNotice } from './AuthNotice';
import type { AuthAction } from './authErrors';

const retry: AuthAction = { id: 'retry', label: 'Try again', kind: 'primary' };
const forgot: AuthAction = { id: 'forgot', label: 'Forgot password', kind: 'secondary' };

describe('AuthNotice', () => {
  it('draws nothing without a title or a message, even with actions', () => {
    const { container } = render(<AuthNotice title="" message={null} actions={[retry]} onDismiss={vi.fn()} />);
    expect(container.firstChild).toBeNull();
  });

  it('hands the chosen action back and dismisses on request', () => {
    const onAction = vi.fn();
    const onDismiss = vi.fn();
    render(<AuthNotice title="No connection" message="Check your data" actions={[retry, forgot]} onAction={onAction} onDismiss={onDismiss} />);
    expect(screen.getByRole('alert').textContent).toContain('No connection');
    fireEvent.click(screen.getByRole('button', { name: 'Forgot password' }));
    expect(onAction).toHaveBeenCalledWith(forgot);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['warning', 'cloud-offline', 'rgb(255, 251, 235)'],
    ['nonsense', 'alert-circle', 'rgb(254, 242, 242)'],
  ])('tone %s shows %s on its colour', (tone, icon, background) => {
    // An unknown tone can arrive from an untyped caller; it must still look like a notice.
    render(<AuthNotice message="Hello" tone={tone as never} />);
    expect(screen.getByRole('alert').style.background).toBe(background);
    expect(screen.getByRole('alert').querySelector(`[data-icon="${icon}"]`)).not.toBeNull();
  });
});
