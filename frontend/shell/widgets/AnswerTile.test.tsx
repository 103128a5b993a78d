import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AnswerTile, type AnswerTileState } from './AnswerTile';
import { answerTileLook } from './answerTileLook';
import { darkTheme, lightTheme } from '../theme/theme';

describe('answerTileLook', () => {
  it.each([
    ['right', lightTheme, { border: '#16A34A', background: '#F0FDF4', badge: '#16A34A', mark: 'check', opacity: 1 }],
    ['right', darkTheme, { border: '#16A34A', background: '#052E16', badge: '#16A34A', mark: 'check', opacity: 1 }],
    ['wrong', lightTheme, { border: '#DC2626', background: '#FEF2F2', badge: '#DC2626', mark: 'cross', opacity: 1 }],
    ['wrong', darkTheme, { border: '#DC2626', background: '#450A0A', badge: '#DC2626', mark: 'cross', opacity: 1 }],
    ['idle', darkTheme, { border: darkTheme.border, background: darkTheme.card, badge: darkTheme.tint, mark: 'letter', opacity: 1 }],
    ['faded', lightTheme, { border: lightTheme.border, background: lightTheme.card, badge: lightTheme.tint, mark: 'letter', opacity: 0.45 }],
  ] as const)('%s on the %s palette', (state, theme, expected) => {
    expect(answerTileLook(state, theme)).toMatchObject(expected);
  });
});

describe('AnswerTile', () => {
  it.each<[AnswerTileState, boolean | undefined, boolean]>([
    ['idle', undefined, true],
    ['idle', false, true],
    ['idle', true, false],
    ['right', undefined, false],
    ['wrong', undefined, false],
    ['faded', undefined, false],
    ['faded', false, false],
  ])('a %s tile with disabled %s takes a tap: %s', (state, disabled, responds) => {
    const onPress = vi.fn();
    render(<AnswerTile letter="B" text="Oxygen" state={state} disabled={disabled} onPress={onPress} />);
    const tile = screen.getByRole('button', { name: 'B. Oxygen' });
    fireEvent.click(tile);
    expect(onPress).toHaveBeenCalledTimes(responds ? 1 : 0);
    expect((tile as HTMLButtonElement).disabled).toBe(!responds);
  });

  it('takes a tap on its text as the tile’s tap', () => {
    const onPress = vi.fn();
    render(<AnswerTile letter="A" text="$x^2$" onPress={onPress} />);
    const math = screen.getByRole('button').querySelector('math');
    expect(math).not.toBeNull();
    fireEvent.click(math as Element);
    expect(onPress).toHaveBeenCalledTimes(1);
  });

  it('keeps its letter on a faded tile, faded as a whole', () => {
    render(<AnswerTile letter="C" text="Nitrogen" state="faded" />);
    const tile = screen.getByRole('button');
    expect(tile.style.opacity).toBe('0.45');
    expect(tile.querySelector('[data-mark]')?.textContent).toBe('C');
  });

  it.each([
    ['right', 'check', 'checkmark'],
    ['wrong', 'cross', 'close'],
  ] as const)('marks a %s tile with a %s instead of its letter', (state, mark, icon) => {
    render(<AnswerTile letter="D" text="Argon" state={state} />);
    const badge = screen.getByRole('button').querySelector(`[data-mark="${mark}"]`);
    expect(badge?.textContent).toBe('');
    expect(badge?.querySelector('[data-icon]')?.getAttribute('data-icon')).toBe(icon);
  });
});
