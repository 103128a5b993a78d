// Guest sample practice: the subject list and a few real past questions of one subject, handed to
// the AI quiz player's guest form. Both requests are sent without a session, as a guest has none.
import { apiClient } from '../shell/session/apiClient';
import { idText } from '../shell/ids';
import { isRecord } from '../shell/json';
import { normaliseSubjects, type Subject } from '../shell/subjects';
import type { AiQuizParam } from '../ai/quiz/routes';
import { refusalText } from '../ai/quiz/makeQuizRules';

export const GUEST_TIMEOUT_MS = 15_000;

export const GUEST_TEXTS = {
  title: 'Try practice questions',
  subtitle: '5 free past questions per subject',
  intro: "Pick a subject and try five real past questions. You'll see each answer, and why, as you go.",
  tryAgain: 'Try again',
  signUp: 'Create a free account',
  pitch: 'With an account you keep your scores, practise full papers and sit timed mock exams.',
} as const;

export const SUBJECTS_FAILED = "Couldn't load the subjects. Check your connection and try again.";
export const SAMPLE_FAILED = "Couldn't open those questions. Check your connection and try again.";

export const noSamplesText = (name: string) => `There are no sample questions for ${name} yet. Try another subject.`;
export const rowLabel = (name: string) => `Try ${name} questions`;

// The backend's reason when it gives one; a lost request, or a refusal without a reason, the fallback.
export const subjectsFailureText = (error: unknown) => refusalText(error, SUBJECTS_FAILED);
export const sampleFailureText = (error: unknown) => refusalText(error, SAMPLE_FAILED);

/** The guest quiz of one subject's sample, or null when the reply holds no questions. */
export function guestQuiz(subject: Subject, reply: unknown): AiQuizParam | null {
  const questions = isRecord(reply) ? reply.questions : undefined;
  if (!Array.isArray(questions) || questions.length === 0) return null;
  return { id: `guest-${idText(subject.id)}`, title: `${subject.name}: try it`, subject: subject.name, questions: questions as unknown[] };
}

export const guestPracticeService = {
  async subjects(): Promise<Subject[]> {
    const { data } = await apiClient.get('/subjects', undefined, { timeoutMs: GUEST_TIMEOUT_MS, anonymous: true });
    return normaliseSubjects(data);
  },
  async sample(subject: Subject): Promise<unknown> {
    const { data } = await apiClient.get('/questions/guest-sample', { subjectId: idText(subject.id) }, { timeoutMs: GUEST_TIMEOUT_MS, anonymous: true });
    return data;
  },
};

export type GuestPracticeService = typeof guestPracticeService;
