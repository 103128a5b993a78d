// The duel screen's live part, apart from its layout: the state it follows and the latest one the
// timers and the leave logic read, the backend's clock offset, the poll loop, the one answer per
// round and the one leave per duel, when the student leaves, the screen closes or the page goes.
import { type Id, idText } from '../../shell/ids';
import { errorStatus, type ApiResponse } from '../../shell/session/apiClient';
import { clockOffset, serverNow } from '../../shell/serverClock';
import { asDuelState, canAnswer, type DuelState, isOpen, isStale, type PendingPick, pollDelay } from './duelRules';

export interface DuelCalls {
  get: (duelId: Id) => Promise<ApiResponse>;
  answer: (duelId: Id, round: number, answer: unknown) => Promise<ApiResponse>;
  leave: (duelId: Id, options?: { keepalive?: boolean }) => Promise<ApiResponse>;
}

export interface DuelSessionOptions {
  api: DuelCalls;
  /** Called after every change of the state, the offset or the pending pick. */
  onChange: () => void;
  now?: () => number;
}

export interface DuelSession {
  state: () => DuelState | null;
  pending: () => PendingPick | null;
  offset: () => number;
  serverTime: () => number;
  /** A state handed in from elsewhere: shown at once, the offset left until a reply comes. */
  show: (state: DuelState | null) => void;
  /** A reply from the backend; empty, unreadable and out-of-date replies are not taken. */
  adopt: (reply: unknown) => boolean;
  load: (duelId: Id) => Promise<void>;
  answer: (key: string) => Promise<void>;
  /** Sends `leave` for an open duel; resolves once its reply is taken (failures ignored). */
  leave: () => Promise<void>;
  /**
   * The page is going away (the window closes or reloads): an open duel is left, or its search or
   * invite called off, with a request that outlives the page.
   */
  pageGone: () => void;
  close: () => void;
}

export function createDuelSession({ api, onChange, now = Date.now }: DuelSessionOptions): DuelSession {
  let latest: DuelState | null = null;
  let offset = 0;
  let pending: PendingPick | null = null;
  let closed = false;
  // The duel whose leave is on its way or answered: one leave per duel, however the student goes.
  let leftId: string | null = null;
  const pickNow = (): PendingPick | null => pending;
  let loopKey = '';
  let loopTimer: ReturnType<typeof setTimeout> | null = null;
  let loopTicket = 0;

  const stopLoop = () => {
    if (loopTimer !== null) clearTimeout(loopTimer);
    loopTimer = null;
    loopTicket += 1;
    loopKey = '';
  };

  const schedule = (ticket: number) => {
    if (!latest || ticket !== loopTicket) return;
    const duelId = latest.id;
    loopTimer = setTimeout(() => {
      loopTimer = null;
      api.get(duelId).then(
        (reply) => {
          if (ticket !== loopTicket || closed) return;
          adopt(reply.data);
          if (ticket === loopTicket) schedule(ticket);
        },
        () => {
          if (ticket === loopTicket && !closed) schedule(ticket);
        },
      );
    }, pollDelay(latest, serverNow(offset, now())));
  };

  // One loop at a time, restarted whenever the duel or its status changes.
  const syncLoop = () => {
    const key = latest && isOpen(latest) && !closed ? `${String(latest.id)}|${latest.status}` : '';
    if (key === loopKey) return;
    stopLoop();
    if (key === '') return;
    loopKey = key;
    schedule(loopTicket);
  };

  const take = (state: DuelState | null) => {
    latest = state;
    if (pending && state?.round?.index !== pending.round) pending = null;
    syncLoop();
    onChange();
  };

  function adopt(reply: unknown): boolean {
    if (closed) return false;
    const state = asDuelState(reply);
    if (!state || isStale(latest, state)) return false;
    offset = clockOffset(state.serverNow, now());
    take(state);
    return true;
  }

  /** Sends `leave` for the latest duel unless one went already; null when nothing is sent. */
  const sendLeave = (keepalive: boolean): Promise<ApiResponse> | null => {
    const state = latest;
    if (!state || !isOpen(state) || leftId === idText(state.id)) return null;
    const id = idText(state.id);
    leftId = id;
    const sent = keepalive ? api.leave(state.id, { keepalive: true }) : api.leave(state.id);
    // A leave that never got through may be sent again, say when the screen then closes.
    sent.catch(() => {
      if (leftId === id) leftId = null;
    });
    return sent;
  };

  const load = async (duelId: Id) => {
    try {
      adopt((await api.get(duelId)).data);
    } catch {
      // The next poll or the student's next step tries again.
    }
  };

  return {
    state: () => latest,
    pending: () => pending,
    offset: () => offset,
    serverTime: () => serverNow(offset, now()),
    show: (state) => {
      if (!closed) take(state);
    },
    adopt,
    load,
    answer: async (key) => {
      const state = latest;
      const round = state?.round;
      if (!state || !round || !canAnswer(state, pending)) return;
      pending = { round: round.index, key };
      onChange();
      try {
        const reply = await api.answer(state.id, round.index, key);
        const data = reply.data as { state?: unknown } | null;
        adopt(data?.state);
      } catch (error) {
        // 409: the backend already holds an answer for this round, so the pick stays shown.
        // A newer round may have cleared the pick meanwhile.
        if (errorStatus(error) !== 409 && pickNow()?.round === round.index) {
          pending = null;
          onChange();
        }
        await load(state.id);
      }
    },
    leave: async () => {
      const sent = sendLeave(false);
      if (!sent) return;
      try {
        adopt((await sent).data);
      } catch {
        // Leaving fails quietly; the backend ends an abandoned duel on its own clock.
      }
    },
    pageGone: () => {
      if (!closed) sendLeave(true)?.catch(() => undefined);
    },
    close: () => {
      if (closed) return;
      closed = true;
      stopLoop();
      sendLeave(false)?.catch(() => undefined);
    },
  };
}
