import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { WeekStrip } from './WeekStrip';

const day = (questions: number, flags: { isToday?: boolean; isFuture?: boolean } = {}) => ({ date: '2025-12-08', questions, ...flags });
// Monday studied, Tuesday missed, Wednesday today, the rest to come.
const week = (today: number) => ({
  days: [day(12), day(0), day(today, { isToday: true }), day(0, { isFuture: true }), day(0, { isFuture: true }), day(0, { isFuture: true }), day(0, { isFuture: true })],
});

const dot = (label: string) => screen.getByLabelText(label);

describe('WeekStrip', () => {
  it('draws nothing for a week of six days', () => {
    const { container } = render(<WeekStrip week={{ days: week(0).days.slice(0, 6) }} questionsToday={5} />);
    expect(container.firstChild).toBeNull();
  });

  it('fills today with a tick once the goal is met', () => {
    render(<WeekStrip week={week(30)} questionsToday={30} streak={4} />);
    const today = dot('Wednesday, 30 questions');
    expect(today.dataset.state).toBe('done');
    expect(today.querySelector('[data-icon="checkmark"]')).not.toBeNull();
    expect(screen.getByText("Today's goal done — 30 questions.")).toBeTruthy();
    expect(screen.getByText('4')).toBeTruthy();
  });

  it('rings today with its count and labels past, missed and future days', () => {
    render(<WeekStrip week={week(8)} questionsToday={8} />);
    expect(dot('Wednesday, 8 questions').dataset.state).toBe('today');
    expect(dot('Wednesday, 8 questions').textContent).toBe('8W');
    expect(dot('Monday, 12 questions').dataset.state).toBe('done');
    expect(dot('Tuesday, nothing yet').dataset.state).toBe('empty');
    expect(dot('Sunday, still to come').dataset.state).toBe('future');
    expect(screen.getByText('Today: 8 of 30 questions.')).toBeTruthy();
    expect(screen.getByText('2 days studied')).toBeTruthy();
  });

  it('shows no streak pill without a streak', () => {
    render(<WeekStrip week={week(0)} />);
    expect(document.querySelector('[data-icon="flame"]')).toBeNull();
    expect(screen.getByText('30 questions today.')).toBeTruthy();
  });
});
