import type { VisibilitySource } from '../pageVisibility';

/** A foreground state that a test switches by hand. */
export function manualVisibility(initiallyActive = true): VisibilitySource & { set(active: boolean): void; listenerCount(): number } {
  let active = initiallyActive;
  const listeners = new Set<(active: boolean) => void>();
  return {
    isActive: () => active,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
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
