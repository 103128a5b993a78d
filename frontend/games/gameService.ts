// The games' one way to the backend: question sets, statistics, and results, which are kept on
// the device and sent later when they cannot be sent at once.
import { type Id, idText } from '../shell/ids';
import { type JsonRecord, isRecord, parseJson } from '../shell/json';
import { apiClient, errorStatus } from '../shell/session/apiClient';
import { type SignedIn, signedIn } from '../shell/session/authService';
import { trackActivity, type ActivityEvent } from '../shell/storage/activityTracker';
import { type KeyValueStore, storage, updateItem } from '../shell/storage/storage';
import { type GameBankQuestion, type LadderQuestion, bankQuestions, ladderQuestions, ladderRound, resultBody, resultId, withResultId } from './gameServiceRules';
import { type GameResult, type GameStats, countResult, gameTitle, laterStats, statsFrom } from './gameTypes';
import { type ReconnectSource, windowReconnect } from '../shell/reconnect';

export type { GameBankQuestion, LadderQuestion } from './gameServiceRules';
export type { GameResult, GameStats } from './gameTypes';

/** Results the backend has not taken yet, each with the account that played it. */
export const PENDING_RESULTS_KEY = 'games.pendingResults';
/** The last statistics known on this device, per account, with this device's rounds counted. */
export const KNOWN_STATS_KEY = 'games.stats';
/** Beyond this many waiting results the oldest go (with a warning): a device offline for months. */
export const MAX_PENDING_RESULTS = 200;

export interface PendingResult {
  id: string;
  account: string;
  body: JsonRecord;
  at: string;
}

export type { SignedIn } from '../shell/session/authService';

export function pendingFrom(text: string | null): PendingResult[] {
  const stored = parseJson(text);
  if (!Array.isArray(stored)) return [];
  return (stored as unknown[]).filter(
    (entry): entry is PendingResult => isRecord(entry) && typeof entry.id === 'string' && typeof entry.account === 'string' && isRecord(entry.body),
  );
}

/** Whether a failed send is worth trying again: no answer at all, a session to renew, or the backend's own trouble. */
export function worthRetrying(error: unknown): boolean {
  const status = errorStatus(error);
  return status === null || status === 401 || status === 408 || status === 429 || status >= 500;
}

function knownFrom(text: string | null): Record<string, GameStats> {
  const stored = parseJson(text);
  if (!isRecord(stored)) return {};
  return Object.fromEntries(Object.entries(stored).map(([account, stats]) => [account, statsFrom({ games: stats })]));
}

export type ResultListener = (result: GameResult) => void;

interface Dependencies {
  api: Pick<typeof apiClient, 'get' | 'post'>;
  store: KeyValueStore;
  session: () => Promise<SignedIn | null>;
  track: (event: ActivityEvent) => Promise<void>;
  reconnect: ReconnectSource;
  random: () => number;
  now: () => Date;
}

export function createGameService(overrides: Partial<Dependencies> = {}) {
  const { api, store, session, track, reconnect, random, now }: Dependencies = {
    api: apiClient,
    store: storage,
    session: signedIn,
    track: trackActivity,
    reconnect: windowReconnect,
    random: Math.random,
    now: () => new Date(),
    ...overrides,
  };
  const listeners = new Set<ResultListener>();
  let flushing: Promise<number> | null = null;
  let sequence = 0;
  let listening = false;
  // Once a result waits on the device, the network coming back or the window taking focus sends it.
  const listenForReconnect = () => {
    if (listening) return;
    listening = true;
    reconnect.subscribe(() => {
      void flushPendingResults();
    });
  };
  const who = () => session().catch(() => null);

  async function getBankRound(subjectId: Id, count = 60): Promise<GameBankQuestion[]> {
    const { data } = await api.get('/games/questions', { subjectId: idText(subjectId), count });
    return bankQuestions(data);
  }

  async function getMillionaireRound(count = 10): Promise<LadderQuestion[]> {
    const { data } = await api.get('/games/millionaire');
    return ladderRound(ladderQuestions(data), count, random);
  }

  async function rememberStats(account: string, update: (known: GameStats | null) => GameStats): Promise<GameStats> {
    const written = await updateItem(
      KNOWN_STATS_KEY,
      (text) => {
        const known = knownFrom(text);
        return JSON.stringify({ ...known, [account]: update(known[account] ?? null) });
      },
      store,
    );
    return knownFrom(written)[account] ?? update(null);
  }

  /**
   * The statistics: the backend's, never below what this device last knew for the account (a
   * round it has not taken yet still counts). Null when neither is to be had, so a screen keeps
   * what it shows. Never rejects.
   */
  async function getStats(): Promise<GameStats | null> {
    // Rounds kept on the device go first, so that the reply counts them: with none kept this is
    // two storage reads, not a request.
    await flushPendingResults();
    const signed = await who();
    let fetched: GameStats;
    try {
      const { data } = await api.get('/games/stats', undefined, signed ? { token: signed.token } : undefined);
      fetched = statsFrom(data);
    } catch (error) {
      console.warn('[gameService] Statistics did not load:', error);
      if (!signed) return null;
      return knownFrom(await store.getItem(KNOWN_STATS_KEY).catch(() => null))[signed.account] ?? null;
    }
    if (!signed) return fetched;
    return rememberStats(signed.account, (known) => laterStats(known, fetched)).catch(() => fetched);
  }

  async function keep(entry: PendingResult): Promise<void> {
    await updateItem(
      PENDING_RESULTS_KEY,
      (text) => {
        const queue = [...pendingFrom(text), entry];
        if (queue.length > MAX_PENDING_RESULTS) console.warn(`[gameService] ${String(queue.length - MAX_PENDING_RESULTS)} old results were never sent and are dropped`);
        return JSON.stringify(queue.slice(-MAX_PENDING_RESULTS));
      },
      store,
    );
  }

  async function forget(id: string): Promise<void> {
    await updateItem(PENDING_RESULTS_KEY, (text) => JSON.stringify(pendingFrom(text).filter((entry) => entry.id !== id)), store);
  }

  /**
   * Records a finished round: the activity event (not waited for), the round counted in the
   * statistics shown at once, then the result sent. One that cannot be sent is kept for the
   * account that played it and sent later. True when the backend took it; never rejects.
   */
  async function recordResult(result: GameResult): Promise<boolean> {
    void track({
      kind: 'game',
      itemId: result.gameType,
      title: gameTitle(result.gameType),
      seconds: result.durationSeconds ?? 0,
      count: result.totalQuestions,
    }).catch(() => undefined);
    for (const listener of [...listeners]) listener(result);
    sequence += 1;
    const id = resultId(now().getTime(), sequence, random);
    const body = resultBody(result, id);
    const signed = await who();
    if (!signed) {
      console.warn('[gameService] Nobody is signed in, so the result has no account to go to:', body);
      return false;
    }
    void rememberStats(signed.account, (known) => countResult(known, result)).catch(() => undefined);
    try {
      await api.post('/games/results', body, { token: signed.token });
    } catch (error) {
      if (!worthRetrying(error)) {
        console.warn('[gameService] The backend refused a result:', error, body);
        return false;
      }
      const entry: PendingResult = { id, account: signed.account, body, at: now().toISOString() };
      await keep(entry).then(listenForReconnect, (storeError: unknown) => {
        console.warn('[gameService] A result could not be kept on the device:', storeError, body);
      });
      return false;
    }
    void flushPendingResults();
    return true;
  }

  async function flush(): Promise<number> {
    let sent = 0;
    try {
      const first = await who();
      if (!first) return 0;
      const tried = new Set<string>();
      for (;;) {
        const entry = pendingFrom(await store.getItem(PENDING_RESULTS_KEY)).find((kept) => kept.account === first.account && !tried.has(kept.id));
        if (!entry) break;
        tried.add(entry.id);
        // The account and its token from one read: another account signed in stops the sending.
        const current = await who();
        if (current?.account !== first.account) break;
        try {
          await api.post('/games/results', withResultId(entry.body, entry.id), { token: current.token });
          sent += 1;
        } catch (error) {
          if (worthRetrying(error)) break;
          console.warn('[gameService] The backend refused a kept result:', error, entry.body);
        }
        await forget(entry.id);
      }
    } catch (error) {
      console.warn('[gameService] Kept results not sent:', error);
    }
    return sent;
  }

  /** Sends the signed-in account's kept results, each once; a call during a send shares it. */
  function flushPendingResults(): Promise<number> {
    if (flushing) return flushing;
    const running = flush().finally(() => {
      flushing = null;
    });
    flushing = running;
    return running;
  }

  /** Follows every round as it is recorded, so a screen counts it at once. */
  function onResult(listener: ResultListener): () => void {
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }

  return { getBankRound, getMillionaireRound, getStats, recordResult, flushPendingResults, onResult };
}

export const gameService = createGameService();
