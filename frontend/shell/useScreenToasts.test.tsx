import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ToastHost } from './toast';
import { useScreenToasts } from './useScreenToasts';

describe('useScreenToasts', () => {
  it("takes down the screen's own toasts when it is covered or closed, and leaves one that outlives it", async () => {
    render(<ToastHost />);
    const hook = renderHook(({ shown }) => useScreenToasts(shown), { initialProps: { shown: true } });
    act(() => {
      hook.result.current({ text1: 'Next Subject' });
      hook.result.current({ text1: 'Saved where you stopped', outlivesScreen: true });
    });
    await screen.findByText('Next Subject');
    hook.rerender({ shown: false });
    await waitFor(() => { expect(screen.queryByText('Next Subject')).toBeNull(); });
    expect(screen.getByText('Saved where you stopped')).toBeTruthy();

    hook.rerender({ shown: true });
    act(() => { hook.result.current({ text1: 'Select an Option' }); });
    await screen.findByText('Select an Option');
    hook.unmount();
    await waitFor(() => { expect(screen.queryByText('Select an Option')).toBeNull(); });
  });
});
