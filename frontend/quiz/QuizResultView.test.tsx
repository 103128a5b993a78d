import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { QuizResultModal, QuizResultView, type QuizResultViewProps } from './QuizResultView';

// The build may come without vector drawing; the ring then has a plain stand-in.
const drawing = vi.hoisted(() => ({ on: true }));
vi.mock('../shell/widgets/svgLib', async (importOriginal) => {
  const real = await importOriginal<typeof import('../shell/widgets/svgLib')>();
  return {
    ...real,
    get svgLib() {
      return drawing.on ? real.svgLib : null;
    },
  };
});

const SUBJECTS = [
  { name: 'Use of English', score: 75, outOf: 60, correct: 45 },
  { name: 'Mathematics', score: 55, outOf: 40, correct: 22 },
  { name: 'Physics', score: 30, outOf: 40, correct: 12 },
  { name: 'Chemistry', score: 0, outOf: 0, correct: 0 },
];
const TOPICS = [
  { subject: 'Physics', topic: 'Waves', wrong: 6, total: 8 },
  { subject: 'Mathematics', topic: 'Probability', wrong: 4, total: 6 },
];

function props(overrides: Partial<QuizResultViewProps> = {}): QuizResultViewProps {
  return {
    finalScore: 280,
    finalTotal: 400,
    correct: 25,
    total: 40,
    answered: 30,
    subjects: SUBJECTS,
    topics: TOPICS,
    minutes: 42,
    modeLabel: 'Mock exam',
    onReview: vi.fn(),
    onHome: vi.fn(),
    ...overrides,
  };
}

const tile = (name: string) => within(screen.getByRole('group', { name })).getByText(/^\d+$/).textContent;
const headline = () => screen.getByRole('heading', { level: 1 }).textContent;

afterEach(() => {
  drawing.on = true;
});

describe('QuizResultView', () => {
  it('draws the score band, the tiles, the subjects and the topics to revise', () => {
    const p = props();
    render(<QuizResultView {...p} />);
    expect(headline()).toBe('Excellent work!');
    expect(screen.getByRole('img', { name: 'Vale, your study companion, looking celebrating' })).toBeTruthy();
    expect(screen.getByText('4 subjects · Mock exam · 42 min')).toBeTruthy();
    const ring = screen.getByRole('img', { name: '280 out of 400' });
    expect(ring.textContent).toBe('280out of 400');
    const arc = ring.querySelector('[data-part="score-arc"]') as SVGCircleElement;
    const [filled, whole] = (arc.getAttribute('stroke-dasharray') ?? '').split(' ').map(Number);
    expect((filled ?? 0) / (whole ?? 1)).toBeCloseTo(0.7);
    expect(arc.getAttribute('stroke-width')).toBe('12');
    expect(screen.getByText('25 of 40 questions right')).toBeTruthy();
    expect([tile('Right'), tile('Wrong'), tile('Skipped')]).toEqual(['25', '5', '10']);

    const bySubject = screen.getByRole('region', { name: 'By subject' });
    const rows = Array.from(bySubject.querySelectorAll<HTMLElement>('[data-part="subject-row"]'));
    expect(rows.map((row) => row.textContent)).toEqual(['Use of English45/60  ·  75%', 'Mathematics22/40  ·  55%', 'Physics12/40  ·  30%', 'Chemistry0/0  ·  0%']);
    const bars = rows.map((row) => row.querySelector<HTMLElement>('[data-part="subject-bar"]')?.style);
    expect(bars.map((bar) => [bar?.width, bar?.background])).toEqual([
      ['75%', 'rgb(22, 163, 74)'],
      ['55%', 'rgb(217, 119, 6)'],
      ['30%', 'rgb(220, 38, 38)'],
      ['2%', 'rgb(220, 38, 38)'],
    ]);

    const revise = screen.getByRole('region', { name: 'Revise next' });
    expect(revise.textContent).toContain('Waves  ·  Physics6 wrong');
    expect(revise.textContent).toContain('Probability  ·  Mathematics4 wrong');

    fireEvent.click(screen.getByRole('button', { name: 'Review answers' }));
    fireEvent.click(screen.getByRole('button', { name: 'Home' }));
    expect([p.onReview, p.onHome].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([1, 1]);
  });

  it.each<[number, string, string]>([
    [199, 'Good effort!', 'happy'],
    [196, "Keep going, you'll get there", 'encouraging'],
  ])('%i of 400', (finalScore, text, mood) => {
    render(<QuizResultView {...props({ finalScore })} />);
    expect(headline()).toBe(text);
    expect(screen.getByRole('img', { name: `Vale, your study companion, looking ${mood}` })).toBeTruthy();
  });

  it('a one-question practice without subjects or topics: no cards, no minutes, singular words', () => {
    render(<QuizResultView {...props({ finalScore: 0, finalTotal: 0, correct: 1, total: 1, answered: 1, subjects: [], topics: [], minutes: 0, modeLabel: 'Practice' })} />);
    expect(screen.getByText('Practice')).toBeTruthy();
    expect(screen.getByText('1 of 1 question right')).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'By subject' })).toBeNull();
    expect(screen.queryByRole('region', { name: 'Revise next' })).toBeNull();
    const arc = screen.getByRole('img', { name: '0 out of 0' }).querySelector('[data-part="score-arc"]');
    expect(Number((arc?.getAttribute('stroke-dasharray') ?? '').split(' ')[0])).toBe(0);
  });

  it('names two subjects and leaves the subtitle out when there is nothing to say', () => {
    const { rerender } = render(<QuizResultView {...props({ subjects: SUBJECTS.slice(0, 2), minutes: 0, modeLabel: 'Practice' })} />);
    expect(screen.getByText('Use of English & Mathematics · Practice')).toBeTruthy();
    rerender(<QuizResultView {...props({ subjects: [], minutes: 0, modeLabel: '' })} />);
    expect(screen.getByRole('heading', { level: 1 }).nextElementSibling).toBeNull();
  });

  it('draws a plain ring of the same size where there is no vector drawing', () => {
    drawing.on = false;
    render(<QuizResultView {...props()} />);
    const ring = screen.getByRole('img', { name: '280 out of 400' });
    expect(ring.querySelector('svg')).toBeNull();
    const plain = ring.firstElementChild as HTMLElement;
    expect([plain.style.width, plain.style.height, plain.style.borderWidth]).toEqual(['168px', '168px', '12px']);
  });
});

describe('QuizResultModal', () => {
  it('is a dialog whose close request (Escape) is passed on', () => {
    const onClose = vi.fn();
    render(
      <QuizResultModal onClose={onClose}>
        <p>inside</p>
      </QuizResultModal>,
    );
    expect(screen.getByRole('dialog', { name: 'Your result' }).textContent).toBe('inside');
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
