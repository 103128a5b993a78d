// The quiz engine's way to the downloaded packs: deciding when the backend counts as unreachable,
// building a quiz from the packs and marking it on the device.
import { type FlushReport, type HandedIn, isLocalQuiz, isNetworkError, keepForLater, markOnDevice, onHandedIn, type OnDeviceRequest, sendNow, startOfflineQuiz, submitOfflineQuiz } from '../offline/offlineQuiz';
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
  /**
   * Marks on the device, from the downloaded packs, a quiz the backend started but whose
   * submission found no network, and queues it for the backend like an offline quiz. Rejects
   * with an `OfflineUnavailable` message when a subject is not downloaded or a question is not in
   * its pack. Optional so that a path without packs can leave it out.
   */
  markOnDevice?(request: OnDeviceRequest): Promise<QuizResult>;
  /**
   * Keeps unmarked in the outbox the answers of a quiz the backend started but could not
   * receive, for the backend to mark when they are sent; `onHandedIn` tells when that happens.
   * Optional, with the two below, so that a path without an outbox can leave them out.
   */
  keepForLater?(request: OnDeviceRequest): Promise<void>;
  onHandedIn?(listener: (settled: HandedIn) => void): () => void;
  /** Sends every kept result now, whatever its wait. */
  sendNow?(): Promise<FlushReport>;
}

export const offlinePath: OfflinePath = { isDownloaded, isNetworkError, isLocalQuiz, startOfflineQuiz, submitOfflineQuiz, markOnDevice, keepForLater, onHandedIn, sendNow };
