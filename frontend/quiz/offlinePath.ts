// The quiz engine's way to the downloaded packs: deciding when the backend counts as unreachable,
// building a quiz from the packs and marking it on the device.
import { isLocalQuiz, isNetworkError, startOfflineQuiz, submitOfflineQuiz } from '../offline/offlineQuiz';
import { isDownloaded } from '../offline/packStore';
import type { Id } from '../shell/ids';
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

export const offlinePath: OfflinePath = { isDownloaded, isNetworkError, isLocalQuiz, startOfflineQuiz, submitOfflineQuiz };
