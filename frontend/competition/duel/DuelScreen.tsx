import { useCallback, useEffect, useRef, useState } from 'react';
import { showDialog } from '../../desktop/dialogShim';
import { gameService } from '../../games/gameService';
import { type Id, idText } from '../../shell/ids';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { pageVisibility, type VisibilitySource } from '../../shell/pageVisibility';
import { apiClient, type ApiResponse } from '../../shell/session/apiClient';
import { getErrorMessage } from '../../shell/session/errorMessage';
import { duelApi, onOnline, onlineNow, setBusy } from '../../shell/session/presence';
import { signedInStore } from '../../shell/storage/owned';
import type { ItemStore } from '../../shell/storage/storage';
import { normaliseSubjects, type Subject } from '../../shell/subjects';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useMounted } from '../../shell/useMounted';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { shareDuelInvite } from '../shareInvite';
import {
  asDuelState,
  backAction,
  checkJoinCode,
  duelHeader,
  duelStatsOf,
  duelSubjectId,
  duelView,
  endedNotice,
  isOpen,
  onlineText,
  pickSubject,
  SHORT_CODE,
  statsLine,
} from './duelRules';
import { ExpiredView, FriendInviteView, LobbyView, MatchView, ResultView, SearchingView, WaitingForHostView } from './DuelViews';
import { useDuelSession } from './useDuelSession';

export const SUBJECT_KEY = 'duel.subjectId';
const REDRAW_MS = 250;

const START_FAILED = 'Could not start a duel. Check your connection and try again.';
const INVITE_FAILED = 'Could not make an invite. Check your connection and try again.';
const JOIN_FAILED = 'Could not join that duel. Check your connection and try again.';

export interface DuelServices {
  duels: Pick<typeof duelApi, 'start' | 'invite' | 'join' | 'get' | 'answer' | 'leave'>;
  getSubjects: () => Promise<unknown>;
  getStats: () => Promise<unknown>;
  /** The signed-in student's own values: the subject chosen last is theirs. */
  store: Pick<ItemStore, 'getItem' | 'setItem'>;
  presence: { setBusy: typeof setBusy; onOnline: typeof onOnline; onlineNow: typeof onlineNow };
  /** `unprompted`: no press asked for this copy, so a refusal stays quiet. */
  share: (text: string, unprompted: boolean) => Promise<unknown>;
  confirm: typeof showDialog;
  /** The page-leave source: a window closed or reloaded mid-duel leaves it. */
  page: Pick<VisibilitySource, 'subscribeLeave'>;
}

export const DUEL_SERVICES: DuelServices = {
  duels: duelApi,
  getSubjects: async () => (await apiClient.get('/subjects')).data,
  getStats: () => gameService.getStats(),
  store: signedInStore,
  presence: { setBusy, onOnline, onlineNow },
  share: (text, unprompted) => shareDuelInvite(text, {}, { unprompted }),
  confirm: showDialog,
  page: pageVisibility,
};

/** The lobby's subject list, with the subject to preselect; the one chosen last time is read while the list is on its way. */
async function lobbySubjects(
  services: DuelServices,
  wanted: Id | undefined,
): Promise<{ subjects: { state: 'ready' | 'error'; list: Subject[] }; selectedId?: Id | null }> {
  try {
    const [reply, stored] = await Promise.all([services.getSubjects(), services.store.getItem(SUBJECT_KEY).catch(() => null)]);
    const list = normaliseSubjects(reply);
    return { subjects: { state: 'ready', list }, selectedId: pickSubject(list, wanted, stored) };
  } catch {
    return { subjects: { state: 'error', list: [] } };
  }
}

export interface DuelScreenProps extends ScreenProps<'Duel'> {
  services?: DuelServices;
  now?: () => number;
}

type Operation = 'invite' | 'join' | null;

/** A live duel with another student: the lobby, the waits, the seven rounds and the result. */
export function DuelScreen({ navigation, route, services = DUEL_SERVICES, now }: DuelScreenProps) {
  const { theme } = useTheme();
  const params = route.params ?? {};
  const { duels, presence, store } = services;
  const session = useDuelSession(duels, { now, page: services.page });
  const mounted = useMounted();
  const [subjects, setSubjects] = useState<{ state: 'loading' | 'ready' | 'error'; list: Subject[] }>({ state: 'loading', list: [] });
  const [selectedId, setSelectedId] = useState<Id | null>(null);
  const [online, setOnline] = useState(() => presence.onlineNow());
  const [stats, setStats] = useState<{ played: number; wins: number } | null>(null);
  const [starting, setStarting] = useState(false);
  const [operation, setOperation] = useState<Operation>(null);
  const [error, setError] = useState<string | null>(null);
  const [code, setCode] = useState('');
  const [, setTick] = useState(0);
  // Read by the handlers, which may run before a redraw has caught up.
  const busy = useRef({ starting: false, operation: null as Operation });

  const state = session.state();
  const view = duelView(state);

  useEffect(() => {
    presence.setBusy('duel', true);
    const unsubscribe = presence.onOnline(setOnline);
    return () => {
      unsubscribe();
      presence.setBusy('duel', false);
    };
  }, [presence]);

  const join = useCallback(
    async (typed: string) => {
      if (busy.current.operation !== null) return;
      const check = checkJoinCode(typed);
      if (check.kind === 'none') return;
      if (check.kind === 'short') {
        setError(check.message);
        return;
      }
      busy.current.operation = 'join';
      setOperation('join');
      setError(null);
      try {
        const reply = await duels.join(check.code);
        if (!mounted.current) return;
        session.adopt(reply.data);
        setCode('');
      } catch (failure) {
        if (!mounted.current) return;
        setError(getErrorMessage(failure, JOIN_FAILED));
        session.show(null);
      } finally {
        busy.current.operation = null;
        if (mounted.current) setOperation(null);
      }
    },
    [duels, mounted, session],
  );

  // On open: a handed-in state, a code to join or a duel to load, then the lobby's own data.
  const opened = useRef(false);
  useEffect(() => {
    if (opened.current) return;
    opened.current = true;
    const handedIn = asDuelState(params.state);
    if (handedIn) session.show(handedIn);
    // After this effect: joining changes the screen's state.
    if (typeof params.joinCode === 'string') void Promise.resolve(params.joinCode).then(join);
    if (!handedIn && params.duelId !== undefined) void session.load(params.duelId);

    services.getStats().then(
      (reply) => {
        if (mounted.current) setStats(duelStatsOf(reply));
      },
      () => undefined,
    );
    void lobbySubjects(services, params.subjectId).then((got) => {
      if (!mounted.current) return;
      setSubjects(got.subjects);
      if (got.selectedId !== undefined) setSelectedId(got.selectedId);
    });
  }, [join, mounted, params.duelId, params.joinCode, params.state, params.subjectId, services, session]);

  // The countdowns move while a duel is open.
  const open = isOpen(state);
  useEffect(() => {
    if (!open) return undefined;
    const timer = setInterval(() => {
      setTick((count) => count + 1);
    }, REDRAW_MS);
    return () => {
      clearInterval(timer);
    };
  }, [open]);

  const remember = (subjectId: Id) => {
    store.setItem(SUBJECT_KEY, idText(subjectId)).catch(() => undefined);
  };

  const start = async (subjectId: Id | null) => {
    if (subjectId === null || busy.current.starting) return;
    busy.current.starting = true;
    setStarting(true);
    remember(subjectId);
    setError(null);
    try {
      const reply: ApiResponse = await duels.start(subjectId);
      if (mounted.current) session.adopt(reply.data);
    } catch (failure) {
      if (mounted.current) setError(getErrorMessage(failure, START_FAILED));
    } finally {
      busy.current.starting = false;
      if (mounted.current) setStarting(false);
    }
  };

  const share = (text: string | undefined, unprompted: boolean) => {
    if (text) services.share(text, unprompted).catch(() => undefined);
  };

  const invite = async (subjectId: Id | null) => {
    if (subjectId === null || busy.current.operation !== null || busy.current.starting) return;
    busy.current.operation = 'invite';
    setOperation('invite');
    remember(subjectId);
    setError(null);
    try {
      const reply = await duels.invite(subjectId);
      if (!mounted.current) return;
      session.adopt(reply.data);
      share(asDuelState(reply.data)?.invite?.shareText, true);
    } catch (failure) {
      if (mounted.current) setError(getErrorMessage(failure, INVITE_FAILED));
    } finally {
      busy.current.operation = null;
      if (mounted.current) setOperation(null);
    }
  };

  const back = () => {
    switch (backAction(session.state())) {
      case 'leaveToLobby':
        void session.leave();
        session.show(null);
        return;
      case 'confirm':
        services.confirm('Leave the duel?', 'It counts as a loss.', [
          { text: 'Keep playing', style: 'cancel' },
          {
            text: 'Leave',
            style: 'destructive',
            onPress: () => {
              void session.leave().then(() => {
                if (mounted.current) navigation.goBack();
              });
            },
          },
        ]);
        return;
      default:
        navigation.goBack();
    }
  };

  const lobby = () => {
    session.show(null);
  };
  const duelSubject = duelSubjectId(state, selectedId);
  const header = duelHeader(view, state);
  const serverTime = session.serverTime();

  return (
    <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, background: theme.background }}>
      <ScreenHeader title={header.title} subtitle={header.subtitle} showBack onBack={back} />
      <div style={{ flex: 1, overflowY: 'auto' }}>
        {view === 'lobby' && (
          <LobbyView
            online={onlineText(online)}
            subjects={subjects}
            selectedId={selectedId}
            onSelect={setSelectedId}
            statsLine={statsLine(stats)}
            notice={endedNotice(state)}
            error={error}
            starting={starting}
            busy={operation !== null || starting}
            code={code}
            onCode={(text) => {
              setCode(text);
              // The short-code message is about what was typed; a change of it answers the message.
              setError((current) => (current === SHORT_CODE ? null : current));
            }}
            onStart={() => void start(duelSubject)}
            onInvite={() => void invite(duelSubject)}
            onJoin={() => void join(code)}
            onRetrySubjects={() => {
              setSubjects({ state: 'loading', list: [] });
              void lobbySubjects(services, params.subjectId).then((got) => {
                if (!mounted.current) return;
                setSubjects(got.subjects);
                if (got.selectedId !== undefined) setSelectedId(got.selectedId);
              });
            }}
          />
        )}
        {view === 'friendInvite' && state && (
          <FriendInviteView
            state={state}
            offsetMs={session.offset()}
            onShare={() => {
              share(state.invite?.shareText, false);
            }}
            onCancel={back}
          />
        )}
        {view === 'waitingForHost' && state && <WaitingForHostView state={state} onLeave={back} />}
        {view === 'searching' && state && <SearchingView state={state} online={online} onCancel={back} />}
        {view === 'expired' && state && (
          <ExpiredView state={state} onRetry={() => void (state.friend ? invite(duelSubject) : start(duelSubject))} onLobby={lobby} />
        )}
        {view === 'result' && state && (
          <ResultView
            state={state}
            onPlayAgain={() => void start(duelSubject)}
            onDone={() => {
              navigation.goBack();
            }}
          />
        )}
        {view === 'match' && state && <MatchView state={state} pending={session.pending()} now={serverTime} clock={session.serverTime} onAnswer={(key) => void session.answer(key)} />}
      </div>
    </div>
  );
}
