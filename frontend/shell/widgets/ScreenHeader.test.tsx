import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ScreenHeader } from './ScreenHeader';

describe('ScreenHeader', () => {
  it('shows the title, the subtitle and the right-hand element', () => {
    render(<ScreenHeader title="Leaderboard" subtitle="This week" rightComponent={<button type="button">Filter</button>} />);
    expect(screen.getByRole('heading', { name: 'Leaderboard' })).toBeDefined();
    expect(screen.getByText('This week')).toBeDefined();
    expect(screen.getByRole('button', { name: 'Filter' })).toBeDefined();
  });

  it('has a back arrow only when asked, and it calls onBack', () => {
    const onBack = vi.fn();
    const { rerender } = render(<ScreenHeader title="Games" onBack={onBack} />);
    expect(screen.queryByRole('button', { name: 'Go back' })).toBeNull();
    rerender(<ScreenHeader title="Games" showBack onBack={onBack} />);
    fireEvent.click(screen.getByRole('button', { name: 'Go back' }));
    expect(onBack).toHaveBeenCalledTimes(1);
  });
});
