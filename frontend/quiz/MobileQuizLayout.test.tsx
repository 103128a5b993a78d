import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { installDialogShim } from '../desktop/dialogShim';
import { answerDialog, type ShownDialog } from '../shell/testing/dialogs';
import { lightTheme } from '../shell/theme/theme';
import { MobileQuizLayout, type MobileQuizLayoutProps } from './MobileQuizLayout';
import type { QuizQuestion } from './types';

const question = (id: string, text: string, options = ['4', '5', '6', '7']): QuizQuestion => ({
  id,
  _id: id,
  question: text,
  options: options.map((option, index) => ({ text: option, image: index === 2 ? 'opt.png' : null, isCorrect: index === 0 })),
  correctOption: 'a',
  explanation: 'Two and two make four.',
  questionImage: null,
  explanationImage: null,
  imagePosition: 'top',
  topic: null,
});

const Q1 = question('q1', 'What is 2 + 2?');
const Q2 = question('q2', 'What is 10 ÷ 2?');
const QUESTIONS = [Q1, Q2, question('q3', 'What is 3 + 3?'), question('q4', 'What is 4 + 4?')];

function props(overrides: Partial<MobileQuizLayoutProps> = {}): MobileQuizLayoutProps {
  return {
    mode: 'exam',
    timeLeft: 1800,
    formatTime: (seconds) => `${String(Math.floor((seconds ?? 0) / 60))}:${String((seconds ?? 0) % 60).padStart(2, '0')}`,
    subjects: [
      { id: '1', name: 'Use of English', total: 60, answered: 2 },
      { id: '2', name: 'Mathematics', total: 4, answered: 1 },
    ],
    currentSubjectIndex: 1,
    onSelectSubject: vi.fn(),
    question: Q2,
    questionIndex: 1,
    questionCount: 4,
    subjectName: 'Mathematics',
    subjectYear: 2022,
    questions: QUESTIONS,
    answers: { 0: 2 },
    selectedIndex: undefined,
    answeredCount: 3,
    totalQuestions: 64,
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
    resolveMediaUrl: (value) => (typeof value === 'string' ? `https://cdn.test/${value}` : null),
    onLeave: vi.fn(),
    onToggleCalculator: vi.fn(),
    ...overrides,
  };
}

const calls = (fn: unknown) => (fn as ReturnType<typeof vi.fn>).mock.calls;
const option = (letter: string) => screen.getByRole('radio', { name: new RegExp(`^Option ${letter}:`) });

beforeAll(() => {
  installDialogShim();
});
const asking = () => screen.queryByRole('alertdialog') !== null;

describe('MobileQuizLayout', () => {
  it('draws the header, tabs, progress and the question, and passes taps on', () => {
    const p = props();
    render(<MobileQuizLayout {...p} />);
    expect(screen.getByRole('timer', { name: '30:00 remaining' })).toBeTruthy();
    expect(screen.getByText('EXAM')).toBeTruthy();
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Use of English', 'Mathematics']);
    expect(screen.getByRole('tab', { name: 'Mathematics' }).getAttribute('aria-selected')).toBe('true');
    // One of four answered in this subject.
    expect(screen.getByRole('progressbar').getAttribute('aria-valuenow')).toBe('25');
    expect(screen.getByText('Question 2')).toBeTruthy();
    expect(screen.getByText('Mathematics • 2022')).toBeTruthy();
    expect(screen.getAllByRole('radio').map((radio) => radio.getAttribute('aria-label'))).toEqual(['Option A: 4', 'Option B: 5', 'Option C: 6', 'Option D: 7']);
    expect(within(option('C')).getByRole('presentation').getAttribute('src')).toBe('https://cdn.test/opt.png');
    expect(screen.queryByRole('note')).toBeNull();

    fireEvent.click(screen.getByRole('tab', { name: 'Use of English' }));
    fireEvent.click(option('D'));
    fireEvent.click(screen.getByRole('button', { name: 'Flag and report this question' }));
    fireEvent.click(screen.getByRole('button', { name: 'Calculator' }));
    fireEvent.click(screen.getByRole('button', { name: 'Go back' }));
    fireEvent.click(screen.getByRole('button', { name: 'Question 4, not answered' }));
    fireEvent.click(screen.getByRole('button', { name: /^Next/ }));
    expect(calls(p.onSelectSubject)).toEqual([[0]]);
    expect(calls(p.onSelectOption)).toEqual([[3]]);
    expect(calls(p.onJump)).toEqual([[3]]);
    expect([p.onToggleFlag, p.onToggleCalculator, p.onLeave, p.onNext].map((fn) => calls(fn).length)).toEqual([1, 1, 1, 1]);
  });

  it.each<[number, string, string]>([
    [301, 'time', lightTheme.primaryOnTint],
    [300, 'alarm', '#D97706'],
    [60, 'alarm', '#DC2626'],
  ])('the timer at %i seconds', (timeLeft, icon, color) => {
    render(<MobileQuizLayout {...props({ timeLeft })} />);
    const timer = screen.getByRole('timer');
    expect(timer.querySelector('[data-icon]')?.getAttribute('data-icon')).toBe(icon);
    expect(timer.style.color).toBe(hexToRgb(color));
  });

  it('shows practice with "Check", "Mixed years", the reveal and the explanation', () => {
    const { rerender } = render(<MobileQuizLayout {...props({ mode: 'practice', timeLeft: null, nextLabel: 'Check answer', subjectYear: undefined, selectedIndex: 1 })} />);
    expect(screen.queryByRole('timer')).toBeNull();
    expect(screen.getByText('PRACTICE')).toBeTruthy();
    expect(screen.getByText('Mathematics • Mixed years')).toBeTruthy();
    expect(screen.getByRole('button', { name: /^Check/ })).toBeTruthy();
    expect(option('B').style.borderColor).toBe(hexToRgb(lightTheme.primary));

    rerender(<MobileQuizLayout {...props({ mode: 'practice', timeLeft: null, selectedIndex: 1, reveal: true, showExplanation: true, explanationImageUrl: 'https://cdn.test/why.png' })} />);
    expect(screen.getByRole('button', { name: /^Next/ })).toBeTruthy();
    expect(option('A').style.borderColor).toBe(hexToRgb('#4CAF50'));
    expect(option('B').style.borderColor).toBe(hexToRgb('#F44336'));
    expect(option('C').style.borderColor).toBe(hexToRgb(lightTheme.border));
    const note = screen.getByRole('note', { name: 'Explanation' });
    expect(note.textContent).toContain('Two and two make four.');
    expect(within(note).getByRole('presentation').getAttribute('src')).toBe('https://cdn.test/why.png');

    rerender(<MobileQuizLayout {...props({ mode: 'practice', question: { ...Q2, explanation: '  ' }, showExplanation: true })} />);
    expect(screen.getByRole('note').textContent).toContain('No detailed explanation provided.');
  });

  it.each<[string, string, 'before' | 'after' | 'none']>([
    ['top', 'top', 'before'],
    ['above', 'above', 'before'],
    ['bottom', 'bottom', 'after'],
    ['below', 'below', 'after'],
    ['an unknown position', 'middle', 'none'],
  ])('puts the question picture for %s', (_case, imagePos, where) => {
    render(<MobileQuizLayout {...props({ mainImageUrl: 'https://cdn.test/graph.png', imagePos })} />);
    const section = screen.getByRole('region', { name: 'Question' });
    const picture = Array.from(section.querySelectorAll('img')).find((img) => img.getAttribute('src') === 'https://cdn.test/graph.png');
    const text = within(section).getByText('What is 10 ÷ 2?');
    if (where === 'none') {
      expect(picture).toBeUndefined();
      return;
    }
    expect(picture).toBeDefined();
    const following = (picture as HTMLElement).compareDocumentPosition(text) & Node.DOCUMENT_POSITION_FOLLOWING;
    expect(following !== 0).toBe(where === 'before');
  });

  it('leaves a picture that fails to load blank', () => {
    render(<MobileQuizLayout {...props({ mainImageUrl: 'https://cdn.test/missing.png' })} />);
    const picture = screen.getByRole('region', { name: 'Question' }).querySelector('img') as HTMLImageElement;
    expect(picture.style.visibility).toBe('visible');
    fireEvent.error(picture);
    expect(picture.style.visibility).toBe('hidden');
  });

  it('shows the flagged state of the flag button', () => {
    render(<MobileQuizLayout {...props({ flaggedCurrent: true })} />);
    const flag = screen.getByRole('button', { name: 'Flagged. Report this question again' });
    expect(flag.textContent).toBe('Flagged');
    expect(flag.querySelector('[data-icon]')?.getAttribute('data-icon')).toBe('flag');
  });

  describe('submit confirmation', () => {
    it.each<[string, Partial<MobileQuizLayoutProps>, ShownDialog]>([
      ['some unanswered', { answeredCount: 37, totalQuestions: 40 }, { title: '3 questions unanswered', message: 'You have answered 37 of 40. Unanswered questions are marked wrong.', buttons: ['Keep going', 'Submit'] }],
      ['all answered', { answeredCount: 40, totalQuestions: 40 }, { title: 'Submit your quiz?', message: 'All 40 answered. Ready to submit?', buttons: ['Cancel', 'Submit'] }],
    ])('from the header, %s: confirming submits', (_case, overrides, shown) => {
      const p = props(overrides);
      render(<MobileQuizLayout {...p} />);
      fireEvent.click(screen.getByRole('button', { name: 'Submit' }));
      expect(p.onSubmit).not.toHaveBeenCalled();
      expect(answerDialog('Submit')).toEqual(shown);
      expect(calls(p.onSubmit)).toHaveLength(1);
    });

    it('"Keep going" submits nothing', () => {
      const p = props();
      render(<MobileQuizLayout {...p} />);
      fireEvent.click(screen.getByRole('button', { name: 'Submit' }));
      answerDialog('Keep going');
      expect(asking()).toBe(false);
      expect(p.onSubmit).not.toHaveBeenCalled();
    });

    it('from the grid sheet\'s "Submit quiz"', () => {
      const p = props();
      render(<MobileQuizLayout {...p} />);
      fireEvent.click(screen.getByRole('button', { name: /Open the question grid$/ }));
      fireEvent.click(screen.getByRole('button', { name: 'Submit quiz' }));
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(answerDialog('Submit').title).toBe('61 questions unanswered');
      expect(calls(p.onSubmit)).toHaveLength(1);
    });

    it('asks nothing while a submission is under way', () => {
      const p = props({ isSubmitting: true });
      render(<MobileQuizLayout {...p} />);
      fireEvent.click(screen.getByRole('button', { name: 'Submit' }));
      fireEvent.click(screen.getByRole('button', { name: /Open the question grid$/ }));
      fireEvent.click(screen.getByRole('button', { name: 'Submit quiz' }));
      expect(asking()).toBe(false);
      expect(p.onSubmit).not.toHaveBeenCalled();
    });

    it('opens when the engine asks (an exam\'s last Next), and takes the request up once', () => {
      const p = props({ onDismissSubmitAsk: vi.fn() });
      const { rerender } = render(<MobileQuizLayout {...p} />);
      expect(asking()).toBe(false);
      rerender(<MobileQuizLayout {...p} submitAsked />);
      expect(calls(p.onDismissSubmitAsk)).toHaveLength(1);
      rerender(<MobileQuizLayout {...p} submitAsked timeLeft={1799} />);
      // One question, not one per redraw.
      answerDialog('Keep going');
      expect(asking()).toBe(false);
      expect(p.onSubmit).not.toHaveBeenCalled();
    });
  });

  it('once submitted: "Result" brings the result back, answers stay and nothing is submitted again', () => {
    const p = props({ submitted: true, onShowResult: vi.fn(), selectedIndex: 0 });
    render(<MobileQuizLayout {...p} />);
    expect(screen.queryByRole('button', { name: 'Submit' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Result' }));
    expect(calls(p.onShowResult)).toHaveLength(1);
    fireEvent.click(option('B'));
    expect(p.onSelectOption).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: /Open the question grid$/ }));
    expect(screen.queryByRole('button', { name: 'Submit quiz' })).toBeNull();
    expect(asking()).toBe(false);
  });

  it('gives every option a letter, however many there are', () => {
    const many = question('q9', 'Pick one', ['1', '2', '3', '4', '5', '6', '7']);
    render(<MobileQuizLayout {...props({ question: many })} />);
    expect(screen.getAllByRole('radio').map((radio) => radio.getAttribute('aria-label')?.split(':')[0])).toEqual(['Option A', 'Option B', 'Option C', 'Option D', 'Option E', 'Option F', 'Option G']);
  });
});

function hexToRgb(hex: string): string {
  const value = Number.parseInt(hex.slice(1), 16);
  return `rgb(${String((value >> 16) & 255)}, ${String((value >> 8) & 255)}, ${String(value & 255)})`;
}
