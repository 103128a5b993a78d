import { showToast } from '../shell/toast';

export interface ShareDependencies {
  writeText?: (text: string) => Promise<void>;
  /** The old copy path through a hidden text area, for web views without the clipboard API. */
  copyByCommand?: (text: string) => boolean;
  toast?: typeof showToast;
}

function clipboardWrite(): ((text: string) => Promise<void>) | undefined {
  // Missing outside a secure context, and in some web views.
  const clipboard: Clipboard | undefined = (navigator as { clipboard?: Clipboard }).clipboard;
  return typeof clipboard?.writeText === 'function' ? (text) => clipboard.writeText(text) : undefined;
}

function copyThroughTextArea(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  try {
    area.select();
    // The old API is the point here: it still copies where the clipboard API is missing.
    // eslint-disable-next-line @typescript-eslint/no-deprecated
    return typeof document.execCommand === 'function' && document.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

export interface ShareOptions {
  /**
   * A copy made without a press, as when an invite has just been made: the web view refuses
   * clipboard writes that no press has just allowed, so a refusal then says nothing, and the
   * invite screen's own button copies it.
   */
  unprompted?: boolean;
}

/**
 * Shares a duel invite. The desktop has no share sheet, so the text goes to the clipboard and a
 * toast says so; when nothing can be copied the toast says how to share by hand.
 * Resolves to whether the text was copied.
 */
export async function shareDuelInvite(shareText: string, deps: ShareDependencies = {}, { unprompted = false }: ShareOptions = {}): Promise<boolean> {
  const toast = deps.toast ?? showToast;
  const writeText = 'writeText' in deps ? deps.writeText : clipboardWrite();
  const copyByCommand = deps.copyByCommand ?? copyThroughTextArea;
  let copied = false;
  if (writeText) {
    try {
      await writeText(shareText);
      copied = true;
    } catch {
      // Refused (no permission, page not focused): the older path may still work.
    }
  }
  if (!copied) copied = copyByCommand(shareText);
  if (copied) toast({ type: 'success', text1: 'Invite copied', text2: 'Paste it in a message to your friend.' });
  else if (!unprompted) toast({ type: 'info', text1: 'Could not copy the invite', text2: 'Share the invite code on the screen instead.' });
  return copied;
}
