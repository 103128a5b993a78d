import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { lightTheme } from '../shell/theme/theme';
import { QuestionNavigator, type QuestionNavigatorProps } from './QuestionNavigator';
import type { QuizQuestion } from './types';

const question = (id: string): QuizQuestion => ({
  id,
  _id: id,
  question: `Question ${id}`,
  options: [{ text: 'yes', image: null, isCorrect: true }],
  explanation: '',
  questionImage: null,
  explanationImage: null,
  imagePosition: 'top',
  topic: null,
});

const NINE = Array.from({ length: 9 }, (_item, index) => question(`q${String(index + 1)}`));
const SUMMARY = [
  { id: '1', name: 'Mathematics', total: 9, answered: 3 },
  { id: '2', name: 'Physics', total: 9, answered: 9 },
];

function props(overrides: Partial<QuestionNavigatorProps> = {}): QuestionNavigatorProps {
  return {
    questions: NINE,
    currentIndex: 4,
    answers: { 0: 1, 2: 0, 4: 0 },
    isFlagged: (item) => item.id === 'q2' || item.id === 'q7',
    onSelect: vi.fn(),
    onPrev: vi.fn(),
    onNext: vi.fn(),
    onSubmit: vi.fn(),
    subjectSummary: SUMMARY,
    theme: lightTheme,
    ...overrides,
  };
}

const strip = () => screen.getByRole('group', { name: 'Questions' });
const sheet = () => screen.getByRole('dialog', { name: 'All questions' });
const openSheet = () => {
  fireEvent.click(screen.getByRole('button', { name: /Open the question grid$/ }));
};

let scrollTo: ReturnType<typeof vi.fn>;
beforeEach(() => {
  // jsdom has no element scrolling; the strip's scroll requests are what the test reads.
  scrollTo = vi.fn();
  Object.defineProperty(HTMLElement.prototype, 'scrollTo', { value: scrollTo, configurable: true, writable: true });
});
afterEach(() => {
  Reflect.deleteProperty(HTMLElement.prototype, 'scrollTo');
});

describe('QuestionNavigator', () => {
  it('draws the strip, the counter with the flag badge, and Prev and Next', () => {
    const p = props({ nextLabel: 'Check' });
    render(<QuestionNavigator {...p} />);
    const blocks = within(strip()).getAllByRole('button');
    expect(blocks.map((block) => block.getAttribute('aria-label')).slice(0, 5)).toEqual([
      'Question 1, answered',
      'Question 2, not answered, flagged for review',
      'Question 3, answered',
      'Question 4, not answered',
      'Question 5, answered',
    ]);
    expect(blocks).toHaveLength(9);
    expect(blocks[4]?.getAttribute('aria-current')).toBe('true');
    expect(within(strip()).getAllByRole('button').filter((block) => block.querySelector('[data-part="flag-dot"]')).map((block) => block.textContent)).toEqual(['2', '7']);

    const counter = screen.getByRole('button', { name: 'Question 5 of 9. Open the question grid' });
    expect(counter.textContent).toBe('5 / 92');
    expect(screen.getByRole('button', { name: /^Check/ })).toBeTruthy();

    fireEvent.click(blocks[7] as HTMLElement);
    fireEvent.click(screen.getByRole('button', { name: 'Previous question' }));
    fireEvent.click(screen.getByRole('button', { name: /^Check/ }));
    expect(p.onSelect).toHaveBeenCalledWith(7);
    expect([p.onPrev, p.onNext].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([1, 1]);
  });

  it('fades Prev on the first question and shows no badge without flags', () => {
    const p = props({ currentIndex: 0, isFlagged: () => false });
    render(<QuestionNavigator {...p} />);
    const prev = screen.getByRole<HTMLButtonElement>('button', { name: 'Previous question' });
    expect(prev.disabled).toBe(true);
    expect(prev.style.opacity).toBe('0.4');
    expect(screen.getByRole('button', { name: /Open the question grid$/ }).querySelector('[data-part="flag-badge"]')).toBeNull();
    expect(screen.getByRole('button', { name: /^Next/ })).toBeTruthy();
  });

  it('scrolls the strip so the current block rests third from the left', () => {
    const { rerender } = render(<QuestionNavigator {...props({ currentIndex: 4 })} />);
    expect(scrollTo).toHaveBeenLastCalledWith({ left: 96, behavior: 'smooth' });
    rerender(<QuestionNavigator {...props({ currentIndex: 1 })} />);
    expect(scrollTo).toHaveBeenLastCalledWith({ left: 0, behavior: 'smooth' });
    rerender(<QuestionNavigator {...props({ currentIndex: 8 })} />);
    expect(scrollTo).toHaveBeenLastCalledWith({ left: 288, behavior: 'smooth' });
    const calls = scrollTo.mock.calls.length;
    // A redraw without a move leaves the strip where the student scrolled it.
    rerender(<QuestionNavigator {...props({ currentIndex: 8, answers: {} })} />);
    expect(scrollTo).toHaveBeenCalledTimes(calls);
  });

  it('opens the sheet of all questions, jumps from its grid and closes', () => {
    const p = props();
    render(<QuestionNavigator {...p} />);
    openSheet();
    const panel = sheet();
    expect(within(panel).getByText('3 of 9 answered here · 2 flagged')).toBeTruthy();
    expect(['Answered', 'Not yet', 'You are here'].every((text) => within(panel).queryByText(text) !== null)).toBe(true);
    const grid = within(panel).getByRole('group', { name: 'Question grid' });
    expect(within(grid).getAllByRole('button')).toHaveLength(9);
    expect(within(panel).getAllByRole('listitem').map((row) => row.textContent)).toEqual(['Mathematics3/9', 'Physics9/9']);
    expect(within(panel).getByRole('img', { name: 'Some unanswered' })).toBeTruthy();
    expect(within(panel).getByRole('img', { name: 'All answered' })).toBeTruthy();
    expect(within(panel).getByText('6 questions still unanswered across your subjects.')).toBeTruthy();

    fireEvent.click(within(grid).getByRole('button', { name: 'Question 9, not answered' }));
    expect(p.onSelect).toHaveBeenCalledWith(8);
    expect(screen.queryByRole('dialog')).toBeNull();

    // The close button and the backdrop both close it (both are named "Close").
    for (const which of [0, 1]) {
      openSheet();
      const closers = within(screen.getByRole('dialog').parentElement as HTMLElement).getAllByRole('button', { name: 'Close' });
      fireEvent.click(closers[which] as HTMLElement);
      expect(screen.queryByRole('dialog')).toBeNull();
    }
    expect(p.onSubmit).not.toHaveBeenCalled();
  });

  it('submits from the sheet: closes it, then asks', () => {
    const p = props();
    render(<QuestionNavigator {...p} />);
    openSheet();
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Submit quiz' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(p.onSubmit).toHaveBeenCalledTimes(1);
  });

  it.each<[string, Partial<QuestionNavigatorProps>, string | null, number]>([
    ['one subject: no rows, no "across your subjects"', { subjectSummary: [{ id: '1', name: 'Mathematics', total: 9, answered: 8 }] }, '1 question still unanswered.', 0],
    ['all answered: no warning', { subjectSummary: [{ id: '1', name: 'Mathematics', total: 9, answered: 9 }, { id: '2', name: 'Physics', total: 9, answered: 9 }] }, null, 2],
    ['no summary: the subject\'s own counts', { subjectSummary: [] }, '6 questions still unanswered.', 0],
  ])('%s', (_case, overrides, warning, rows) => {
    render(<QuestionNavigator {...props(overrides)} />);
    openSheet();
    const panel = sheet();
    expect(within(panel).queryAllByRole('listitem')).toHaveLength(rows);
    expect(within(panel).queryByText(/still unanswered/)?.textContent ?? null).toBe(warning);
  });

  it('offers no submission without onSubmit, and draws nothing for a subject without questions', () => {
    const { rerender, container } = render(<QuestionNavigator {...props({ onSubmit: undefined })} />);
    openSheet();
    expect(within(sheet()).queryByRole('button', { name: 'Submit quiz' })).toBeNull();
    expect(within(sheet()).queryByText(/still unanswered/)).toBeNull();
    rerender(<QuestionNavigator {...props({ questions: [], currentIndex: 0 })} />);
    expect(container.innerHTML).toBe('');
  });
});
