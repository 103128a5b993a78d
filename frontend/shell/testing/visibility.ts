import type { VisibilitySource } from '../pageVisibility';

/** A foreground state that a test switches by hand. */
export function manualVisibility(initiallyActive = true): VisibilitySource & { set(active: boolean): void; leave(): void; listenerCount(): number } {
  let active = initiallyActive;
  const listeners = new Set<(active: boolean) => void>();
  const leaving = new Set<() => void>();
  return {
    isActive: () => active,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    subscribeLeave(listener) {
      leaving.add(listener);
      return () => {
        leaving.delete(listener);
      };
    },
    leave() {
      for (const listener of [...leaving]) listener();
    },
    set(next) {
      if (next === active) return;
      active = next;
      for (const listener of [...listeners]) listener(next);
    },
    listenerCount: () => listeners.size,
  };
}

/** Makes jsdom's document report the given visibility and tells the page about it. */
export function setDocumentVisible(visible: boolean): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (visible ? 'visible' : 'hidden') });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => !visible });
  document.dispatchEvent(new Event('visibilitychange'));
}
