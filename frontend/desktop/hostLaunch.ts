import { invokeHost } from './hostBridge';

/**
 * The host starts the desktop's URL opener at most once a second, counted from the last launch it
 * let through, and refuses a call within that second with this text (shared by web, mail and
 * telephone addresses).
 */
export const HOST_LAUNCH_BUSY = 'An address was handed to the desktop less than a second ago';
export const LAUNCH_GAP_MS = 1000;

export type LaunchCommand = 'open_external_url' | 'open_handler_url';

export interface LaunchDependencies {
  invoke: (command: LaunchCommand, args: { url: string }) => Promise<unknown>;
  now: () => number;
  sleep: (ms: number) => Promise<void>;
}

const refusedAsBusy = (error: unknown) => error instanceof Error && error.message.startsWith(HOST_LAUNCH_BUSY);

/**
 * Hands addresses to the host one after another, so that a press within the host's second never
 * turns into a failure: the same address again within the second is the one already opened, and
 * another one the host holds back is handed on again once the second has passed. Any other
 * refusal (a bad address) rejects as it came.
 */
export function createHostLauncher(deps: LaunchDependencies) {
  let last: { key: string; at: number } | null = null;
  let queue: Promise<unknown> = Promise.resolve();

  async function handOn(command: LaunchCommand, url: string): Promise<void> {
    const key = `${command} ${url}`;
    if (last?.key === key && deps.now() - last.at < LAUNCH_GAP_MS) return;
    try {
      await deps.invoke(command, { url });
    } catch (error) {
      if (!refusedAsBusy(error)) throw error;
      // The host's second counts from its last launch, which came before ours was answered.
      await deps.sleep(last ? Math.max(0, last.at + LAUNCH_GAP_MS - deps.now()) + 50 : LAUNCH_GAP_MS);
      await deps.invoke(command, { url });
    }
    last = { key, at: deps.now() };
  }

  return function launch(command: LaunchCommand, url: string): Promise<void> {
    const turn = () => handOn(command, url);
    const result = queue.then(turn, turn);
    queue = result.catch(() => undefined);
    return result;
  };
}

/** The one way this page hands an address to the host's opener. */
export const launchThroughHost = createHostLauncher({
  invoke: (command, args) => invokeHost(command, args),
  now: () => Date.now(),
  sleep: (ms) =>
    new Promise((resolve) => {
      setTimeout(resolve, ms);
    }),
});
