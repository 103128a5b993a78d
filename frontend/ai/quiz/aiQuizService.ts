// The backend's quiz-from-notes area: making a quiz from a photo or typed notes, a PDF followed as
// a background job, and the kept quizzes. Every request has a time-out, so a stalled one fails
// like any other lost request (without a status) and never leaves a screen waiting for good.
import { apiClient } from '../../shell/session/apiClient';
import { type Id, pathId } from '../../shell/ids';
import { isRecord } from '../../shell/json';
import { type AiQuizJob, type AiQuizRecord, type AiQuizSummary, quizJob, quizRecord, quizSummaries } from './aiQuizRecord';
import type { PickedPdf, PickedPhoto } from './pickers';

export const DEFAULT_QUESTION_COUNT = 5;
/** Reading a page and writing its questions takes the AI service a while. */
export const CREATE_TIMEOUT_MS = 120_000;
/** Up to 30 MB on a slow line; the job's own deadline starts once this has answered. */
export const UPLOAD_TIMEOUT_MS = 300_000;
export const REQUEST_TIMEOUT_MS = 15_000;

export interface CreateRequest {
  text?: string;
  photo?: PickedPhoto | null;
  count?: number;
}

export interface PdfRequest {
  pdf: PickedPdf;
  count?: number;
}

export interface JobReply {
  job: AiQuizJob | null;
  /** Present once the job is done. */
  quiz: AiQuizRecord | null;
}

const quizPath = (id: Id, rest = '') => `/ai-quiz/${pathId(id)}${rest}`;
const field = (data: unknown, name: string): unknown => (isRecord(data) ? data[name] : undefined);

export const aiQuizService = {
  async list(): Promise<{ quizzes: AiQuizSummary[] }> {
    const { data } = await apiClient.get('/ai-quiz', undefined, { timeoutMs: REQUEST_TIMEOUT_MS });
    return { quizzes: quizSummaries(data) };
  },

  async create({ text, photo, count = DEFAULT_QUESTION_COUNT }: CreateRequest): Promise<{ quiz: AiQuizRecord | null }> {
    const body = photo ? { image: { base64: photo.base64, mimeType: photo.mimeType }, count } : { text: text ?? '', count };
    const { data } = await apiClient.post('/ai-quiz', body, { timeoutMs: CREATE_TIMEOUT_MS });
    return { quiz: quizRecord(field(data, 'quiz')) };
  },

  async startPdf({ pdf, count = DEFAULT_QUESTION_COUNT }: PdfRequest): Promise<AiQuizJob | null> {
    // The desktop's file chooser always gives the file itself.
    if (!pdf.file) throw new Error('The PDF could not be read.');
    const form = new FormData();
    form.append('pdf', pdf.file, pdf.name);
    form.append('count', String(count));
    const { data } = await apiClient.upload('/ai-quiz/pdf', form, { timeoutMs: UPLOAD_TIMEOUT_MS });
    return quizJob(field(data, 'job'));
  },

  async job(jobId: Id): Promise<JobReply> {
    const { data } = await apiClient.get(`/ai-quiz/jobs/${pathId(jobId)}`, undefined, { timeoutMs: REQUEST_TIMEOUT_MS });
    const quiz = field(data, 'quiz');
    return { job: quizJob(field(data, 'job')), quiz: quiz === undefined || quiz === null ? null : quizRecord(quiz) };
  },

  async get(quizId: Id): Promise<AiQuizRecord | null> {
    const { data } = await apiClient.get(quizPath(quizId), undefined, { timeoutMs: REQUEST_TIMEOUT_MS });
    return quizRecord(field(data, 'quiz'));
  },

  /** Never rejects: a score that does not reach the backend is simply not kept. */
  async saveResult(quizId: Id, score: number): Promise<unknown> {
    try {
      const { data } = await apiClient.post(quizPath(quizId, '/result'), { score }, { timeoutMs: REQUEST_TIMEOUT_MS });
      return data;
    } catch {
      return null;
    }
  },

  async remove(quizId: Id): Promise<unknown> {
    const { data } = await apiClient.delete(quizPath(quizId), { timeoutMs: REQUEST_TIMEOUT_MS });
    return data;
  },
};

export type AiQuizService = typeof aiQuizService;
