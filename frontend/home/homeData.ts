// Where the Home tab's data comes from, in one object so the screen's tests can hand in their own.
import { challengeService, type CurrentChallenge } from '../competition/challenge/challengeService';
import { apiClient } from '../shell/session/apiClient';
import { authService } from '../shell/session/authService';
import { getRemoteResumePoints } from '../shell/storage/activityTracker';
import { type MediaResumePoint, type QuizSnapshot, resumeStore } from '../shell/storage/resumeStore';
import { signedInStore } from '../shell/storage/owned';
import { HIDDEN_SESSION_KEY, type HomeDashboard, readDashboard } from './homeRules';

export interface HomeData {
  /** The stored session, and the dashboard when there is a session and the request answered. */
  loadDashboard: () => Promise<{ session: unknown; dashboard: HomeDashboard | null }>;
  loadResume: () => Promise<{ quiz: QuizSnapshot | null; media: MediaResumePoint[] }>;
  loadChallenge: () => Promise<CurrentChallenge | null>;
  clearQuiz: () => Promise<void>;
  readHiddenKey: () => Promise<string | null>;
  writeHiddenKey: (key: string) => Promise<void>;
}

export const homeData: HomeData = {
  async loadDashboard() {
    // The request goes out beside the stored session's read, not after it; without a session its
    // reply is not shown.
    const [session, dashboard] = await Promise.all([
      authService.getSession(),
      apiClient.get('/stats/user-dashboard').then(
        (reply) => readDashboard(reply.data),
        // The dashboard shown before stays.
        () => null,
      ),
    ]);
    return { session, dashboard: session ? dashboard : null };
  },
  async loadResume() {
    const [quiz, remote] = await Promise.all([resumeStore.getQuizSnapshot(), getRemoteResumePoints().catch(() => [])]);
    return { quiz, media: await resumeStore.listResumableMedia(remote) };
  },
  loadChallenge: () => challengeService.getCurrent(),
  clearQuiz: () => resumeStore.clearQuizSnapshot(),
  // The card one student hid stays shown for another.
  readHiddenKey: () => signedInStore.getItem(HIDDEN_SESSION_KEY),
  writeHiddenKey: (key) => signedInStore.setItem(HIDDEN_SESSION_KEY, key),
};
