import { act, screen } from '@testing-library/react';
import 'fake-indexeddb/auto';
import { expect, it, vi } from 'vitest';
import { showDialog } from './desktop/dialogShim';

it('installs the desktop adaptations, then mounts the application into #root', async () => {
  document.body.innerHTML = '<div id="root"></div>';
  window.matchMedia = () => ({ matches: true, addEventListener: () => undefined, removeEventListener: () => undefined }) as unknown as MediaQueryList;
  document.elementFromPoint = () => null;
  const alert = vi.fn();
  vi.stubGlobal('alert', alert);

  await act(async () => {
    await import('./main');
  });

  expect(window.__mvDesktopScroll).toBe(true);
  showDialog('Saved');
  expect(alert).toHaveBeenCalledWith('Saved');
  const logo = await screen.findByRole('img', { name: 'Mentorvale UTME' });
  expect(document.getElementById('root')?.contains(logo)).toBe(true);
});
