import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { lightTheme } from '../shell/theme/theme';
import { CalculatorPanel } from './CalculatorPanel';

const tap = (...keys: string[]) => {
  for (const key of keys) fireEvent.click(screen.getByText(key, { selector: 'button' }));
};
const display = () => screen.getByLabelText('Calculator display').textContent;
const line = () => screen.getByTestId('calculator-line').textContent;

describe('CalculatorPanel', () => {
  it('works a sum from its keys, reading the line with the key labels', () => {
    render(<CalculatorPanel visible onClose={vi.fn()} theme={lightTheme} />);
    tap('2', '+', '3', '=');
    expect([display(), line()]).toEqual(['5', '2 + 3 = ']);
    tap('4', 'x', '2', '=');
    expect([display(), line()]).toEqual(['8', '4 x 2 = ']);
  });

  it('draws nothing while hidden and keeps the sum in progress', () => {
    const onClose = vi.fn();
    const { rerender } = render(<CalculatorPanel visible onClose={onClose} theme={lightTheme} />);
    tap('1', '2', '-');
    fireEvent.click(screen.getByRole('button', { name: 'Close calculator' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    rerender(<CalculatorPanel visible={false} onClose={onClose} theme={lightTheme} />);
    expect(screen.queryByRole('region', { name: 'Calculator' })).toBeNull();
    rerender(<CalculatorPanel visible onClose={onClose} theme={lightTheme} />);
    expect([display(), line()]).toEqual(['12', '12 - ']);
    tap('5', '=');
    expect(display()).toBe('7');
  });
});
