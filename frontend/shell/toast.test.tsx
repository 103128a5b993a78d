import { act, render, screen } from '@testing-library/react';
import { expect, it } from 'vitest';
import { showToast, ToastHost } from './toast';

it('shows both lines of a toast in the text face at size 16', async () => {
  render(<ToastHost />);
  act(() => {
    showToast({ type: 'success', text1: 'Thanks for reporting', text2: 'We review every report.' });
  });
  const title = await screen.findByText('Thanks for reporting');
  const line = screen.getByText('We review every report.');
  expect(line.style.fontSize).toBe('16px');
  expect(line.style.fontFamily).toContain('DMSans-Regular');
  expect(title.closest('[data-sonner-toast]')?.getAttribute('data-type')).toBe('success');
});
