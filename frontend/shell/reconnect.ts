/** Tells of the network coming back and of the window taking focus. */
export interface ReconnectSource {
  subscribe(listener: () => void): () => void;
}

/** The window's "online" and "focus" events; nothing outside a window. */
export const windowReconnect: ReconnectSource = {
  subscribe(listener) {
    if (typeof window === 'undefined') return () => undefined;
    window.addEventListener('online', listener);
    window.addEventListener('focus', listener);
    return () => {
      window.removeEventListener('online', listener);
      window.removeEventListener('focus', listener);
    };
  },
};
