import { type DialogButton, showDialog } from '../../desktop/dialogShim';
import { type KeyValueStore, storage } from '../../shell/storage/storage';

/** The student's answer to the primer: "accepted" or "declined". */
export const PUSH_PRIMER_KEY = 'mentorvale.pushPrimerAsked.v1';

export const PUSH_PRIMER_TITLE = 'Turn on notifications?';
export const PUSH_PRIMER_MESSAGE =
  'Mentorvale sends the study reminders you set, quiz duel invites from friends, and occasional Mentorvale news and offers.\n\n' +
  'You can turn off news and offers at any time in Settings > News and offers.';

export type DialogCall = (title: string, message?: string, buttons?: readonly DialogButton[]) => void;

export interface PushPrimerOptions {
  store?: Pick<KeyValueStore, 'getItem' | 'setItem'>;
  dialog?: DialogCall;
}

/**
 * Explains the notifications before the platform's own prompt. A stored "declined" stops it for
 * good; "accepted" does not, since the prompt may still be undecided. Answers whether to go on.
 */
export async function askBeforePushPermission({ store = storage, dialog = showDialog }: PushPrimerOptions = {}): Promise<boolean> {
  const stored = await store.getItem(PUSH_PRIMER_KEY).catch(() => null);
  if (stored === 'declined') return false;

  const accepted = await new Promise<boolean>((resolve) => {
    // Dismissing the dialog answers like "Not now".
    dialog(PUSH_PRIMER_TITLE, PUSH_PRIMER_MESSAGE, [
      { text: 'Not now', style: 'cancel', onPress: () => { resolve(false); } },
      { text: 'Continue', onPress: () => { resolve(true); } },
    ]);
  });
  await store.setItem(PUSH_PRIMER_KEY, accepted ? 'accepted' : 'declined').catch(() => undefined);
  return accepted;
}
