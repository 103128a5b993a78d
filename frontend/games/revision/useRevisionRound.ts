import { useCallback, useEffect, useRef, useState } from 'react';
import type { Subject } from '../../shell/subjects';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { haptic } from '../../shell/haptics';
import { type GameBankQuestion, gameService } from '../gameService';
import {
  CLOCK_REFRESH_MS,
  QUESTIONS_ASKED,
  ROUND_MS,
  type RevisionGameType,
  type RoundResult,
  type RoundTally,
  bestAtStart,
  endsRound,
  isRight,
  pauseAfter,
  recordedRound,
  roundResult,
} from './revisionRules';

export type RoundPhase = 'loading' | 'error' | 'empty' | 'ready' | 'playing' | 'done';

export interface RevisionRoundOptions {
  game: RevisionGameType;
  subject: Pick<Subject, 'id' | 'name'>;
  best: number;
  onNewBest?: (score: number) => void;
  service?: Pick<typeof gameService, 'getBankRound' | 'recordResult'>;
  now?: () => number;
}

const NO_TALLY: RoundTally = { right: 0, answered: 0 };

/**
 * One revision game over time: the set, the round's tally, the clock of Beat the Clock (kept as
 * a deadline, not a count of ticks) and the pauses between questions. A round ends once, by
 * whichever comes first: the clock, the last question, a wrong answer in Survival, or the close
 * button; a step still waiting then is cancelled.
 */
export function useRevisionRound({ game, subject, best, onNewBest, service = gameService, now = Date.now }: RevisionRoundOptions) {
  const run = useLatestRequest();
  const [phase, setPhase] = useState<RoundPhase>('loading');
  const [questions, setQuestions] = useState<GameBankQuestion[]>([]);
  const [position, setPosition] = useState(0);
  const [chosen, setChosen] = useState<number | null>(null);
  const [tally, setTally] = useState<RoundTally>(NO_TALLY);
  const [leftMs, setLeftMs] = useState(ROUND_MS);
  const [result, setResult] = useState<RoundResult | null>(null);

  // What the timers read: the latest of each, whatever render they were set up in.
  const live = useRef({ questions, position, chosen: null as number | null, tally: NO_TALLY, result: null as RoundResult | null });
  const ended = useRef(true);
  const deadline = useRef(0);
  const bestBefore = useRef(best);
  const pending = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const handlers = useRef({ onNewBest, service, game, best, now });
  useEffect(() => {
    handlers.current = { onNewBest, service, game, best, now };
  });

  const cancelPending = () => {
    clearTimeout(pending.current);
    pending.current = undefined;
  };

  const fetchSet = useCallback(() => {
    void run(
      () => handlers.current.service.getBankRound(subject.id, QUESTIONS_ASKED),
      (set) => {
        live.current.questions = set;
        setQuestions(set);
        setPhase(set.length > 0 ? 'ready' : 'empty');
      },
      () => {
        setPhase('error');
      },
    );
  }, [run, subject.id]);

  const load = useCallback(() => {
    cancelPending();
    ended.current = true;
    setPhase('loading');
    fetchSet();
  }, [fetchSet]);

  useEffect(() => {
    fetchSet();
    return () => {
      // Leaving cancels the step in waiting; nothing more is recorded.
      ended.current = true;
      cancelPending();
    };
  }, [fetchSet]);

  const end = useCallback(() => {
    if (ended.current) return;
    ended.current = true;
    cancelPending();
    const { game: type, service: games, onNewBest: reportBest } = handlers.current;
    const finished = roundResult(live.current.tally, bestBefore.current);
    live.current.result = finished;
    setResult(finished);
    setPhase('done');
    if (finished.newBest) reportBest?.(finished.right);
    const recorded = recordedRound(type, finished);
    if (recorded) void games.recordResult(recorded);
  }, []);

  const start = useCallback(() => {
    const fresh = { ...NO_TALLY };
    live.current = { ...live.current, position: 0, chosen: null, tally: fresh };
    bestBefore.current = bestAtStart(handlers.current.best, live.current.result);
    deadline.current = handlers.current.now() + ROUND_MS;
    ended.current = false;
    setTally(fresh);
    setPosition(0);
    setChosen(null);
    setLeftMs(ROUND_MS);
    setPhase('playing');
  }, []);

  const timed = game === 'beat-the-clock';
  useEffect(() => {
    if (phase !== 'playing' || !timed) return undefined;
    const tick = () => {
      const left = deadline.current - handlers.current.now();
      setLeftMs(left);
      if (left <= 0) end();
    };
    const refresh = setInterval(tick, CLOCK_REFRESH_MS);
    // The round ends at the deadline itself, not at the next refresh after it.
    const timeUp = setTimeout(tick, Math.max(0, deadline.current - handlers.current.now()));
    return () => {
      clearInterval(refresh);
      clearTimeout(timeUp);
    };
  }, [phase, timed, end]);

  const answer = useCallback(
    (tapped: number) => {
      const state = live.current;
      const question = state.questions[state.position];
      if (ended.current || state.chosen !== null || !question) return;
      const { game: type, now: clock } = handlers.current;
      if (type === 'beat-the-clock' && clock() >= deadline.current) {
        end();
        return;
      }
      const right = isRight(question.correctOption, tapped);
      const tally = { right: state.tally.right + (right ? 1 : 0), answered: state.tally.answered + 1 };
      live.current = { ...state, chosen: tapped, tally };
      setChosen(tapped);
      setTally(tally);
      haptic(right ? 'success' : 'error');
      const ends = endsRound(type, right, state.position, state.questions.length);
      pending.current = setTimeout(() => {
        pending.current = undefined;
        if (ends) {
          end();
          return;
        }
        const next = live.current.position + 1;
        live.current = { ...live.current, position: next, chosen: null };
        setPosition(next);
        setChosen(null);
      }, pauseAfter(right, ends));
    },
    [end],
  );

  /** The close button: a round with an answer ends (and is shown and recorded); otherwise the game is left. */
  const close = useCallback((): 'ended' | 'leave' => {
    if (!ended.current && live.current.tally.answered > 0) {
      end();
      return 'ended';
    }
    ended.current = true;
    cancelPending();
    return 'leave';
  }, [end]);

  return { phase, questions, position, chosen, tally, leftMs, result, load, start, answer, close };
}
