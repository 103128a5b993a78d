import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { type AdmissionGoalRecord, type CutoffResult, EMPTY_GOAL } from '../admission/admissionService';
import { flushIo } from '../shell/testing/clock';
import { type CutoffLookup, DesktopQuizResult, type DesktopQuizResultProps } from './DesktopQuizResult';

const GOAL: AdmissionGoalRecord = { ...EMPTY_GOAL, universityId: 12, universityName: 'University of Lagos', courseId: 30, courseName: 'Law' };
const verified = (jambCutoff: number): CutoffResult => ({
  status: 'verified',
  source: 'api',
  data: { jambCutoff, postUtmeCutoff: null, aggregateCutoff: null, year: 2025, courseName: 'Law', source: { name: null, url: null } },
});

function lookup(goal: AdmissionGoalRecord, answer: CutoffResult | Error): CutoffLookup & { getCutoff: ReturnType<typeof vi.fn> } {
  return {
    loadGoal: vi.fn(() => Promise.resolve(goal)),
    getCutoff: vi.fn(() => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer))),
  };
}

const SUBJECTS = [
  { name: 'Use of English', score: 55, outOf: 60, correct: 33 },
  { name: 'Physics', score: 60, outOf: 40, correct: 24 },
  { name: 'Chemistry', score: 50, outOf: 40, correct: 20 },
  { name: 'Biology', score: 50, outOf: 40, correct: 20 },
];

async function show(overrides: Partial<DesktopQuizResultProps> & { admission: CutoffLookup }) {
  const props: DesktopQuizResultProps = {
    finalScore: 215,
    finalTotal: 400,
    subjects: SUBJECTS,
    topics: [],
    totalQuestions: 180,
    correct: 97,
    minutes: 42,
    onReview: vi.fn(),
    onHome: vi.fn(),
    ...overrides,
  };
  const view = render(<DesktopQuizResult {...props} />);
  await act(flushIo);
  return { ...view, props };
}

const headline = () => screen.getByRole('heading', { level: 1 }).textContent;

describe('DesktopQuizResult', () => {
  it('compares a four-subject paper with the verified cut-off of the admission target', async () => {
    const admission = lookup(GOAL, verified(200));
    const { props } = await show({ admission });
    expect(admission.getCutoff).toHaveBeenCalledWith({ universityId: 12, courseId: 30 });
    expect(headline()).toBe('15 above the cutoff');
    expect(screen.getByText("Law's 2025 JAMB cutoff was 200.")).toBeTruthy();
    expect(screen.getByRole('article', { name: 'Physics' }).textContent).toBe('Physics60 / 10024 of 40 right');
    fireEvent.click(screen.getByRole('button', { name: 'Review my answers' }));
    fireEvent.click(screen.getByRole('button', { name: 'Back to Home' }));
    expect(props.onReview).toHaveBeenCalledTimes(1);
    expect(props.onHome).toHaveBeenCalledTimes(1);
  });

  it('reads one mark short at 199 against 200', async () => {
    await show({ admission: lookup(GOAL, verified(200)), finalScore: 199 });
    expect(headline()).toBe('1 mark short of the cutoff');
  });

  it.each<[string, Partial<DesktopQuizResultProps>, AdmissionGoalRecord, CutoffResult | Error, boolean]>([
    ['a three-subject paper', { finalTotal: 300, finalScore: 161, subjects: SUBJECTS.slice(1) }, GOAL, verified(200), false],
    ['no target course', {}, { ...GOAL, courseId: null }, verified(200), false],
    ['a verified cut-off of 0', {}, GOAL, verified(0), true],
    ['an unverified cut-off', {}, GOAL, { status: 'unverified', data: null }, true],
    ['a failed look-up', {}, GOAL, new Error('offline'), true],
  ])('keeps the plain headline for %s', async (_case, overrides, goal, answer, asked) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const admission = lookup(goal, answer);
    await show({ admission, ...overrides });
    expect(admission.getCutoff).toHaveBeenCalledTimes(asked ? 1 : 0);
    expect(headline()).toBe('Good, with room to grow');
    expect(screen.getByText('97 of 180 questions right in 42 minutes.')).toBeTruthy();
  });

  it('drops a cut-off that arrives after the view has closed', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let answer: (value: CutoffResult) => void = () => undefined;
    const admission: CutoffLookup = { loadGoal: () => Promise.resolve(GOAL), getCutoff: () => new Promise((resolve) => { answer = resolve; }) };
    const { unmount } = await show({ admission });
    unmount();
    await act(async () => {
      answer(verified(200));
      await flushIo();
    });
    expect(error).not.toHaveBeenCalled();
  });

  it('lists the weak topics with what was right', async () => {
    await show({ admission: lookup(EMPTY_GOAL, verified(200)), topics: [{ subject: 'Physics', topic: 'Optics', wrong: 3, total: 4 }] });
    const section = screen.getByRole('region', { name: 'Where you lost the most marks' });
    expect(section.textContent).toContain('OpticsPhysics · 1 of 4 right');
  });
});
