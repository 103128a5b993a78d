import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { ContinueCard } from './ContinueCard';
import type { ContinueSuggestion } from './homeCardRules';

const NOW = new Date(2025, 11, 10, 9, 0).getTime();

const suggestion = (extra: Partial<ContinueSuggestion> = {}): ContinueSuggestion => ({
  kind: 'continue',
  subjects: [
    { id: 3, name: 'Physics' },
    { id: '7', name: 'Chemistry' },
  ],
  mode: 'practice',
  questionCount: 20,
  lastCorrect: 14,
  lastTotal: 20,
  endedAt: new Date(2025, 11, 9, 18, 0).toISOString(),
  ...extra,
});

function renderCard(session: ContinueSuggestion | null, onDismiss?: () => void) {
  const navigate = vi.fn();
  const navigation = { navigate } as unknown as Navigation;
  const view = render(<ContinueCard navigation={navigation} session={session} onDismiss={onDismiss} now={() => NOW} />);
  const rerender = (next: ContinueSuggestion) => {
    view.rerender(<ContinueCard navigation={navigation} session={next} onDismiss={onDismiss} now={() => NOW} />);
  };
  return { ...view, navigate, rerender };
}

const chosenMode = () => screen.getByRole('radio', { checked: true }).textContent;
const pick = (name: string) => {
  fireEvent.click(screen.getByRole('radio', { name }));
};

describe('ContinueCard', () => {
  it('draws nothing without a suggestion', () => {
    const { container } = renderCard(null);
    expect(container.firstChild).toBeNull();
  });

  it('shows the last practice and what carrying on in practice means', () => {
    renderCard(suggestion());
    for (const text of ['CONTINUE WHERE YOU STOPPED', 'Last time: 14 of 20, yesterday.', 'Physics · Chemistry', '20 questions · about 15 minutes', 'You see the correction after every question.']) {
      expect(screen.getByText(text)).toBeTruthy();
    }
    expect(screen.getByRole('radiogroup', { name: 'Mode' })).toBeTruthy();
    expect(chosenMode()).toBe('Practice');
  });

  it('carries on in the chosen mode with the suggestion’s subjects and count', () => {
    const { navigate } = renderCard(suggestion());
    pick('Exam mode');
    expect(screen.getByText('Timed · no corrections until the end')).toBeTruthy();
    expect(screen.getByText('Timed like the CBT. You see your answers at the end.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Continue: Physics · Chemistry, exam mode' }));
    expect(navigate).toHaveBeenCalledWith('ExamConfig', {
      selectedSubjects: [
        { id: 3, name: 'Physics' },
        { id: '7', name: 'Chemistry' },
      ],
      initialMode: 'exam',
      suggestedQuestionCount: 20,
    });
  });

  it('lets the student choose other subjects in the chosen mode', () => {
    const { navigate } = renderCard(suggestion({ mode: 'exam' }));
    expect(chosenMode()).toBe('Exam mode');
    pick('Practice');
    fireEvent.click(screen.getByRole('button', { name: 'Choose a different subject' }));
    expect(navigate).toHaveBeenCalledWith('ExamConfig', { selectedSubjects: [], initialMode: 'practice' });
  });

  it('keeps the choice while the suggestion stays the same', () => {
    const { rerender } = renderCard(suggestion());
    pick('Exam mode');
    rerender(suggestion({ lastCorrect: 15, subjects: [{ id: 3, name: 'Physics' }] }));
    expect(chosenMode()).toBe('Exam mode');
  });

  it.each<[string, Partial<ContinueSuggestion>, string]>([
    ['its mode', { mode: 'exam' }, 'Exam mode'],
    ['its first subject', { subjects: [{ id: 9, name: 'Biology' }] }, 'Practice'],
  ])('starts again from the suggestion when %s changes', (_name, change, expected) => {
    const { rerender } = renderCard(suggestion());
    pick(expected === 'Practice' ? 'Exam mode' : 'Practice');
    rerender(suggestion(change));
    expect(chosenMode()).toBe(expected);
  });

  it('starts again even when the suggestion changes back to the one chosen for', () => {
    const { rerender } = renderCard(suggestion());
    pick('Exam mode');
    rerender(suggestion({ subjects: [{ id: 9, name: 'Biology' }] }));
    rerender(suggestion());
    expect(chosenMode()).toBe('Practice');
  });

  it('offers "Hide this" only when it can be hidden', () => {
    renderCard(suggestion());
    expect(screen.queryByRole('button', { name: 'Hide this' })).toBeNull();
    const onDismiss = vi.fn();
    renderCard(suggestion(), onDismiss);
    fireEvent.click(screen.getByRole('button', { name: 'Hide this' }));
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });
});
