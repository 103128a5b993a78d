import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { MediaResumePoint, QuizSnapshot } from '../../shell/storage/resumeStore';
import { ResumeCard } from './ResumeCard';
import { quizSnapshot } from '../../shell/testing/quizSnapshot';

const snapshot = (extra: Partial<QuizSnapshot> = {}): QuizSnapshot =>
  quizSnapshot({
    quizId: 'q1',
    timeLeft: 1501,
    mode: 'exam',
    title: 'Physics · Chemistry',
    answered: 12,
    total: 80,
    params: {},
    ...extra,
  });

const media = (n: number, extra: Partial<MediaResumePoint> = {}): MediaResumePoint => ({
  kind: n % 2 === 0 ? 'pdf' : 'video',
  itemId: String(n),
  title: `Item ${String(n)}`,
  position: 3,
  total: 12,
  progress: 0.25,
  url: null,
  params: { n },
  updatedAt: n,
  ...extra,
});

function renderCard(quiz: QuizSnapshot | null, items: MediaResumePoint[] = []) {
  const actions = { onResumeQuiz: vi.fn(), onDiscardQuiz: vi.fn(), onCancelQuiz: vi.fn(), onOpenMedia: vi.fn() };
  const view = render(<ResumeCard quiz={quiz} media={items} {...actions} />);
  return { ...view, ...actions };
}

describe('ResumeCard', () => {
  it('draws nothing with neither a quiz nor media', () => {
    expect(renderCard(null).container.firstChild).toBeNull();
  });

  it('offers a mock exam back with its minutes left rounded up, or a fresh start', () => {
    const { onResumeQuiz, onDiscardQuiz, onCancelQuiz } = renderCard(snapshot());
    expect(screen.getByText('MOCK EXAM IN PROGRESS')).toBeTruthy();
    expect(screen.getByText('12 of 80 answered · 26 min left')).toBeTruthy();
    expect(document.querySelector('[data-icon="pause"]')).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Carry on' }));
    fireEvent.click(screen.getByRole('button', { name: 'Start fresh' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel this quiz' }));
    expect([onResumeQuiz, onDiscardQuiz, onCancelQuiz].map((action) => action.mock.calls.length)).toEqual([1, 1, 1]);
  });

  it('keeps a weekly challenge to carrying on, with no minutes: its clock is the backend’s', () => {
    renderCard(snapshot({ title: '', params: { challengeId: 'w1' } }));
    expect(screen.getByText('WEEKLY CHALLENGE IN PROGRESS')).toBeTruthy();
    expect(screen.getByText('Your quiz')).toBeTruthy();
    expect(screen.getByText('12 of 80 answered · the challenge clock keeps running')).toBeTruthy();
    expect(document.querySelector('[data-icon="trophy"]')).not.toBeNull();
    expect(screen.getByRole('button', { name: 'Carry on' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Start fresh' })).toBeNull();
  });

  it('lists the first three media items, each opening itself', () => {
    const items = [1, 2, 3, 4, 5].map((n) => media(n));
    const { onOpenMedia } = renderCard(null, items);
    expect(screen.getByText('PICK UP WHERE YOU LEFT OFF')).toBeTruthy();
    expect(screen.getAllByRole('listitem')).toHaveLength(3);
    expect(screen.queryByText('Item 4')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Item 2, Page 3 of 12' }));
    expect(onOpenMedia).toHaveBeenCalledWith(items[1]);
    expect(screen.getByRole('button', { name: 'Item 1, 0:03 of 0:12' })).toBeTruthy();
  });

  it('draws a bar only for items with progress, filled to their share', () => {
    renderCard(snapshot(), [media(1, { progress: 0.456 }), media(2, { progress: 0 }), media(3, { progress: 3 })]);
    const bars = [...document.querySelectorAll<HTMLElement>('[data-part="progress"]')].map((bar) => (bar.firstElementChild as HTMLElement).style.width);
    expect(bars).toEqual(['46%', '100%']);
  });
});
