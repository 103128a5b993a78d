import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { CalculatorScreen } from './CalculatorScreen';

const navigation = { goBack: vi.fn() };

function open() {
  const props = { navigation, route: { key: 'Calculator-1', name: 'Calculator', params: undefined } } as unknown as ScreenProps<'Calculator'>;
  render(<CalculatorScreen {...props} />);
}

const tap = (...keys: string[]) => {
  for (const key of keys) fireEvent.click(screen.getByText(key, { selector: 'button' }));
};
const display = () => screen.getByLabelText('Calculator display').textContent;
const line = () => screen.getByTestId('calculator-line').textContent;

describe('CalculatorScreen', () => {
  it('works sums with its own formula line, the sign and the per-cent keys', () => {
    open();
    tap('2', '+', '3', '=');
    expect([display(), line()]).toEqual(['5', '2 + 3= 5']);
    tap('5', '0', '%');
    expect([display(), line()]).toEqual(['0.5', '0.5']);
    tap('±', '×', '4', '=');
    expect([display(), line()]).toEqual(['-2', '-0.5 × 4= -2']);
    tap('C');
    expect([display(), line()]).toEqual(['0', '']);
  });

  it('goes back from its header', () => {
    open();
    fireEvent.click(screen.getByRole('button', { name: 'Go back' }));
    expect(navigation.goBack).toHaveBeenCalledTimes(1);
  });
});
