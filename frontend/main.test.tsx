import { act, screen } from '@testing-library/react';
import { expect, it, vi } from 'vitest';
import { showDialog } from './desktop/dialogShim';
import { answerDialog } from './shell/testing/dialogs';

// The root's own behaviour is tested beside it; here only that the entry mounts it.
vi.mock('./app/App', () => ({ App: () => <h1>Mentorvale</h1> }));

it('installs the desktop adaptations, then mounts the application into #root', async () => {
  document.body.innerHTML = '<div id="root"></div>';
  window.matchMedia = () => ({ matches: true, addEventListener: () => undefined, removeEventListener: () => undefined }) as unknown as MediaQueryList;
  document.elementFromPoint = () => null;

  await act(async () => {
    await import('./main');
  });

  expect(window.__mvDesktopScroll).toBe(true);
  act(() => {
    showDialog('Saved');
  });
  expect(answerDialog('OK').title).toBe('Saved');
  const heading = screen.getByRole('heading', { name: 'Mentorvale' });
  expect(document.getElementById('root')?.contains(heading)).toBe(true);
});
