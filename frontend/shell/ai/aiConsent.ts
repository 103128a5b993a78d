import { type DialogButton, showDialog } from '../../desktop/dialogShim';
import { openExternalUrl } from '../../desktop/openExternalUrl';
import { PRIVACY_POLICY_URL } from '../session/config';
import { ownedKey, signedInAccount } from '../storage/owned';
import { storage } from '../storage/storage';
import { type AiAnswerer, fetchAiAnswerer, UNKNOWN_ANSWERER } from './aiAnswerer';
import { aiConsentText } from './aiConsentText';

/** The device-wide answer of earlier versions: nobody knows whose it was, so it is dropped unread. */
export const AI_CONSENT_KEY = 'mentorvale.aiConsent.v1';

/** Where one person's answer is kept: each account's apart, and the guest's (no account) apart. */
export function aiConsentKey(account: string | null): string {
  return ownedKey(AI_CONSENT_KEY, account);
}
interface Dependencies {
  dialog: (title: string, message: string, buttons: readonly DialogButton[]) => void;
  openPrivacyPolicy: () => Promise<unknown>;
  /** Whose answer counts: the signed-in account, or null for a guest or nobody signed in. */
  account: () => Promise<string | null>;
  /** Who answers for the backend in use, which the dialog names. */
  answerer: () => Promise<AiAnswerer>;
}

/**
 * Each student's yes to sharing with whoever answers for Vale: asked once per account (and once
 * for a guest), in one dialog, before anything is sent. Students who share a computer each answer
 * for themselves.
 */
export function createAiConsent(overrides: Partial<Dependencies> = {}) {
  const deps: Dependencies = {
    dialog: showDialog,
    openPrivacyPolicy: () => openExternalUrl(PRIVACY_POLICY_URL),
    account: signedInAccount,
    answerer: fetchAiAnswerer,
    ...overrides,
  };
  const known = new Map<string, boolean>();
  const pending = new Map<string, Promise<boolean>>();
  const listeners = new Set<() => void>();
  let legacyDropped = false;

  const whose = () => deps.account().catch(() => null);

  async function dropLegacyAnswer(): Promise<void> {
    if (legacyDropped) return;
    legacyDropped = true;
    await storage.removeItem(AI_CONSENT_KEY).catch(() => undefined);
  }

  async function consentOf(account: string | null): Promise<boolean> {
    const key = aiConsentKey(account);
    const remembered = known.get(key);
    if (remembered !== undefined) return remembered;
    await dropLegacyAnswer();
    let granted = false;
    try {
      granted = (await storage.getItem(key)) === 'granted';
    } catch {
      // Unreadable counts as not allowed.
    }
    const answer = known.get(key) ?? granted;
    known.set(key, answer);
    return answer;
  }

  async function store(account: string | null, on: boolean): Promise<void> {
    const key = aiConsentKey(account);
    known.set(key, on);
    for (const listener of [...listeners]) listener();
    try {
      if (on) await storage.setItem(key, 'granted');
      else await storage.removeItem(key);
    } catch {
      // The answer holds for this run; the next start asks again.
    }
  }

  async function getAiConsent(): Promise<boolean> {
    return consentOf(await whose());
  }

  async function setAiConsent(on: boolean): Promise<void> {
    await store(await whose(), on);
  }

  /** The dialog; an Allow is stored for the account it was asked for, whoever is signed in by then. */
  async function askOnce(account: string | null): Promise<boolean> {
    const { title, message } = aiConsentText(await deps.answerer().catch(() => UNKNOWN_ANSWERER));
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
    deps.dialog(title, message, [
      { text: 'Not now', style: 'cancel', onPress: () => { give(false); } },
      {
        text: 'Privacy Policy',
        onPress: () => {
          give(false);
          deps.openPrivacyPolicy().catch(() => undefined);
        },
      },
      { text: 'Allow', onPress: () => { give(true, () => store(account, true)); } },
    ]);
    return answer;
  }

  /**
   * Callers that overlap share one run per person, from the read of the stored answer to the
   * dialog's answer: a dialog can be answered before a second caller's read is back, and that
   * caller must not open a second dialog. A call after the run has settled starts afresh.
   */
  async function ensureAiConsent(): Promise<boolean> {
    const account = await whose();
    const key = aiConsentKey(account);
    const open = pending.get(key);
    if (open) return open;
    const run = (async () => (await consentOf(account)) || askOnce(account))();
    pending.set(key, run);
    const settle = () => {
      if (pending.get(key) === run) pending.delete(key);
    };
    run.then(settle, settle);
    return run;
  }

  /** Calls `listener` whenever an answer is given or taken back, anywhere; answers the unsubscribe. */
  function onAiConsentChange(listener: () => void): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  return { getAiConsent, setAiConsent, ensureAiConsent, onAiConsentChange };
}

export const aiConsent = createAiConsent();
export const { getAiConsent, setAiConsent, ensureAiConsent, onAiConsentChange } = aiConsent;
