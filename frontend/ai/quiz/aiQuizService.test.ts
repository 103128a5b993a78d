import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushIo, useFakeClock } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { aiQuizService, CREATE_TIMEOUT_MS, REQUEST_TIMEOUT_MS, UPLOAD_TIMEOUT_MS } from './aiQuizService';
import type { PickedPdf } from './pickers';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const QUIZ = { id: 'q/1', title: 'Cells', questions: [{ question: 'Powerhouse?', options: ['Nucleus', 'Mitochondrion'], answer: 1, explanation: '' }] };
const pdf = (): PickedPdf => ({ uri: '', name: 'cells.pdf', size: 4, mimeType: 'application/pdf', file: new File(['%PDF'], 'cells.pdf', { type: 'application/pdf' }) });

describe('aiQuizService', () => {
  it('sends a photo as its Base64 image and typed notes as text, each with the count', async () => {
    backend.on('POST', '/ai-quiz', { json: { quiz: QUIZ } });
    const photo = { uri: 'data:image/jpeg;base64,QUJD', base64: 'QUJD', mimeType: 'image/jpeg' as const, width: 10, height: 10 };
    await expect(aiQuizService.create({ photo, count: 10 })).resolves.toEqual({ quiz: QUIZ });
    await aiQuizService.create({ text: 'Cells are the unit of life.' });
    expect(backend.to('POST', '/ai-quiz').map((request) => request.body)).toEqual([
      { image: { base64: 'QUJD', mimeType: 'image/jpeg' }, count: 10 },
      { text: 'Cells are the unit of life.', count: 5 },
    ]);
  });

  it('uploads the PDF with its name and the count as text, and reads the job', async () => {
    backend.on('POST', '/ai-quiz/pdf', { json: { job: { id: 'job 1', status: 'queued' } } });
    await expect(aiQuizService.startPdf({ pdf: pdf(), count: 15 })).resolves.toMatchObject({ id: 'job 1', status: 'queued' });
    const form = backend.to('POST', '/ai-quiz/pdf')[0]?.body as FormData;
    expect((form.get('pdf') as File).name).toBe('cells.pdf');
    expect(form.get('count')).toBe('15');
  });

  it('puts ids into paths as one encoded segment', async () => {
    backend
      .on('GET', '/ai-quiz/jobs/job%201%2F..', { json: { job: { id: 'job 1/..', status: 'done' }, quiz: QUIZ } })
      .on('GET', '/ai-quiz/q%2F1', { json: { quiz: QUIZ } })
      .on('POST', '/ai-quiz/q%2F1/result', { json: { ok: true } })
      .on('DELETE', '/ai-quiz/q%2F1', { status: 204 });
    await expect(aiQuizService.job('job 1/..')).resolves.toMatchObject({ job: { status: 'done' }, quiz: QUIZ });
    await expect(aiQuizService.get('q/1')).resolves.toEqual(QUIZ);
    await aiQuizService.saveResult('q/1', 3);
    await aiQuizService.remove('q/1');
    expect(backend.to('POST', '/ai-quiz/q%2F1/result')[0]?.body).toEqual({ score: 3 });
  });

  it('never rejects a score that does not reach the backend', async () => {
    backend.on('POST', '/ai-quiz/q1/result', { status: 500, json: { message: 'down' } });
    await expect(aiQuizService.saveResult('q1', 2)).resolves.toBeNull();
    backend.on('POST', '/ai-quiz/q1/result', { networkError: 'Failed to fetch' });
    await expect(aiQuizService.saveResult('q1', 2)).resolves.toBeNull();
  });

  it.each([
    ['the list', () => aiQuizService.list(), 'GET', '/ai-quiz', REQUEST_TIMEOUT_MS],
    ['a photo or typed quiz', () => aiQuizService.create({ text: 'notes' }), 'POST', '/ai-quiz', CREATE_TIMEOUT_MS],
    ['the upload', () => aiQuizService.startPdf({ pdf: pdf() }), 'POST', '/ai-quiz/pdf', UPLOAD_TIMEOUT_MS],
    ['a job poll', () => aiQuizService.job('j'), 'GET', '/ai-quiz/jobs/j', REQUEST_TIMEOUT_MS],
    ['a kept quiz', () => aiQuizService.get('q'), 'GET', '/ai-quiz/q', REQUEST_TIMEOUT_MS],
  ])('gives up on %s that never answers, with an error that carries no status', async (_case, call, method, path, timeout) => {
    useFakeClock();
    backend.on(method, path, { hang: true });
    let failure: unknown = 'still waiting';
    call().catch((error: unknown) => {
      failure = error;
    });
    await flushIo();
    await vi.advanceTimersByTimeAsync(timeout - 1);
    expect(failure).toBe('still waiting');
    await vi.advanceTimersByTimeAsync(1);
    await flushIo();
    expect(failure).toMatchObject({ name: 'TimeoutError' });
    expect((failure as { status?: number }).status).toBeUndefined();
  });
});
