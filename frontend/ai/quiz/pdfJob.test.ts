// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../shell/session/apiClient';
import type { AiQuizJob } from './aiQuizRecord';
import type { JobReply } from './aiQuizService';
import { PDF_JOB_FAILED, PDF_TOO_SLOW, PdfJobError } from './makeQuizRules';
import { JobStopped, runPdfJob } from './pdfJob';
import type { PickedPdf } from './pickers';

const QUIZ = { id: 'q1', title: 'Cells', questions: [] };
const PDF: PickedPdf = { uri: '', name: 'cells.pdf', size: 10, mimeType: 'application/pdf', file: null };

type Poll = JobReply | Error | { slowMs: number; reply: JobReply };
const job = (status: string, extra: Partial<AiQuizJob> = {}): JobReply => ({ job: { id: 'j1', status, pagesDone: null, pagesTotal: null, error: null, ...extra }, quiz: null });

/** A job service that answers polls from a script (the last answer repeats) and counts polls in flight. */
function service(polls: Poll[]) {
  let inFlight = 0;
  let mostAtOnce = 0;
  const asked: string[] = [];
  const queue = [...polls];
  return {
    asked,
    mostAtOnce: () => mostAtOnce,
    startPdf: vi.fn(() => Promise.resolve({ id: 'j1', status: 'queued', pagesDone: null, pagesTotal: null, error: null } as AiQuizJob | null)),
    job: vi.fn(async (id: string | number) => {
      asked.push(String(id));
      inFlight += 1;
      mostAtOnce = Math.max(mostAtOnce, inFlight);
      const next = (queue.length > 1 ? queue.shift() : queue[0]) as Poll;
      try {
        if (next instanceof Error) throw next;
        if ('slowMs' in next) {
          await new Promise((resolve) => setTimeout(resolve, next.slowMs));
          return next.reply;
        }
        return next;
      } finally {
        inFlight -= 1;
      }
    }),
  };
}

function start(given: ReturnType<typeof service>, controller = new AbortController()) {
  const labels: string[] = [];
  const outcome: { value?: unknown; error?: unknown } = {};
  void runPdfJob({ pdf: PDF, count: 5 }, { service: given, onLabel: (label) => labels.push(label), signal: controller.signal }).then(
    (value) => { outcome.value = value; },
    (error: unknown) => { outcome.error = error; },
  );
  return { labels, outcome, controller };
}

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 0, 5, 9) });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the PDF job', () => {
  it('shows the upload, then each reading and writing step, and gives the quiz when done', async () => {
    const given = service([job('reading', { pagesDone: 4, pagesTotal: 4 }), job('reading', { pagesDone: 0, pagesTotal: 0 }), job('queued'), job('writing'), { ...job('done'), quiz: QUIZ }]);
    const { labels, outcome } = start(given);
    await vi.advanceTimersByTimeAsync(0);
    expect(labels).toEqual(['Uploading your PDF…']);
    await vi.advanceTimersByTimeAsync(1999);
    expect(given.job).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(labels.at(-1)).toBe('Reading page 4 of 4…');
    await vi.advanceTimersByTimeAsync(2000);
    expect(labels.at(-1)).toBe('Opening your PDF…');
    // An unknown status leaves the label as it is.
    await vi.advanceTimersByTimeAsync(2000);
    expect(labels).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(4000);
    expect(labels.at(-1)).toBe('Writing the questions…');
    expect(outcome.value).toEqual(QUIZ);
    expect(given.asked).toEqual(['j1', 'j1', 'j1', 'j1', 'j1']);
  });

  it('goes on while done has no quiz yet', async () => {
    const given = service([job('done'), { ...job('done'), quiz: QUIZ }]);
    const { outcome } = start(given);
    await vi.advanceTimersByTimeAsync(2000);
    expect(outcome).toEqual({});
    await vi.advanceTimersByTimeAsync(2000);
    expect(outcome.value).toEqual(QUIZ);
  });

  it.each([
    ['with its reason', job('failed', { error: 'That PDF is only pictures.' }), 'That PDF is only pictures.'],
    ['without one', job('failed'), PDF_JOB_FAILED],
  ])('ends with the job\'s failure %s', async (_case, reply, message) => {
    const { outcome } = start(service([reply]));
    await vi.advanceTimersByTimeAsync(2000);
    expect(outcome.error).toBeInstanceOf(PdfJobError);
    expect((outcome.error as Error).message).toBe(message);
  });

  it('lets a poll without an answer go, and ends on one the backend refuses', async () => {
    const refused = new ApiError("We couldn't find that PDF. Please upload it again.", 404, { message: "We couldn't find that PDF. Please upload it again." });
    const given = service([new TypeError('Failed to fetch'), new DOMException('timed out', 'TimeoutError'), job('reading'), refused]);
    const { outcome } = start(given);
    await vi.advanceTimersByTimeAsync(6000);
    expect(outcome).toEqual({});
    await vi.advanceTimersByTimeAsync(2000);
    expect(outcome.error).toBe(refused);
    expect(given.job).toHaveBeenCalledTimes(4);
  });

  it('gives up 8 minutes after the upload answered, even while the backend still reads', async () => {
    const given = service([job('reading', { pagesDone: 1, pagesTotal: 30 })]);
    given.startPdf.mockImplementationOnce(
      () => new Promise((resolve) => setTimeout(() => { resolve({ id: 'j1', status: 'queued', pagesDone: null, pagesTotal: null, error: null }); }, 60_000)),
    );
    const { outcome } = start(given);
    await vi.advanceTimersByTimeAsync(60_000 + 479_999);
    expect(outcome).toEqual({});
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome.error).toBeInstanceOf(PdfJobError);
    expect((outcome.error as Error).message).toBe(PDF_TOO_SLOW);
    expect(given.job).toHaveBeenCalledTimes(240);
  });

  it('never has two polls in flight, and waits 2 s after a slow one', async () => {
    const given = service([{ slowMs: 9000, reply: job('reading') }, { ...job('done'), quiz: QUIZ }]);
    const { outcome } = start(given);
    await vi.advanceTimersByTimeAsync(2000 + 9000 + 1999);
    expect(given.job).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome.value).toEqual(QUIZ);
    expect(given.mostAtOnce()).toBe(1);
  });

  it('stops polling once its screen has gone', async () => {
    const given = service([job('reading')]);
    const { outcome, controller } = start(given);
    await vi.advanceTimersByTimeAsync(4000);
    controller.abort();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(given.job).toHaveBeenCalledTimes(2);
    expect(outcome.error).toBeInstanceOf(JobStopped);
  });

  it('fails like a failed job when the upload gives no job to follow', async () => {
    const given = service([job('reading')]);
    given.startPdf.mockResolvedValueOnce(null);
    const { outcome } = start(given);
    await vi.advanceTimersByTimeAsync(0);
    expect((outcome.error as Error).message).toBe(PDF_JOB_FAILED);
  });
});
