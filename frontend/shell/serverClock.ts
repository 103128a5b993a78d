// The backend's clock: a reply's `serverNow` against the local time of the reply. Every
// countdown to a backend time counts on local now plus this offset, so a device clock that is
// wrong by minutes or hours still ends on the right moment.

/** A time from the backend (ISO text or milliseconds) in milliseconds, or null when it is none. */
export function timeOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || value.trim() === '') return null;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

/** Server time minus local time at the reply; 0 when the reply carried no readable `serverNow`. */
export function clockOffset(serverNow: unknown, localNow: number): number {
  const server = timeOf(serverNow);
  return server === null ? 0 : server - localNow;
}

/** The backend's now, from a stored offset (0 when missing or unreadable). */
export function serverNow(offsetMs: unknown, localNow: number): number {
  return localNow + (typeof offsetMs === 'number' && Number.isFinite(offsetMs) ? offsetMs : 0);
}
