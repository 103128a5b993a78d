/** The page interface that the desktop host places in the page before the front end's script. */
export interface HostPageInterface {
  /** Resolves with null or the command's value; rejects with the host's error text. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __MENTORVALE__?: HostPageInterface;
  }
}

export const HOST_UNAVAILABLE = 'The desktop host is not available.';

function hostInterface(): HostPageInterface | null {
  if (typeof window === 'undefined') return null;
  const host = window.__MENTORVALE__;
  return host && typeof host.invoke === 'function' ? host : null;
}

/** True when the page runs inside the desktop host rather than a plain browser. */
export function isDesktopHost(): boolean {
  return hostInterface() !== null;
}

/**
 * Calls a host command. The host rejects with a bare text; callers get it as
 * an Error whose message is that text, so a failure is handled like any other.
 * Outside the host the call fails with HOST_UNAVAILABLE.
 */
export async function invokeHost(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const host = hostInterface();
  if (!host) throw new Error(HOST_UNAVAILABLE);
  try {
    return await host.invoke(command, args);
  } catch (reason: unknown) {
    throw reason instanceof Error ? reason : new Error(String(reason));
  }
}
