// The one way to open an address outside the application. Each kind has its allow-list: web pages
// only over https (or plain http to this computer itself, where the local backend serves), e-mail only as "mailto:", telephone numbers only as "tel:" with a number, and
// WhatsApp only on WhatsApp's own hosts. Anything else is refused before it reaches the platform.
import { isLoopbackHttp, openExternalUrl } from '../desktop/openExternalUrl';
import { openHandlerUrl } from '../desktop/openHandlerUrl';

export type LinkKind = 'web' | 'mail' | 'phone' | 'whatsapp';

export const WHATSAPP_HOSTS: readonly string[] = ['wa.me', 'api.whatsapp.com', 'chat.whatsapp.com', 'whatsapp.com', 'www.whatsapp.com'];

function parse(url: unknown): URL | null {
  if (typeof url !== 'string' || url.trim() === '') return null;
  try {
    return new URL(url.trim());
  } catch {
    return null;
  }
}

const noCredentials = (parsed: URL) => parsed.username === '' && parsed.password === '';
const secureWeb = (parsed: URL) => parsed.protocol === 'https:' && noCredentials(parsed) && parsed.port === '';
const localWeb = (parsed: URL) => isLoopbackHttp(parsed) && noCredentials(parsed);

/** The address when it is allowed for its kind, else null. */
export function allowedLink(url: unknown, kind: LinkKind): string | null {
  const parsed = parse(url);
  if (!parsed) return null;
  switch (kind) {
    case 'web':
      return secureWeb(parsed) || localWeb(parsed) ? parsed.href : null;
    case 'whatsapp':
      return secureWeb(parsed) && WHATSAPP_HOSTS.includes(parsed.hostname.toLowerCase()) ? parsed.href : null;
    case 'mail':
      // One address (or none, as in "mailto:?subject=…"), never a second scheme hidden inside.
      return parsed.protocol === 'mailto:' && /^[^\s/:?#]*(@[^\s/:?#]+)?$/.test(decodeURIComponent(parsed.pathname)) ? parsed.href : null;
    case 'phone':
      return parsed.protocol === 'tel:' && /^\+?[0-9][0-9-]{2,19}$/.test(parsed.pathname) ? parsed.href : null;
  }
}

export interface LinkPlatform {
  openWeb: (url: string) => Promise<void>;
  /** Hands a "mailto:" or "tel:" address to the system: by a host command in the desktop host. */
  openHandler: (url: string) => Promise<void> | void;
}

const browserPlatform: LinkPlatform = {
  openWeb: openExternalUrl,
  openHandler: openHandlerUrl,
};

/** Opens the address when its kind allows it; answers whether it was handed on. */
export async function openLink(url: unknown, kind: LinkKind, platform: LinkPlatform = browserPlatform): Promise<boolean> {
  const allowed = allowedLink(url, kind);
  if (allowed === null) return false;
  try {
    if (kind === 'mail' || kind === 'phone') await platform.openHandler(allowed);
    else await platform.openWeb(allowed);
    return true;
  } catch (error) {
    console.warn('[outsideLinks] Could not open the address:', error instanceof Error ? error.message : String(error));
    return false;
  }
}
