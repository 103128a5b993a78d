import { act, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { showDialog } from './desktop/dialogShim';

// The root's own behaviour is tested beside it; here only that the entry mounts it.
vi.mock('./app/App', () => ({ App: () => <h1>Mentorvale</h1> }));

it('installs the desktop adaptations, then mounts the application into #root', async () => {
  document.body.innerHTML = '<div id="root"></div>';
  window.matchMedia = () => ({ matches: true }) as MediaQueryList;
  document.elementFromPoint = () => null;
  const alert = vi.fn();
  vi.stubGlobal('alert', alert);

  await act(async () => {
    await import('./main');
  });

  expect(window.__mvDesktopScroll).toBe(true);
  showDialog('Saved');
  expect(alert).toHaveBeenCalledWith('Saved');
  const heading = screen.getByRole('heading', { name: 'Mentorvale' });
  expect(document.getElementById('root')?.contains(heading)).toBe(true);
});
