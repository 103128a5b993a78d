// Duel join links: a code in an address such as ".../duel/ABC123" is handed to whoever listens
// (the Home tab opens the duel screen with it), or kept until Home takes it.

const CODE_IN_LINK = /duel\/([A-Za-z0-9]{4,12})(?:[/?#]|$)/;

/** The upper-cased join code in an address, or null when it holds none. */
export function codeFromUrl(url: string | null | undefined): string | null {
  if (typeof url !== 'string') return null;
  // A longer run of letters or digits after "duel/" is no code, so the match must end there.
  const match = CODE_IN_LINK.exec(url);
  return match?.[1] ? match[1].toUpperCase() : null;
}

type CodeListener = (code: string) => void;

export function createDuelLinks() {
  let pending: string | null = null;
  const listeners = new Set<CodeListener>();

  function receive(url: string | null | undefined): void {
    const code = codeFromUrl(url);
    if (code === null) return;
    if (listeners.size === 0) {
      pending = code;
      return;
    }
    for (const listener of [...listeners]) listener(code);
  }

  const takeDuelCode = (): string | null => {
    const code = pending;
    pending = null;
    return code;
  };
  const onDuelCode = (listener: CodeListener): (() => void) => {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  };
  /** The page is opened with its address once; the desktop delivers no later links. */
  const listenForDuelLinks = (readOpeningAddress: () => string = () => window.location.href): (() => void) => {
    try {
      receive(readOpeningAddress());
    } catch {
      // No address to read: nothing to join.
    }
    return () => undefined;
  };
  return { receive, takeDuelCode, onDuelCode, listenForDuelLinks };
}

export const duelLinks = createDuelLinks();
export const { takeDuelCode, onDuelCode, listenForDuelLinks } = duelLinks;
