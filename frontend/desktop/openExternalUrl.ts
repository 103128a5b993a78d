import { isDesktopHost } from './hostBridge';
import { launchThroughHost } from './hostLaunch';

export const INVALID_LINK = 'The download link is invalid.';
export const INSECURE_LINK = 'Only secure HTTPS download links are allowed.';
export const POPUP_BLOCKED = 'Allow pop-ups to open the download link.';

/** The names of this computer itself, as a parsed address writes them. */
export const LOOPBACK_HOSTS: readonly string[] = ['127.0.0.1', 'localhost', '[::1]'];

/**
 * Whether the address is plain http to this computer itself: the local backend serves its pages
 * and files there without TLS, and nothing between it and the student can read or change them.
 */
export function isLoopbackHttp(parsed: URL): boolean {
  return parsed.protocol === 'http:' && LOOPBACK_HOSTS.includes(parsed.hostname);
}

/**
 * Opens a secure web address (or a plain http one on this computer) outside the application window: through the
 * host's "open_external_url" command in the desktop host, in a new tab that
 * cannot reach back to this page in a plain browser.
 *
 * Resolves once the address was handed on. Rejects with an Error whose message
 * is INVALID_LINK, INSECURE_LINK or POPUP_BLOCKED, or, when the host refuses,
 * the host's own rejection text as the Error's message.
 */
export async function openExternalUrl(url: string | null | undefined): Promise<void> {
  let parsed: URL;
  try {
    parsed = new URL(url ?? '');
  } catch {
    throw new Error(INVALID_LINK);
  }
  if ((parsed.protocol !== 'https:' && !isLoopbackHttp(parsed)) || parsed.username !== '' || parsed.password !== '') {
    throw new Error(INSECURE_LINK);
  }

  if (isDesktopHost()) {
    await launchThroughHost('open_external_url', parsed.href);
    return;
  }

  // Opened blank first: a window opened with "noopener" is not returned, so
  // a blocked pop-up could not be told apart from an opened one.
  const opened = window.open('about:blank', '_blank');
  if (!opened) throw new Error(POPUP_BLOCKED);
  opened.opener = null;
  opened.location.href = parsed.href;
}
