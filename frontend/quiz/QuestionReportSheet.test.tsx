import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { NOT_SET_UP, OPEN_FAILED, QuestionReportSheet, type QuestionReportSheetProps, reportPreviewLine } from './QuestionReportSheet';

const mocks = vi.hoisted(() => ({
  numbers: [] as ((number: string | null) => void)[],
  sends: [] as ((sent: boolean) => void)[],
  sent: [] as { number: unknown; text: string }[],
}));
vi.mock('./questionReport', async (original) => ({
  ...(await original<typeof import('./questionReport')>()),
  getReportNumber: () => new Promise<string | null>((resolve) => mocks.numbers.push(resolve)),
  sendReport: (number: unknown, text: string) =>
    new Promise<boolean>((resolve) => {
      mocks.sent.push({ number, text });
      mocks.sends.push(resolve);
    }),
}));

const REPORT = { questionId: 'q9', subjectName: 'Physics', year: 2022, position: 4, total: 40, questionText: 'A $5\\,kg$ mass falls freely.' };

const answerNumber = async (number: string | null) => {
  await act(async () => {
    mocks.numbers.shift()?.(number);
    await Promise.resolve();
  });
};
const answerSend = async (sent: boolean) => {
  await act(async () => {
    mocks.sends.shift()?.(sent);
    await Promise.resolve();
  });
};

function renderSheet(props: Partial<QuestionReportSheetProps> = {}) {
  const onClose = vi.fn();
  const onSent = vi.fn();
  const view = render(<QuestionReportSheet visible report={REPORT} onClose={onClose} onSent={onSent} {...props} />);
  return { ...view, onClose, onSent };
}

beforeEach(() => {
  mocks.numbers = [];
  mocks.sends = [];
  mocks.sent = [];
});

describe('reportPreviewLine', () => {
  it.each<[string, Partial<Parameters<typeof reportPreviewLine>[0]>, string]>([
    ['a bank number the student can quote', { questionId: 482 }, 'Physics · 2022 · Question 4 of 40 · No. 482'],
    ['no internal id', { questionId: '65a1f0c2e4b0a1b2c3d4e5f6' }, 'Physics · 2022 · Question 4 of 40'],
    ['the place without a total', { questionId: null, total: undefined }, 'Physics · 2022 · Question 4'],
    ['only what is known', { questionId: '17', year: undefined, position: undefined }, 'Physics · No. 17'],
  ])('shows %s', (_case, change, line) => {
    expect(reportPreviewLine({ ...REPORT, ...change })).toBe(line);
  });
});

describe('QuestionReportSheet', () => {
  it('sends the chosen reason to the report number, then tells the screen and closes', async () => {
    const { onClose, onSent } = renderSheet({ timed: true });
    expect(screen.getByText('Physics · 2022 · Question 4 of 40')).toBeTruthy();
    // The question reads as in the quiz: typeset maths, no TeX source.
    const preview = document.querySelector('[data-part="preview"]') as HTMLElement;
    expect(preview.querySelector('math')).not.toBeNull();
    expect(preview.textContent).not.toContain('$');
    expect(screen.getByRole('progressbar', { name: 'Loading' })).toBeTruthy();
    await answerNumber('2348030001111');

    expect(screen.getAllByRole('radio').map((radio) => radio.getAttribute('aria-checked'))).toEqual(['true', 'false', 'false', 'false', 'false']);
    expect(screen.getByText("Your exam clock keeps running while you're in WhatsApp.")).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'A picture is missing or wrong' }));
    fireEvent.click(screen.getByRole('button', { name: 'Send on WhatsApp' }));
    // A second press while the link is being opened sends nothing more.
    const busy = screen.getByRole('progressbar', { name: 'Sending' }).closest('button');
    if (busy) fireEvent.click(busy);
    expect(mocks.sent).toHaveLength(1);
    expect(mocks.sent[0]?.number).toBe('2348030001111');
    expect(mocks.sent[0]?.text).toContain('\nProblem: A picture is missing or wrong\n');
    expect(mocks.sent[0]?.text).toContain('\nQuestion 4 of 40 in my paper\n');

    await answerSend(true);
    expect(onSent).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('stays open with the error line when WhatsApp does not open, and reports nothing as sent', async () => {
    const { onClose, onSent } = renderSheet();
    await answerNumber('2348030001111');
    expect(screen.queryByText("Your exam clock keeps running while you're in WhatsApp.")).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Send on WhatsApp' }));
    await answerSend(false);
    expect(screen.getByRole('alert').textContent).toBe(OPEN_FAILED);
    expect(onSent).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Just keep it flagged' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('says reporting is not set up when there is no number', async () => {
    const { onClose } = renderSheet();
    await answerNumber(null);
    expect(screen.getByText(NOT_SET_UP)).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Send on WhatsApp' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('starts each opening afresh and drops a number that answers after the sheet closed', async () => {
    const { rerender, onClose } = renderSheet();
    await answerNumber('2348030001111');
    fireEvent.click(screen.getByRole('radio', { name: 'Something else' }));
    rerender(<QuestionReportSheet visible={false} report={REPORT} onClose={onClose} />);
    rerender(<QuestionReportSheet visible report={REPORT} onClose={onClose} />);
    rerender(<QuestionReportSheet visible={false} report={REPORT} onClose={onClose} />);
    rerender(<QuestionReportSheet visible report={REPORT} onClose={onClose} />);
    // The first of these two openings answers late, with no number: the current opening ignores it.
    await answerNumber(null);
    expect(screen.queryByText(NOT_SET_UP)).toBeNull();
    await answerNumber('2348030001111');
    expect(screen.getByRole('radio', { name: 'The marked answer is wrong' }).getAttribute('aria-checked')).toBe('true');
  });

  it('slides up once per opening, however often the screen behind it redraws', async () => {
    const animate = vi.fn<(frames: unknown) => { cancel: () => void }>(() => ({ cancel: vi.fn() }));
    Object.defineProperty(HTMLElement.prototype, 'animate', { value: animate, configurable: true, writable: true });
    try {
      const { rerender } = renderSheet();
      await answerNumber(null);
      const slides = () => animate.mock.calls.filter(([frames]) => JSON.stringify(frames).includes('translateY')).length;
      expect(slides()).toBe(1);
      const latest = vi.fn();
      for (const onClose of [vi.fn(), vi.fn(), latest]) rerender(<QuestionReportSheet visible report={REPORT} onClose={onClose} />);
      expect(slides()).toBe(1);
      fireEvent.keyDown(window, { key: 'Escape' });
      expect(latest).toHaveBeenCalledTimes(1);
    } finally {
      Reflect.deleteProperty(HTMLElement.prototype, 'animate');
    }
  });

  it('closes on Escape and on the backdrop', async () => {
    const { onClose } = renderSheet();
    await answerNumber(null);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
