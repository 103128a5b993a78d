// How the Google button opens the sign-in address: the host's URL opener inside the desktop window,
// else a window opened blank within the press and pointed at the address once the backend gives it.
import { isDesktopHost } from '../desktop/hostBridge';
import { launchThroughHost } from '../desktop/hostLaunch';

export const DEFAULT_GOOGLE_SIGN_IN_ORIGIN = 'https://accounts.google.com';
export const GOOGLE_SIGN_IN_ORIGIN = import.meta.env.MV_GOOGLE_SIGN_IN_ORIGIN?.trim() || DEFAULT_GOOGLE_SIGN_IN_ORIGIN;

export const POPUP_BLOCKED = 'Allow pop-ups for Mentorvale, then try Google sign-in again.';
export const INVALID_SIGN_IN_URL = "Google sign-in did not start: the page it gave was not Google's own. Please try again later, or use your e-mail.";

function parse(url: string): URL | null {
  try {
    return new URL(url);
  } catch {
    return null;
  }
}

/**
 * Whether an address lies on the sign-in origin: the parsed scheme and host (with its port) must be
 * the origin's exactly, so "accounts.google.com.example.net" or a "user@host" trick never passes.
 */
export function isOnSignInOrigin(url: string, origin: string = GOOGLE_SIGN_IN_ORIGIN): boolean {
  const address = parse(url);
  const allowed = parse(origin);
  if (!address || !allowed) return false;
  return address.protocol === allowed.protocol && address.host === allowed.host && address.username === '' && address.password === '';
}

/** The part of a window that the button touches. */
export interface SignInWindow {
  opener: unknown;
  closed: boolean;
  location: { href: string };
  close(): void;
}

export interface BrowserTarget {
  /** Checks the address and opens it. */
  open(url: string): Promise<void>;
  /** Closes the blank window, if there is one and it is still open. */
  close(): void;
}

export interface BrowserChoice {
  desktop: boolean;
  openWindow: () => SignInWindow | null;
  openExternal: (url: string) => Promise<unknown>;
  origin: string;
}

export const browserChoice = (): BrowserChoice => ({
  desktop: isDesktopHost(),
  openWindow: () => window.open('about:blank', '_blank'),
  openExternal: (url) => launchThroughHost('open_external_url', url),
  origin: GOOGLE_SIGN_IN_ORIGIN,
});

/**
 * Chooses how to open the browser; runs within the press so that a browser counts the blank window
 * as the student's own. Throws POPUP_BLOCKED when no window could be opened.
 */
export function prepareBrowser(choice: BrowserChoice): BrowserTarget {
  const check = (url: string) => {
    if (!isOnSignInOrigin(url, choice.origin)) throw new Error(INVALID_SIGN_IN_URL);
  };
  if (choice.desktop) {
    return {
      async open(url) {
        check(url);
        await choice.openExternal(url);
      },
      close() {},
    };
  }
  const popup = choice.openWindow();
  if (!popup) throw new Error(POPUP_BLOCKED);
  // Google's pages must not reach back into the application.
  popup.opener = null;
  return {
    open(url) {
      check(url);
      popup.location.href = url;
      return Promise.resolve();
    },
    close() {
      if (!popup.closed) popup.close();
    },
  };
}
