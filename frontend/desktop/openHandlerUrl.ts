import { isDesktopHost } from './hostBridge';
import { launchThroughHost } from './hostLaunch';

/**
 * Hands a "mailto:" or "tel:" address to the system's mail or phone program. In the desktop host
 * it goes through the host's "open_handler_url" command: the host takes these addresses only from
 * the application itself, never from a navigation, which any frame in the page can start. In a
 * plain browser the page navigates to it and the browser asks the system.
 *
 * Rejects with an Error carrying the host's text when the host refuses a bad address; one held back
 * because another was handed on less than a second before is handed on again (`launchThroughHost`).
 */
export async function openHandlerUrl(url: string): Promise<void> {
  if (isDesktopHost()) {
    await launchThroughHost('open_handler_url', url);
    return;
  }
  window.location.assign(url);
}
