import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { BottomSheet } from './BottomSheet';

const sheet = (onClose: () => void) => (
  <BottomSheet labelledBy="title" onClose={onClose}>
    <h2 id="title">Report</h2>
  </BottomSheet>
);

describe('BottomSheet', () => {
  it('slides up once when drawn, and closes with the newest onClose however often the parent redraws', () => {
    const animate = vi.fn(() => ({ cancel: vi.fn() }));
    Object.defineProperty(HTMLElement.prototype, 'animate', { value: animate, configurable: true, writable: true });
    try {
      const { rerender } = render(sheet(vi.fn()));
      const latest = vi.fn();
      for (const onClose of [vi.fn(), latest]) rerender(sheet(onClose));
      expect(animate).toHaveBeenCalledTimes(1);
      expect(screen.getByRole('dialog', { name: 'Report' })).toBeTruthy();
      fireEvent.keyDown(window, { key: 'Escape' });
      fireEvent.keyDown(window, { key: 'Enter' });
      fireEvent.click(screen.getByRole('button', { name: 'Close' }));
      expect(latest).toHaveBeenCalledTimes(2);
    } finally {
      Reflect.deleteProperty(HTMLElement.prototype, 'animate');
    }
  });

  it('stops listening for Escape once it is gone', () => {
    const onClose = vi.fn();
    const { unmount } = render(sheet(onClose));
    unmount();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
  });
});
