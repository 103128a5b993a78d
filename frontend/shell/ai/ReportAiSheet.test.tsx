import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AiReport } from './aiReport';
import { ReportAiLink } from './ReportAiLink';
import { ReportAiSheet, SEND_FAILED } from './ReportAiSheet';

const sent = vi.hoisted(() => ({ answers: [] as ((ok: boolean) => void)[], calls: [] as AiReport[] }));
vi.mock('./aiReport', async (original) => ({
  ...(await original<typeof import('./aiReport')>()),
  sendAiReport: (report: AiReport) =>
    new Promise<boolean>((resolve) => {
      sent.calls.push(report);
      sent.answers.push(resolve);
    }),
}));
const toasts = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('../toast', () => toasts);

const REPORT = { kind: 'chat' as const, content: 'The roots are $x = 2$ and $x = -2$.', prompt: 'Solve x^2 = 4' };

function Host({ report = REPORT }: { report?: Omit<AiReport, 'reason'> | null }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <ReportAiLink color="#64748B" onPress={() => { setOpen(true); }} />
      <ReportAiSheet visible={open} report={report} onClose={() => { setOpen(false); }} />
    </>
  );
}

const answer = async (ok: boolean) => {
  await act(async () => {
    sent.answers.shift()?.(ok);
    await Promise.resolve();
  });
};
const openSheet = () => { fireEvent.click(screen.getByRole('button', { name: 'Report what Vale wrote' })); };

beforeEach(() => {
  sent.answers = [];
  sent.calls = [];
  toasts.showToast.mockClear();
});

describe('ReportAiSheet', () => {
  it('sends the report with the chosen reason, thanks the student and closes', async () => {
    render(<Host />);
    openSheet();
    expect(screen.getByRole('heading', { name: 'Report what Vale wrote' })).toBeTruthy();
    expect(screen.getByText('The roots are x = 2 and x = -2.')).toBeTruthy();
    expect(screen.getAllByRole('radio').map((radio) => radio.textContent)).toEqual(['Offensive, hateful or harmful', 'Not suitable for students', 'Wrong or misleading', 'Something else']);
    fireEvent.click(screen.getByRole('radio', { name: 'Wrong or misleading' }));
    fireEvent.click(screen.getByRole('button', { name: 'Send report' }));
    // A second press while sending does nothing.
    const busy = screen.getByRole('progressbar', { name: 'Sending' }).closest('button');
    expect(busy?.disabled).toBe(true);
    if (busy) fireEvent.click(busy);
    expect(sent.calls).toEqual([{ ...REPORT, reason: 'wrong' }]);
    await answer(true);
    expect(toasts.showToast).toHaveBeenCalledWith({ type: 'success', text1: 'Thanks for reporting', text2: 'We review every report.' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps the sheet open with its error line and the chosen reason when the send fails', async () => {
    render(<Host />);
    openSheet();
    fireEvent.click(screen.getByRole('radio', { name: 'Something else' }));
    fireEvent.click(screen.getByRole('button', { name: 'Send report' }));
    await answer(false);
    expect(screen.getByRole('alert').textContent).toBe(SEND_FAILED);
    expect(screen.getByRole('radio', { name: 'Something else' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Send report' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(sent.calls).toHaveLength(2);
  });

  it('starts again at the first reason each time it opens', () => {
    render(<Host />);
    openSheet();
    fireEvent.click(screen.getByRole('radio', { name: 'Wrong or misleading' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    openSheet();
    expect(screen.getByRole('radio', { name: 'Offensive, hateful or harmful' }).getAttribute('aria-checked')).toBe('true');
  });

  it.each([
    ['the backdrop', () => { fireEvent.click(screen.getByRole('button', { name: 'Close' })); }],
    ['the back key', () => { fireEvent.keyDown(window, { key: 'Escape' }); }],
  ])('closes from %s', (_name, close) => {
    render(<Host />);
    openSheet();
    close();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('sends nothing without a report', () => {
    render(<Host report={null} />);
    openSheet();
    fireEvent.click(screen.getByRole('button', { name: 'Send report' }));
    expect(sent.calls).toEqual([]);
  });
});
