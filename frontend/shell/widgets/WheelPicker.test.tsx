import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { WheelPicker } from './WheelPicker';

const years = [2019, 2020, 2021, 2022, 2023];

function setup(value: number, onChange = vi.fn<(year: number) => void>()) {
  const view = render(<WheelPicker items={years} value={value} onChange={onChange} format={(year) => `Year ${String(year)}`} accessibilityLabel="Exam year" />);
  const wheel = screen.getByRole('slider', { name: 'Exam year' });
  const list = wheel.children[1] as HTMLElement;
  const drag = (top: number) => {
    list.scrollTop = top;
    fireEvent.scroll(list);
    act(() => {
      vi.advanceTimersByTime(20);
    });
  };
  const wait = (ms: number) => {
    act(() => {
      vi.advanceTimersByTime(ms);
    });
  };
  return { ...view, wheel, list, drag, wait, onChange };
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance', 'Date'] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('WheelPicker', () => {
  it('starts on the value, scrolled there', () => {
    const { wheel, list, onChange } = setup(2021);
    expect(wheel.getAttribute('aria-valuetext')).toBe('Year 2021');
    expect(list.scrollTop).toBe(88);
    expect(onChange).not.toHaveBeenCalled();
  });

  it('shows the first item for a value it does not hold, and the first settle reports it', () => {
    const { wheel, drag, wait, onChange } = setup(1999);
    expect(wheel.getAttribute('aria-valuetext')).toBe('Year 2019');
    expect(onChange).not.toHaveBeenCalled();
    drag(10);
    wait(160);
    expect(onChange).toHaveBeenCalledWith(2019);
  });

  it('follows a drag and reports the middle row once the scroll is quiet', () => {
    const { wheel, drag, wait, onChange } = setup(2019);
    drag(60);
    drag(130);
    expect(wheel.getAttribute('aria-valuetext')).toBe('Year 2022');
    wait(130);
    expect(onChange).not.toHaveBeenCalled();
    wait(10);
    expect(onChange).toHaveBeenCalledExactlyOnceWith(2022);
  });

  it.each([
    [-300, 2019, 2021],
    [5000, 2023, 2019],
  ])('settles on an end when dragged past it (offset %s)', (top, settled, start) => {
    const { drag, wait, onChange } = setup(start);
    drag(top);
    wait(160);
    expect(onChange).toHaveBeenCalledExactlyOnceWith(settled);
  });

  it('settles quietly back on the value it started from', () => {
    const { drag, wait, onChange } = setup(2021);
    drag(95);
    wait(160);
    expect(onChange).not.toHaveBeenCalled();
  });

  it('steps by keys and row taps, reporting even the value it already has', () => {
    const { wheel, onChange } = setup(2023);
    fireEvent.keyDown(wheel, { key: 'ArrowDown' });
    expect(onChange).toHaveBeenLastCalledWith(2023);
    fireEvent.keyDown(wheel, { key: 'ArrowUp' });
    expect(onChange).toHaveBeenLastCalledWith(2022);
    fireEvent.click(screen.getByText('Year 2020'));
    expect(onChange).toHaveBeenLastCalledWith(2020);
    expect(wheel.getAttribute('aria-valuetext')).toBe('Year 2020');
  });

  it('adopts a new value from outside, but not in the middle of a drag', () => {
    const { rerender, wheel, drag, onChange } = setup(2019);
    const picker = (value: number) => <WheelPicker items={years} value={value} onChange={onChange} format={(year) => `Year ${String(year)}`} accessibilityLabel="Exam year" />;
    rerender(picker(2022));
    expect(wheel.getAttribute('aria-valuetext')).toBe('Year 2022');
    drag(44);
    rerender(picker(2023));
    expect(wheel.getAttribute('aria-valuetext')).toBe('Year 2020');
  });

  it('takes the echo of its own opening scroll for no turn, so a value adopted meanwhile stands', () => {
    const { rerender, list, wait, onChange } = setup(2021);
    fireEvent.scroll(list);
    rerender(<WheelPicker items={years} value={2023} onChange={onChange} format={(year) => `Year ${String(year)}`} accessibilityLabel="Exam year" />);
    wait(500);
    expect(onChange).not.toHaveBeenCalled();
  });

  it('drops a pending settle when it goes away', () => {
    const { drag, wait, unmount, onChange } = setup(2019);
    drag(130);
    unmount();
    wait(500);
    expect(onChange).not.toHaveBeenCalled();
  });
});
