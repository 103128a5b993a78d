import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { haptic } from '../../shell/haptics';
import { type LadderQuestion, gameService } from '../gameService';
import { LADDER_QUESTIONS, type LadderResult, PAUSE_RIGHT_MS, PAUSE_WRONG_MS, helpOffered, recordedClimb, removedPositions } from './ladderRules';

export type LadderPhase = 'loading' | 'playing' | 'empty' | 'error' | 'done';

export interface BrainLadderOptions {
  wins: number;
  onWin?: () => void;
  service?: Pick<typeof gameService, 'getMillionaireRound' | 'recordResult'>;
  random?: () => number;
}

/**
 * One climb: ten questions easiest first, one wrong answer ends it, one "Remove 2" per round.
 * The outcome is settled, recorded and reported the moment the deciding answer is chosen; the
 * pause after it only shows the answer. So closing the game in that pause cannot undo a lost
 * climb, and a win is counted once.
 */
export function useBrainLadder({ wins, onWin, service = gameService, random = Math.random }: BrainLadderOptions) {
  const run = useLatestRequest();
  const [phase, setPhase] = useState<LadderPhase>('loading');
  const [questions, setQuestions] = useState<LadderQuestion[]>([]);
  const [position, setPosition] = useState(0);
  const [chosen, setChosen] = useState<number | null>(null);
  const [removed, setRemoved] = useState<number[]>([]);
  const [helpUsed, setHelpUsed] = useState(false);
  const [result, setResult] = useState<LadderResult | null>(null);

  const latest = useRef({ wins, onWin, service, random });
  useEffect(() => {
    latest.current = { wins, onWin, service, random };
  });
  // Read by taps that may come faster than renders.
  const live = useRef({ questions: [] as LadderQuestion[], position: 0, chosen: null as number | null, removed: [] as number[], helpUsed: false, settled: true });
  const pending = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const cancelPending = () => {
    clearTimeout(pending.current);
    pending.current = undefined;
  };

  const fetchSet = useCallback(() => {
    void run(
      () => latest.current.service.getMillionaireRound(LADDER_QUESTIONS),
      (set) => {
        live.current = { questions: set, position: 0, chosen: null, removed: [], helpUsed: false, settled: set.length === 0 };
        setQuestions(set);
        setPhase(set.length > 0 ? 'playing' : 'empty');
      },
      () => {
        setPhase('error');
      },
    );
  }, [run]);

  const load = useCallback(() => {
    cancelPending();
    live.current = { ...live.current, position: 0, chosen: null, removed: [], helpUsed: false, settled: true };
    setPosition(0);
    setChosen(null);
    setRemoved([]);
    setHelpUsed(false);
    setResult(null);
    setPhase('loading');
    fetchSet();
  }, [fetchSet]);

  useEffect(() => {
    fetchSet();
    return cancelPending;
  }, [fetchSet]);

  const settle = (outcome: LadderResult) => {
    live.current.settled = true;
    const { service: games, onWin: reportWin } = latest.current;
    setResult(outcome);
    if (outcome.won) reportWin?.();
    void games.recordResult(recordedClimb(outcome));
  };

  const answer = useCallback((tapped: number) => {
    const state = live.current;
    const question = state.questions[state.position];
    if (state.settled || state.chosen !== null || !question || state.removed.includes(tapped)) return;
    const right = question.options[tapped] === question.answer;
    live.current = { ...state, chosen: tapped };
    setChosen(tapped);
    haptic(right ? 'success' : 'error');
    const total = state.questions.length;
    const last = state.position >= total - 1;
    if (!right || last) {
      settle({ rungs: right ? total : state.position, won: right, total, wins: latest.current.wins + (right ? 1 : 0) });
    }
    pending.current = setTimeout(
      () => {
        pending.current = undefined;
        if (!right || last) {
          setPhase('done');
          return;
        }
        const next = live.current.position + 1;
        live.current = { ...live.current, position: next, chosen: null, removed: [] };
        setPosition(next);
        setChosen(null);
        setRemoved([]);
      },
      right ? PAUSE_RIGHT_MS : PAUSE_WRONG_MS,
    );
  }, []);

  const question = questions[position];
  const canHelp = phase === 'playing' && !helpUsed && chosen === null && question !== undefined && helpOffered(question.options.length);

  const removeTwo = useCallback(() => {
    const state = live.current;
    const current = state.questions[state.position];
    if (state.settled || state.helpUsed || state.chosen !== null || !current || !helpOffered(current.options.length)) return;
    const taken = removedPositions(current.options, current.answer, latest.current.random);
    live.current = { ...state, removed: taken, helpUsed: true };
    setRemoved(taken);
    setHelpUsed(true);
  }, []);

  return { phase, questions, position, question, chosen, removed, helpUsed, canHelp, result, load, answer, removeTwo };
}
