import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { PullToRefresh } from './PullToRefresh';

function setup(refreshing = false) {
  const onRefresh = vi.fn();
  let at = 0;
  render(
    <div style={{ overflowY: 'auto' }} data-testid="column">
      <PullToRefresh refreshing={refreshing} onRefresh={onRefresh} now={() => at}>
        <p>content</p>
      </PullToRefresh>
    </div>,
  );
  const column = screen.getByTestId('column');
  const target = screen.getByText('content');
  const wheel = (deltaY: number, time: number) => {
    at = time;
    fireEvent.wheel(target, { deltaY });
  };
  return { onRefresh, column, target, wheel };
}

describe('PullToRefresh', () => {
  it('reloads on a wheel pull at the top of its scrolling column, not when scrolled down', () => {
    const { onRefresh, column, wheel } = setup();
    wheel(-150, 0);
    wheel(-150, 40);
    expect(onRefresh).toHaveBeenCalledTimes(1);
    column.scrollTop = 300;
    wheel(-150, 2000);
    wheel(-150, 2040);
    expect(onRefresh).toHaveBeenCalledTimes(1);
  });

  it('reloads on a touch drag past the distance and not on a short one', () => {
    const { onRefresh, target } = setup();
    fireEvent.touchStart(target, { touches: [{ clientY: 100 }] });
    fireEvent.touchMove(target, { touches: [{ clientY: 150 }] });
    fireEvent.touchEnd(target);
    expect(onRefresh).not.toHaveBeenCalled();
    fireEvent.touchStart(target, { touches: [{ clientY: 100 }] });
    fireEvent.touchMove(target, { touches: [{ clientY: 260 }] });
    fireEvent.touchEnd(target);
    expect(onRefresh).toHaveBeenCalledTimes(1);
  });

  it('shows the spinner while refreshing and does not ask again', () => {
    const { onRefresh, wheel } = setup(true);
    expect(screen.getByRole('progressbar', { name: 'Refreshing' })).toBeTruthy();
    wheel(-400, 0);
    expect(onRefresh).not.toHaveBeenCalled();
  });
});
