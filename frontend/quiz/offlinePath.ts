// The quiz engine's way to the downloaded packs: deciding when the backend counts as unreachable,
// building a quiz from the packs and marking it on the device.
import type { Id } from '../shell/ids';
import { isRecord } from '../shell/json';
import type { QuizMode, QuizResult, QuizSession, QuizSubject, QuizSubmission } from './types';

export interface OfflineQuizRequest {
  mode: QuizMode;
  subjects: readonly QuizSubject[];
  durationInMinutes: number | null;
  /** Subject id (as text) to its name. */
  names?: Readonly<Record<string, string>>;
}

export interface OfflinePath {
  /** Whether the subject's pack is on the device. */
  isDownloaded(subjectId: Id): Promise<boolean>;
  /** A failure without an HTTP status: no network, or a time-out. */
  isNetworkError(error: unknown): boolean;
  isLocalQuiz(quizId: unknown): boolean;
  /** Rejects with a message for the student when the packs cannot make the quiz. */
  startOfflineQuiz(request: OfflineQuizRequest): Promise<QuizSession>;
  submitOfflineQuiz(quizId: string, submission: QuizSubmission): Promise<QuizResult>;
}

export const OFFLINE_NOT_READY_MESSAGE = "You're offline, and this device has no downloaded subjects yet. Connect to the internet to start this quiz.";

/** Without the packs on the device: nothing counts as downloaded and no quiz is built offline. */
export const noOfflinePath: OfflinePath = {
  isDownloaded: () => Promise.resolve(false),
  isNetworkError: (error) => {
    const status = isRecord(error) || error instanceof Error ? (error as unknown as Record<string, unknown>).status : undefined;
    return status === undefined || status === null || status === 0;
  },
  isLocalQuiz: (quizId) => (typeof quizId === 'string' || typeof quizId === 'number') && String(quizId).startsWith('local-'),
  startOfflineQuiz: () => Promise.reject(new Error(OFFLINE_NOT_READY_MESSAGE)),
  submitOfflineQuiz: () => Promise.reject(new Error('This offline quiz could not be found to mark.')),
};

export const offlinePath: OfflinePath = noOfflinePath;
