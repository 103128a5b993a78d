import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { manualVisibility } from '../../shell/testing/visibility';
import { useActiveSeconds } from './useActiveSeconds';

function mount(initiallyActive = true) {
  const visibility = manualVisibility(initiallyActive);
  let now = 1_000_000;
  const view = renderHook(() => useActiveSeconds(visibility, () => now));
  return {
    visibility,
    view,
    pass: (ms: number) => {
      now += ms;
    },
  };
}

describe('useActiveSeconds', () => {
  it('counts only the time the page is visible, the running span included', () => {
    const { visibility, view, pass } = mount();
    pass(3_000);
    visibility.set(false);
    pass(60_000);
    expect(view.result.current()).toBe(3);
    visibility.set(true);
    pass(2_400);
    expect(view.result.current()).toBe(5);
    // Repeated reports of the same state start no second span.
    visibility.set(true);
    pass(1_200);
    expect(view.result.current()).toBe(7);
  });

  it('starts counting only when a page that mounted hidden is shown', () => {
    const { visibility, view, pass } = mount(false);
    pass(10_000);
    expect(view.result.current()).toBe(0);
    visibility.set(true);
    pass(1_600);
    expect(view.result.current()).toBe(2);
  });

  it('keeps one function for the screen’s life and stops listening when it goes', () => {
    const { visibility, view, pass } = mount();
    const first = view.result.current;
    view.rerender();
    expect(view.result.current).toBe(first);
    pass(4_000);
    view.unmount();
    expect(visibility.listenerCount()).toBe(0);
    // Read after unmounting (the reader records its visit then): the last span still counts.
    expect(first()).toBe(4);
  });
});
