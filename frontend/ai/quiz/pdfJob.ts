// A PDF becomes a quiz as a background job on the backend: the file is uploaded, then the job is
// asked after every 2 s until it is done, has failed, or 8 minutes have passed since the upload.
import { errorStatus } from '../../shell/session/apiClient';
import type { AiQuizRecord } from './aiQuizRecord';
import type { AiQuizService, PdfRequest } from './aiQuizService';
import { jobLabel, LABELS, PDF_JOB_FAILED, PDF_TOO_SLOW, PdfJobError } from './makeQuizRules';

export const JOB_DEADLINE_MS = 480_000;
export const POLL_EVERY_MS = 2000;

/** The loop ended because its screen went away; nobody is waiting for its answer. */
export class JobStopped extends Error {
  override name = 'JobStopped';
}

export interface PdfJobOptions {
  service: Pick<AiQuizService, 'startPdf' | 'job'>;
  onLabel: (label: string) => void;
  /** Aborted when the screen goes: no poll is made after that. */
  signal: AbortSignal;
  now?: () => number;
}

function pause(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    signal.addEventListener('abort', done, { once: true });
    function done() {
      clearTimeout(timer);
      signal.removeEventListener('abort', done);
      resolve();
    }
  });
}

/**
 * The quiz the job made. Fails with a `PdfJobError` when the job fails or runs out of time, with the
 * poll's error when the backend refuses a poll, and with `JobStopped` once the signal is aborted.
 * A poll that gets no answer (no network, a time-out) is let go and the loop goes on.
 */
export async function runPdfJob(request: PdfRequest, { service, onLabel, signal, now = Date.now }: PdfJobOptions): Promise<AiQuizRecord> {
  const stopIfGone = () => {
    if (signal.aborted) throw new JobStopped();
  };
  onLabel(LABELS.uploading);
  let job = await service.startPdf(request);
  stopIfGone();
  if (!job) throw new PdfJobError(PDF_JOB_FAILED);
  const deadline = now() + JOB_DEADLINE_MS;
  for (;;) {
    if (now() >= deadline) throw new PdfJobError(PDF_TOO_SLOW);
    await pause(POLL_EVERY_MS, signal);
    stopIfGone();
    let reply;
    try {
      reply = await service.job(job.id);
    } catch (error) {
      stopIfGone();
      if (errorStatus(error) !== null) throw error;
      continue;
    }
    stopIfGone();
    if (!reply.job) continue;
    job = reply.job;
    if (job.status === 'failed') throw new PdfJobError(job.error ?? PDF_JOB_FAILED);
    if (job.status === 'done' && reply.quiz) return reply.quiz;
    const label = jobLabel(job);
    if (label !== null) onLabel(label);
  }
}
