// The page's foreground state: the application counts as active while its page is visible. The
// session refresh, the activity sync, presence and the quiz autosave all follow this one source.

export interface VisibilitySource {
  isActive(): boolean;
  /** Calls the listener with the new state each time the page turns active or inactive. */
  subscribe(listener: (active: boolean) => void): () => void;
  /** Calls the listener when the page is being unloaded (a reload or the window closing). */
  subscribeLeave?(listener: () => void): () => void;
}

function documentIsVisible(): boolean {
  return typeof document === 'undefined' || document.visibilityState === 'visible';
}

function createPageVisibility(): VisibilitySource {
  const listeners = new Set<(active: boolean) => void>();
  let active = documentIsVisible();
  let listening = false;

  const onChange = () => {
    const now = documentIsVisible();
    if (now === active) return;
    active = now;
    for (const listener of [...listeners]) listener(now);
  };

  return {
    isActive: () => {
      if (!listening) active = documentIsVisible();
      return active;
    },
    subscribe(listener) {
      if (!listening && typeof document !== 'undefined') {
        active = documentIsVisible();
        document.addEventListener('visibilitychange', onChange);
        listening = true;
      }
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    subscribeLeave(listener) {
      if (typeof window === 'undefined') return () => undefined;
      const onLeave = () => {
        listener();
      };
      window.addEventListener('pagehide', onLeave);
      return () => {
        window.removeEventListener('pagehide', onLeave);
      };
    },
  };
}

export const pageVisibility: VisibilitySource = createPageVisibility();
