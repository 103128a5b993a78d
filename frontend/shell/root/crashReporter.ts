// Crash reports: errors of the front end are kept on the device (at most ten) and posted to the
// backend. The post goes straight to the network, not through apiClient, so that a 401 here never
// ends the session. Nothing here ever throws.
import { APP_VERSION, BASE_URL } from '../session/config';
import { credentialStore } from '../session/credentialStore';
import { getDeviceId } from '../session/deviceId';
import { type KeyValueStore, storage, updateItem } from '../storage/storage';
import { withoutSent } from '../storage/withoutSent';
import { firstCharacters } from '../words';

export const CRASH_QUEUE_KEY = 'crashReportQueue';
export const MAX_QUEUED_REPORTS = 10;
export const MAX_REPORTS_PER_RUN = 10;
export const SEND_TIMEOUT_MS = 8000;
const MESSAGE_LIMIT = 500;
const STACK_LIMIT = 6000;
const COMPONENT_STACK_LIMIT = 4000;

export type CrashSource = 'render' | 'global';

export interface CrashReport {
  message: string;
  stack: string | null;
  componentStack: string | null;
  fatal: boolean;
  source: CrashSource;
  screen: string | null;
  platform: 'web';
  osVersion: string;
  appVersion: string | null;
}

export interface CrashInput {
  error: unknown;
  componentStack?: string | null;
  fatal?: boolean;
  source?: CrashSource;
}

function cut(text: string | null | undefined, limit: number): string | null {
  if (typeof text !== 'string' || text === '') return null;
  return firstCharacters(text, limit);
}

function messageOf(error: unknown): string {
  if (error instanceof Error && error.message !== '') return error.message;
  if (typeof error === 'string' && error !== '') return error;
  if (typeof error === 'number' || typeof error === 'boolean' || typeof error === 'bigint') return String(error);
  if (typeof error === 'object' && error !== null && !(error instanceof Error)) {
    const { message } = error as { message?: unknown };
    if (typeof message === 'string' && message !== '') return message;
    try {
      const text = JSON.stringify(error);
      if (text && text !== '{}') return text;
    } catch {
      // A value that cannot be written out tells us nothing more.
    }
  }
  return 'Unknown error';
}

/** The report for one error, as it is queued and posted. */
export function buildReport(input: CrashInput, screen: string | null): CrashReport {
  const stack = input.error instanceof Error ? input.error.stack : undefined;
  return {
    message: firstCharacters(messageOf(input.error), MESSAGE_LIMIT),
    stack: cut(stack, STACK_LIMIT),
    componentStack: cut(input.componentStack, COMPONENT_STACK_LIMIT),
    fatal: input.fatal ?? false,
    source: input.source ?? 'render',
    screen,
    platform: 'web',
    osVersion: '',
    appVersion: APP_VERSION,
  };
}

/** A stored queue as a list of reports; anything unreadable counts as empty. */
export function queueFrom(text: string | null): CrashReport[] {
  if (!text) return [];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? (parsed as CrashReport[]) : [];
  } catch {
    return [];
  }
}

/** Answers that refuse the report itself (unreadable, too large, not valid): sent again, it would be refused again. */
const REFUSED_FOR_GOOD = new Set([400, 413, 422]);

/**
 * Whether the report leaves the queue: the backend took it (any success), asked for fewer (429),
 * or refused the report itself, which no later start would mend.
 */
export function accepted(status: number): boolean {
  return (status >= 200 && status <= 299) || status === 429 || REFUSED_FOR_GOOD.has(status);
}

interface Dependencies {
  store: KeyValueStore;
  fetch: typeof fetch;
  baseUrl: string;
  deviceId: () => Promise<string>;
  token: () => Promise<string | null>;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export function createCrashReporter(overrides: Partial<Dependencies> = {}) {
  const deps: Dependencies = {
    store: storage,
    fetch: (...args) => globalThis.fetch(...args),
    baseUrl: BASE_URL,
    deviceId: getDeviceId,
    token: () => credentialStore.get('userToken'),
    setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
    clearTimeout: (handle) => {
      globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>);
    },
    ...overrides,
  };
  let screen: string | null = null;
  const taken = new Set<string>();
  let count = 0;
  let installed = false;

  async function readQueue(): Promise<CrashReport[]> {
    try {
      return queueFrom(await deps.store.getItem(CRASH_QUEUE_KEY));
    } catch {
      return [];
    }
  }

  // Every change of the queue goes through updateItem, so two reports taken at once, or a report
  // taken while a flush is on its way, never write over each other.
  async function changeQueue(change: (queue: CrashReport[]) => CrashReport[]): Promise<void> {
    try {
      await updateItem(CRASH_QUEUE_KEY, (text) => JSON.stringify(change(queueFrom(text))), deps.store);
    } catch {
      // A report that cannot be stored is lost.
    }
  }

  async function send(report: CrashReport): Promise<boolean> {
    const controller = new AbortController();
    const timer = deps.setTimeout(() => {
      controller.abort();
    }, SEND_TIMEOUT_MS);
    try {
      const headers: Record<string, string> = { 'Content-Type': 'application/json' };
      try {
        headers['x-device-id'] = await deps.deviceId();
      } catch {
        // Sent without it.
      }
      try {
        const token = await deps.token();
        if (token) headers.Authorization = `Bearer ${token}`;
      } catch {
        // Sent without it.
      }
      const response = await deps.fetch(`${deps.baseUrl}/crash-reports`, {
        method: 'POST',
        headers,
        body: JSON.stringify(report),
        signal: controller.signal,
      });
      return accepted(response.status);
    } catch {
      return false;
    } finally {
      deps.clearTimeout(timer);
    }
  }

  async function flushCrashReports(): Promise<void> {
    try {
      const queue = await readQueue();
      if (queue.length === 0) return;
      const sent: CrashReport[] = [];
      for (const report of queue) {
        if (await send(report)) sent.push(report);
      }
      if (sent.length > 0) await changeQueue((current) => withoutSent(current, sent));
    } catch {
      // Never raises.
    }
  }

  /** Takes one error; resolves once it has been queued and a send tried (or it was dropped). */
  async function reportCrash(input: CrashInput): Promise<void> {
    try {
      const report = buildReport(input, screen);
      const key = `${report.source}|${report.message}`;
      if (taken.has(key) || count >= MAX_REPORTS_PER_RUN) return;
      taken.add(key);
      count += 1;
      await changeQueue((queue) => [...queue, report].slice(-MAX_QUEUED_REPORTS));
      await flushCrashReports();
    } catch {
      // Never raises.
    }
  }

  function setCrashScreen(name: string | null): void {
    screen = name;
  }

  /**
   * Hooks the page's uncaught errors, once per run, and sends what earlier runs
   * left queued.
   */
  function installCrashHandlers(target: Pick<Window, 'addEventListener'> | undefined = typeof window === 'undefined' ? undefined : window): void {
    if (installed) return;
    installed = true;
    target?.addEventListener('error', (event: ErrorEvent) => {
      if (event.error !== undefined && event.error !== null) void reportCrash({ error: event.error, source: 'global', fatal: false });
    });
    void flushCrashReports();
  }

  return { reportCrash, flushCrashReports, setCrashScreen, installCrashHandlers };
}

export const crashReporter = createCrashReporter();
export const { reportCrash, flushCrashReports, setCrashScreen, installCrashHandlers } = crashReporter;
