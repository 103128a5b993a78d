/**
 * Counts the event listeners that are added to this window's targets (the window, the document,
 * elements, media queries) and not removed again, from now until `stop`. A listener added twice
 * counts once, as the platform keeps it once; one added with `once` counts until it is removed.
 */
export function trackListeners(): { live: () => number; stop: () => void } {
  const entries: { target: EventTarget; type: string; listener: unknown; capture: boolean }[] = [];
  const captureOf = (options: boolean | EventListenerOptions | undefined) => (typeof options === 'boolean' ? options : options?.capture === true);
  const find = (target: EventTarget, type: string, listener: unknown, capture: boolean) =>
    entries.findIndex((entry) => entry.target === target && entry.type === type && entry.listener === listener && entry.capture === capture);

  // The window is a global object, which may carry these methods itself rather than inherit them.
  const owners: EventTarget[] = [EventTarget.prototype, ...(Object.hasOwn(window, 'addEventListener') ? [window] : [])];
  // eslint-disable-next-line @typescript-eslint/unbound-method -- kept to be called with each target as `this`
  const originals = owners.map((owner) => ({ owner, add: owner.addEventListener, remove: owner.removeEventListener }));
  for (const { owner, add, remove } of originals) {
    owner.addEventListener = function (this: EventTarget, type, listener, options) {
      const capture = captureOf(options);
      if (listener !== null && find(this, type, listener, capture) < 0) entries.push({ target: this, type, listener, capture });
      add.call(this, type, listener, options);
    };
    owner.removeEventListener = function (this: EventTarget, type, listener, options) {
      const at = find(this, type, listener, captureOf(options));
      if (at >= 0) entries.splice(at, 1);
      remove.call(this, type, listener, options);
    };
  }
  return {
    live: () => entries.length,
    stop: () => {
      for (const { owner, add, remove } of originals) {
        owner.addEventListener = add;
        owner.removeEventListener = remove;
      }
    },
  };
}
