import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { installDialogShim, showDialog } from '../desktop/dialogShim';
import { DesktopQuizLayout, type DesktopQuizLayoutProps } from './DesktopQuizLayout';
import type { QuizQuestion } from './types';

const question = (id: string, text: string, options = ['4', '5', '6', '7']): QuizQuestion => ({
  id,
  _id: id,
  question: text,
  options: options.map((option, index) => ({ text: option, image: null, isCorrect: index === 0 })),
  correctOption: 'a',
  explanation: 'Two and two make four.',
  questionImage: null,
  explanationImage: null,
  imagePosition: 'top',
  topic: null,
});

const Q1 = question('q1', 'What is 2 + 2?');
const Q2 = question('q2', 'What is 10 ÷ 2?');
const QUESTIONS = [Q1, Q2, question('q3', 'What is 3 + 3?')];

function props(overrides: Partial<DesktopQuizLayoutProps> = {}): DesktopQuizLayoutProps {
  return {
    mode: 'exam',
    timeLeft: 1800,
    formatTime: (seconds) => `${String(Math.floor((seconds ?? 0) / 60))}:${String((seconds ?? 0) % 60).padStart(2, '0')}`,
    subjects: [
      { id: '1', name: 'Use of English', total: 60, answered: 2 },
      { id: '2', name: 'Mathematics', total: 3, answered: 1 },
    ],
    currentSubjectIndex: 1,
    onSelectSubject: vi.fn(),
    question: Q2,
    questionIndex: 1,
    questionCount: 3,
    subjectName: 'Mathematics',
    subjectYear: 2022,
    questions: QUESTIONS,
    answers: { 0: 2 },
    selectedIndex: undefined,
    isFlagged: (item) => item.id === 'q1',
    flaggedCurrent: false,
    onToggleFlag: vi.fn(),
    onSelectOption: vi.fn(),
    onNext: vi.fn(),
    onPrev: vi.fn(),
    onJump: vi.fn(),
    onSubmit: vi.fn(),
    isSubmitting: false,
    nextLabel: 'Next',
    reveal: false,
    isOptionCorrect: (index) => index === 0,
    showExplanation: false,
    mainImageUrl: null,
    imagePos: 'top',
    explanationImageUrl: null,
    resolveMediaUrl: () => null,
    onLeave: vi.fn(),
    onToggleCalculator: vi.fn(),
    userName: 'Ada',
    ...overrides,
  };
}

const press = (key: string, init: KeyboardEventInit = {}) => fireEvent.keyDown(window, { key, ...init });

describe('DesktopQuizLayout', () => {
  it('leaves every picture that fails to load blank, and the question stays answerable', () => {
    const pictured: QuizQuestion = { ...Q2, options: Q2.options.map((option, index) => ({ ...option, text: index === 1 ? '' : option.text, image: index === 1 ? 'five.png' : null })) };
    const onSelectOption = vi.fn();
    render(
      <DesktopQuizLayout
        {...props({ question: pictured, mainImageUrl: 'https://cdn.test/graph.png', explanationImageUrl: 'https://cdn.test/why.png', showExplanation: true, resolveMediaUrl: (value) => (typeof value === 'string' && value ? `https://cdn.test/${value}` : null), onSelectOption })}
      />,
    );
    const pictures = Array.from(document.querySelectorAll('img'));
    expect(pictures.map((img) => img.getAttribute('src'))).toEqual(['https://cdn.test/graph.png', 'https://cdn.test/five.png', 'https://cdn.test/why.png']);
    for (const picture of pictures) {
      fireEvent.error(picture);
      expect(picture.style.visibility).toBe('hidden');
    }
    fireEvent.click(screen.getByRole('radio', { name: 'Option B: image' }));
    expect(onSelectOption).toHaveBeenCalledWith(1);
  });

  it('draws the header, tabs, question card and the side panel', () => {
    const p = props();
    render(<DesktopQuizLayout {...p} />);
    expect(screen.getByRole('heading', { name: 'Mock exam' })).toBeTruthy();
    expect(screen.getByText('Ada · Use of English, Mathematics')).toBeTruthy();
    expect(screen.getByRole('timer', { name: '30:00 left' })).toBeTruthy();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Use of English  2/60', 'Mathematics  1/3']);
    expect(screen.getByRole('tab', { name: /Mathematics/ }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByText('QUESTION 2 OF 3')).toBeTruthy();
    expect(screen.getByText('Mathematics · 2022')).toBeTruthy();
    expect(screen.getAllByRole('radio').map((radio) => radio.getAttribute('aria-label'))).toEqual(['Option A: 4', 'Option B: 5', 'Option C: 6', 'Option D: 7']);
    expect(screen.getByText('1 of 3 answered')).toBeTruthy();
    const grid = screen.getByRole('complementary', { name: 'Questions in this subject' });
    expect(within(grid).getAllByRole('button').map((cell) => cell.getAttribute('aria-label'))).toEqual([
      'Question 1, answered, flagged',
      'Question 2, not answered, current',
      'Question 3, not answered',
    ]);
    expect(screen.getByText('Saved as you go. If the power goes off, open Mentorvale again and carry on from here with the same time left.')).toBeTruthy();

    fireEvent.click(screen.getByRole('tab', { name: /Use of English/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Question 3, not answered' }));
    fireEvent.click(screen.getByRole('radio', { name: 'Option C: 6' }));
    fireEvent.click(screen.getByRole('button', { name: /Flag and report/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Calculator' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save and leave' }));
    expect(p.onSelectSubject).toHaveBeenCalledWith(0);
    expect(p.onJump).toHaveBeenCalledWith(2);
    expect(p.onSelectOption).toHaveBeenCalledWith(2);
    expect([p.onToggleFlag, p.onToggleCalculator, p.onLeave].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([1, 1, 1]);
  });

  it('shows practice without a clock, the check label, the reveal and the explanation', () => {
    const { rerender } = render(<DesktopQuizLayout {...props({ mode: 'practice', timeLeft: null, nextLabel: 'Check answer', subjectYear: undefined, questionIndex: 0, question: Q1 })} />);
    expect(screen.getByRole('heading', { name: 'Practice' })).toBeTruthy();
    expect(screen.queryByRole('timer')).toBeNull();
    expect(screen.getByText('Mathematics · Mixed years')).toBeTruthy();
    expect(screen.getByRole('button', { name: /Check answer/ })).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: /Previous/ }).disabled).toBe(true);
    expect(screen.getByText(/carry on from here\.$/)).toBeTruthy();

    rerender(<DesktopQuizLayout {...props({ mode: 'practice', timeLeft: null, selectedIndex: 1, reveal: true, showExplanation: true, questionIndex: 0, question: Q1 })} />);
    expect(screen.getByRole('button', { name: /Next question/ })).toBeTruthy();
    expect(within(screen.getByRole('radio', { name: 'Option A: 4' })).getByRole('img', { name: 'Correct answer' })).toBeTruthy();
    expect(within(screen.getByRole('radio', { name: 'Option B: 5' })).getByRole('img', { name: 'Your answer is wrong' })).toBeTruthy();
    expect(screen.getByRole('note').textContent).toContain('Two and two make four.');
  });

  it('answers, moves, flags and submits from the keyboard', () => {
    const p = props();
    render(<DesktopQuizLayout {...p} />);
    press('b');
    press('N', { shiftKey: true });
    press('ArrowLeft');
    press('f');
    press('e');
    press('c', { ctrlKey: true });
    expect(p.onSelectOption).toHaveBeenCalledTimes(1);
    expect(p.onSelectOption).toHaveBeenCalledWith(1);
    expect([p.onNext, p.onPrev, p.onToggleFlag].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([1, 1, 1]);

    const input = document.createElement('input');
    document.body.append(input);
    fireEvent.keyDown(input, { key: 'a' });
    input.remove();
    expect(p.onSelectOption).toHaveBeenCalledTimes(1);

    // A question asked over the quiz keeps its keys from the quiz.
    installDialogShim();
    act(() => {
      showDialog('Vale uses Google AI', '', [{ text: 'Not now', style: 'cancel' }, { text: 'Allow' }]);
    });
    const allow = within(screen.getByRole('alertdialog')).getByRole('button', { name: 'Allow' });
    for (const key of ['a', 's', 'f', 'ArrowRight']) fireEvent.keyDown(allow, { key });
    fireEvent.keyDown(allow, { key: 'Escape' });
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    expect([p.onSelectOption, p.onNext, p.onToggleFlag].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([1, 1, 1]);

  });

  it('asks before submitting, with the count per subject; Enter submits once, Escape and Keep going close', () => {
    const p = props();
    render(<DesktopQuizLayout {...p} />);
    press('s');
    const dialog = screen.getByRole('alert');
    expect(within(dialog).getByRole('heading').textContent).toBe('60 questions not answered');
    expect(dialog.textContent).toContain('You have answered 3 of 63. Unanswered questions are marked wrong.');
    expect(within(dialog).getAllByRole('listitem').map((row) => [row.textContent, row.style.color])).toEqual([
      ['Use of English2 of 60', 'rgb(180, 83, 9)'],
      ['Mathematics1 of 3', 'rgb(180, 83, 9)'],
    ]);
    // Keys other than Escape and Enter do nothing while it is open.
    press('a');
    press('n');
    expect([p.onSelectOption, p.onNext].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([0, 0]);
    press('Escape');
    expect(screen.queryByRole('alert')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: /^Submit/ }));
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: /Keep going/ }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(p.onSubmit).not.toHaveBeenCalled();

    press('s');
    press('Enter');
    press('Enter');
    expect(p.onSubmit).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('reads the dialog title for a paper with everything answered', () => {
    render(<DesktopQuizLayout {...props({ subjects: [{ id: '2', name: 'Mathematics', total: 3, answered: 3 }] })} />);
    press('s');
    expect(within(screen.getByRole('alert')).getByRole('heading').textContent).toBe('Submit your paper?');
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: /Submit now/ }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('leaves the keys to the report sheet while it is open', () => {
    const p = props({ reportOpen: true });
    render(<DesktopQuizLayout {...p} />);
    for (const key of ['a', 'n', 'ArrowRight', 'p', 's', 'f']) press(key);
    expect([p.onSelectOption, p.onNext, p.onPrev, p.onToggleFlag].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([0, 0, 0, 0]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps a submitted quiz as it was and leads back to the result', () => {
    const p = props({ submitted: true, isSubmitting: true, onShowResult: vi.fn() });
    render(<DesktopQuizLayout {...p} />);
    fireEvent.click(screen.getByRole('radio', { name: 'Option A: 4' }));
    press('a');
    press('s');
    expect(p.onSelectOption).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('button', { name: /^Submit/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'See my result' }));
    expect(p.onShowResult).toHaveBeenCalledTimes(1);
    press('n');
    expect(p.onNext).toHaveBeenCalledTimes(1);
  });

  it('reads "Submitting…" and offers no dialog while a submission is under way', () => {
    render(<DesktopQuizLayout {...props({ isSubmitting: true })} />);
    const submit = screen.getByRole<HTMLButtonElement>('button', { name: 'Submitting…' });
    expect(submit.disabled).toBe(true);
    press('s');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows a new question from its top when the column was scrolled past it, and leaves it be otherwise', () => {
    const { container, rerender } = render(<DesktopQuizLayout {...props()} />);
    const main = container.querySelector('main') as HTMLElement;
    const column = main.parentElement as HTMLElement;
    column.getBoundingClientRect = () => ({ top: 120 }) as DOMRect;
    const cases: [string, number, Partial<DesktopQuizLayoutProps>, number][] = [
      // Scrolled down to the last question's Next: the next subject's first question starts at the top.
      ['a new subject, scrolled past the question', -300, { currentSubjectIndex: 0, questionIndex: 0, subjectName: 'Use of English' }, 0],
      ['the next question, scrolled past it', -40, { currentSubjectIndex: 0, questionIndex: 1, subjectName: 'Use of English' }, 0],
      // The question's top is in view: the palette stays where the student scrolled it.
      ['the next question, its top in view', 144, { currentSubjectIndex: 0, questionIndex: 2, subjectName: 'Use of English' }, 500],
    ];
    for (const [what, top, change, scrollTop] of cases) {
      main.getBoundingClientRect = () => ({ top }) as DOMRect;
      column.scrollTop = 500;
      rerender(<DesktopQuizLayout {...props(change)} />);
      expect(column.scrollTop, what).toBe(scrollTop);
    }
  });

  it('marks a flagged question and stops listening when it goes away', () => {
    const p = props({ flaggedCurrent: true });
    const { unmount } = render(<DesktopQuizLayout {...p} />);
    expect(screen.getByRole('button', { name: /Flagged · report again/ }).getAttribute('aria-pressed')).toBe('true');
    unmount();
    press('n');
    expect(p.onNext).not.toHaveBeenCalled();
  });
});
