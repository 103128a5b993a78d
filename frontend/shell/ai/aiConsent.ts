import { type DialogButton, showDialog } from '../../desktop/dialogShim';
import { openExternalUrl } from '../../desktop/openExternalUrl';
import { PRIVACY_POLICY_URL } from '../session/config';
import { storage } from '../storage/storage';

export const AI_CONSENT_KEY = 'mentorvale.aiConsent.v1';
export const AI_CONSENT_TITLE = 'Vale uses Google AI';
export const AI_CONSENT_MESSAGE =
  "To answer you, Mentorvale sends what you give Vale to Google's Gemini AI service: your messages, the notes, photos or PDFs you turn into quizzes, the questions you ask about, and your first name and subject scores so Vale can tailor its help. A photo of notes may also be read by RunPod, our text-recognition provider." +
  '\n\n' +
  "Please don't include other people's personal details. You can turn this off at any time in Settings.";

interface Dependencies {
  dialog: (title: string, message: string, buttons: readonly DialogButton[]) => void;
  openPrivacyPolicy: () => Promise<unknown>;
}

/** The student's yes to sharing with the AI service: asked once, in one dialog, before anything is sent. */
export function createAiConsent(overrides: Partial<Dependencies> = {}) {
  const deps: Dependencies = {
    dialog: showDialog,
    openPrivacyPolicy: () => openExternalUrl(PRIVACY_POLICY_URL),
    ...overrides,
  };
  let known: boolean | undefined;
  let pending: Promise<boolean> | null = null;

  async function getAiConsent(): Promise<boolean> {
    if (known !== undefined) return known;
    let granted = false;
    try {
      granted = (await storage.getItem(AI_CONSENT_KEY)) === 'granted';
    } catch {
      // Unreadable counts as not allowed.
    }
    known ??= granted;
    return known;
  }

  async function setAiConsent(on: boolean): Promise<void> {
    known = on;
    try {
      if (on) await storage.setItem(AI_CONSENT_KEY, 'granted');
      else await storage.removeItem(AI_CONSENT_KEY);
    } catch {
      // The answer holds for this run; the next start asks again.
    }
  }

  function askOnce(): Promise<boolean> {
    let resolve: (answer: boolean) => void = () => undefined;
    const answer = new Promise<boolean>((settle) => {
      resolve = settle;
    });
    let answered = false;
    // Only the first press counts.
    const give = (value: boolean, first?: () => Promise<unknown>) => {
      if (answered) return;
      answered = true;
      void (async () => {
        if (first) await first();
        resolve(value);
      })();
    };
    deps.dialog(AI_CONSENT_TITLE, AI_CONSENT_MESSAGE, [
      { text: 'Not now', style: 'cancel', onPress: () => { give(false); } },
      {
        text: 'Privacy Policy',
        onPress: () => {
          give(false);
          deps.openPrivacyPolicy().catch(() => undefined);
        },
      },
      { text: 'Allow', onPress: () => { give(true, () => setAiConsent(true)); } },
    ]);
    return answer;
  }

  /**
   * Callers that overlap share one run, from the read of the stored answer to the dialog's answer:
   * the desktop's confirmation can be answered before a second caller's read is back, and that
   * caller must not open a second dialog. A call after the run has settled starts afresh.
   */
  function ensureAiConsent(): Promise<boolean> {
    if (pending) return pending;
    const run = (async () => (await getAiConsent()) || askOnce())();
    pending = run;
    const settle = () => {
      if (pending === run) pending = null;
    };
    run.then(settle, settle);
    return run;
  }

  return { getAiConsent, setAiConsent, ensureAiConsent };
}

export const aiConsent = createAiConsent();
export const { getAiConsent, setAiConsent, ensureAiConsent } = aiConsent;
