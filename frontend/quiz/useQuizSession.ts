// The quiz screen's engine as a hook. The rules live in the reducer (quizEngine.ts); this hook
// owns what they cannot hold: it obtains the quiz, runs the exam clock against a deadline, saves
// a resumable snapshot, sends the answers, shows toasts, navigates and marks the student busy,
// feeding each outcome to the reducer as an event. The layouts only draw what it returns.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { resolveMediaUrl } from '../shell/session/mediaUrl';
import type { NavigationActions } from '../shell/navigation/StackNavigator';
import { pageVisibility, type VisibilitySource } from '../shell/pageVisibility';
import { setBusy as presenceSetBusy } from '../shell/session/presence';
import { type QuizSnapshot, resumeStore } from '../shell/storage/resumeStore';
import { dismissToast, showToastAfterFrame, type ToastId, type ToastMessage } from '../shell/toast';
import { useScreenToasts } from '../shell/useScreenToasts';
import type { OnDeviceRequest } from '../offline/offlineQuiz';
import { type OfflinePath, offlinePath } from './offlinePath';
import {
  canSave,
  clockShown,
  currentSubject,
  drawsDifferently,
  initialQuizState,
  nextLabelOf,
  type QuizEffect,
  type QuizEvent,
  type QuizFlagDetails,
  quizReducer,
  type QuizReportRequest,
  revealed,
  reviewItems,
  selectedOption,
  shownAnswers,
  shownIndex,
  shownQuestion,
  shownQuestions,
  snapshotOf,
  submissionOf,
} from './quizEngine';
import { isOptionCorrect as optionCorrect } from './quizQuestion';
import { formatTime, keptHandInToast, type LocalTally, questionsFromQuiz, quizIdOf, restoreSnapshot, startBody, startFailureMessage, submitFailureMessage, subjectList, subjectNames, subjectSummary, type TimerLevel, timerLevel } from './quizRules';
import { type QuizService, quizService, START_TIMEOUT_MS } from './quizService';
import type { QuizMode, QuizQuestion, QuizResult, QuizResultFigures, QuizRouteParams, QuizSession, QuizSubjectEntry, QuizSubjectSummary, QuizSubmission } from './types';

export type { QuizFlagDetails, QuizReportRequest } from './quizEngine';

export const SAVE_DELAY_MS = 600;
export const SAVE_EVERY_MS = 10_000;
const SECOND = 1000;
const START_FAILED_TOAST_MS = 4000;
const OFFLINE_TOAST_MS = 4500;

/** The flag store as the engine uses it (the flagged-questions hook fits). */
export interface QuizFlags {
  isFlagged: (question: QuizQuestion | null | undefined) => boolean;
  toggleFlag: (question: QuizQuestion, details: QuizFlagDetails) => Promise<boolean>;
}

export interface QuizSessionOptions {
  params: QuizRouteParams;
  navigation: Pick<NavigationActions, 'goBack' | 'navigate' | 'reset' | 'canOpen'>;
  flags?: QuizFlags;
  /** The clock the exam deadline and the seconds per subject are kept against. */
  now?: () => number;
  visibility?: VisibilitySource;
  service?: Pick<QuizService, 'start' | 'submit'>;
  offline?: OfflinePath;
  /** `durable` saves are made as the page is hidden or unloaded. */
  store?: { save(snapshot: QuizSnapshot, options?: { durable?: boolean }): Promise<void>; clear(): Promise<void> };
  setBusy?: (token: 'quiz', on: boolean) => void;
  toast?: (message: ToastMessage) => unknown;
  /** The quiz is the screen shown; its toasts go when it stops being. */
  shown?: boolean;
}

/**
 * The engine's state and actions. Values describe the current subject and question; actions are
 * safe to call at any time (they do nothing where they do not apply, e.g. once submitted).
 */
export interface QuizEngine {
  /** True until the quiz has been obtained (or its start has failed). */
  loading: boolean;
  mode: QuizMode;
  /** Seconds on the exam clock; null in practice. */
  timeLeft: number | null;
  formatTime: (seconds: number | null | undefined) => string;
  /** "normal"; "warning" at 300 s or less; "danger" at 60 s or less. */
  timerLevel: TimerLevel;
  /** Per subject in quiz order: id, name, total, answered. */
  subjects: QuizSubjectSummary[];
  /** The subject list as the review receives it (`_id`, name, year). */
  subjectList: QuizSubjectEntry[];
  currentSubjectIndex: number;
  /** The shown question; null when there is none (the "No Questions Available" view). */
  question: QuizQuestion | null;
  questionIndex: number;
  questionCount: number;
  subjectName: string;
  /** Absent for mixed years. */
  subjectYear: number | undefined;
  /** The current subject's questions and its answers (question index -> option index). */
  questions: QuizQuestion[];
  answers: Record<string, number>;
  /** The chosen option of the shown question, or undefined. */
  selectedIndex: number | undefined;
  /** Over the whole quiz. */
  answeredCount: number;
  totalQuestions: number;
  isFlagged: (question: QuizQuestion | null | undefined) => boolean;
  flaggedCurrent: boolean;
  /** Practice, shown question checked. */
  checked: boolean;
  reveal: boolean;
  showExplanation: boolean;
  isOptionCorrect: (optionIndex: number) => boolean;
  /** "Check answer" in practice until the shown question is checked, else "Next". */
  nextLabel: 'Check answer' | 'Next';
  mainImageUrl: string | null;
  imagePos: string;
  explanationImageUrl: string | null;
  resolveMediaUrl: (value: unknown) => string | null;
  isSubmitting: boolean;
  /** A submission has succeeded: answers are fixed and nothing more is saved. */
  submitted: boolean;
  resultShown: boolean;
  /** The exam's time ran out before the student handed it in: the clock handed it in. */
  timeUp: boolean;
  /**
   * The answers could not reach the backend and wait on this computer: they are handed in when
   * it can be reached (and the result shown, while the screen is open).
   */
  handInKept: boolean;
  /** "Try again" on the kept answers is under way. */
  retryingHandIn: boolean;
  /** The result view's figures, once submitted. */
  figures: QuizResultFigures | null;
  calculatorOpen: boolean;
  /** The report sheet's question while it is open, with whether the quiz is timed. */
  report: QuizReportRequest | null;
  reportTimed: boolean;
  /** True while the quiz's answer and navigation keys must be left alone (the report sheet is open). */
  keysSuspended: boolean;
  /**
   * Next was pressed on the exam's very last question: the layout opens its submit confirmation
   * and then calls `onDismissSubmitAsk`. A stray key never ends a timed paper by itself.
   */
  submitAsked: boolean;

  onSelectOption: (optionIndex: number) => void;
  onNext: () => void;
  onPrev: () => void;
  onJump: (questionIndex: number) => void;
  onSelectSubject: (subjectIndex: number) => void;
  /** Submits now, without asking. */
  onSubmit: () => Promise<void>;
  /** The layout has taken up `submitAsked`. */
  onDismissSubmitAsk: () => void;
  onToggleFlag: () => void;
  /** Closes the report sheet; `sent` when the message was handed on to the chat. */
  onCloseReport: (sent?: boolean) => void;
  onLeave: () => void;
  onToggleCalculator: () => void;
  /** From the result: hide it and open the review (when that screen exists). */
  onReview: () => void;
  onHome: () => void;
  /** Back to the result of a submitted quiz (after the review, for instance). */
  onShowResult: () => void;
  /** Sends the kept answers now. */
  onRetryHandIn: () => void;
}

const NO_FLAGS: QuizFlags = { isFlagged: () => false, toggleFlag: () => Promise.resolve(false) };
const defaultStore = { save: (snapshot: QuizSnapshot, options?: { durable?: boolean }) => resumeStore.saveQuizSnapshot(snapshot, options), clear: () => resumeStore.clearQuizSnapshot() };
const TAKE_EFFECTS: QuizEvent = { type: 'effectsTaken' };
const DONE: Promise<void> = Promise.resolve();

export function useQuizSession(options: QuizSessionOptions): QuizEngine {
  const { params, navigation } = options;
  // Fixed for the life of the screen.
  const [deps] = useState(() => ({
    now: options.now ?? Date.now,
    visibility: options.visibility ?? pageVisibility,
    service: options.service ?? quizService,
    offline: options.offline ?? offlinePath,
    store: options.store ?? defaultStore,
    setBusy: options.setBusy ?? presenceSetBusy,
    // A toast comes with a change of the question shown (the next subject's, say): it shows in
    // the frame after it, so that frame holds the new question alone.
    toast: options.toast ?? showToastAfterFrame,
  }));
  const flags = options.flags ?? NO_FLAGS;
  const toast = useScreenToasts(options.shown ?? true, deps.toast);
  // The latest route, navigation, flags and toast, for timers and handlers.
  const live = useRef({ params, navigation, flags, toast });
  const keptToast = useRef<ToastId | undefined>(undefined);
  useLayoutEffect(() => {
    live.current = { params, navigation, flags, toast };
  });

  const mode: QuizMode = params.mode === 'exam' ? 'exam' : 'practice';
  const timed = mode === 'exam';
  // Built from the route alone, independently of obtaining the quiz.
  const subjects = useMemo(() => subjectList(params.subjects, params.originalSubjects), [params.subjects, params.originalSubjects]);

  const [state, setState] = useState(() => initialQuizState(params, subjects));
  // The latest state, read by timers and listeners, which must never act on an old copy. Only
  // `send` changes it, and only through the reducer.
  const current = useRef(state);
  const clock = useRef<{ deadline: number | null }>({ deadline: null });

  // The driver, made once: `send` applies an event, takes the effects the transition asked for and
  // carries them out (each exactly once, against the state that asked for it); the screen is
  // drawn again only when something drawn has changed.
  const [driver] = useState(() => {
    const send = (event: QuizEvent): Promise<void> => {
      const before = current.current;
      let after = quizReducer(before, event);
      const { effects } = after;
      if (effects.length > 0) after = quizReducer(after, TAKE_EFFECTS);
      current.current = after;
      if (drawsDifferently(before, after)) setState(after);
      if (effects.length === 0) return DONE;
      return Promise.all(effects.map(perform)).then(() => undefined);
    };

    const perform = (effect: QuizEffect): Promise<void> => {
      switch (effect.type) {
        case 'toast':
          if (effect.log !== undefined) console.error(effect.log);
          live.current.toast(effect.message);
          return DONE;
        case 'flag':
          live.current.flags.toggleFlag(effect.question, effect.details).catch((error: unknown) => {
            console.warn('[useQuizSession] Could not flag the question:', error);
          });
          return DONE;
        case 'send':
          return sendAnswers(effect.quizId);
      }
    };

    /** The quiz for the outbox: the backend's id, its subjects' questions and the answers. */
    const onDevice = (quizId: string, submission: QuizSubmission): OnDeviceRequest => {
      const s = current.current;
      const route = live.current.params;
      const questions = s.questions ?? {};
      const minutes = s.mode === 'exam' && typeof route.duration === 'number' && route.duration > 0 ? { durationInMinutes: route.duration } : {};
      return { quizId, mode: s.mode, ...minutes, subjects: s.subjects.map((subject) => ({ subjectId: subject._id, name: subject.name, questions: questions[subject._id] ?? [] })), submission };
    };

    // Kept answers are handed in by a flush of the outbox, whenever one runs: the result is shown
    // when it tells of this quiz, while the screen is open.
    const handIn = { stop: null as (() => void) | null };
    const watchHandIn = (quizId: string, tally: LocalTally): boolean => {
      const { offline } = deps;
      if (!offline.onHandedIn) return false;
      handIn.stop?.();
      const stop = offline.onHandedIn((settled) => {
        if (settled.clientQuizId !== quizId) return;
        stop();
        if (handIn.stop === stop) handIn.stop = null;
        // "Not handed in yet" from a "Try again" no longer holds.
        if (keptToast.current !== undefined) dismissToast(keptToast.current);
        keptToast.current = undefined;
        if ('refused' in settled) {
          live.current.toast({ type: 'error', text1: 'Submission Failed', text2: `Could not submit quiz results. ${settled.refused}` });
          void send({ type: 'submitFailed', at: deps.now() });
          return;
        }
        void send({ type: 'submitSucceeded', result: settled.result, tally });
        void deps.store.clear().catch(() => undefined);
      });
      handIn.stop = stop;
      return true;
    };

    // An exam the backend started but whose submission finds no network is marked on the device
    // from the downloaded packs (as a quiz started offline is) and waits in the outbox; without the
    // packs its answers wait there unmarked, for the backend to mark once it can be reached. A
    // weekly challenge does neither: it counts only as the sitting the backend started, which its
    // own screen can open again, so it waits for the network with its snapshot kept.
    const sendAnswers = async (quizId: string): Promise<void> => {
      const s = current.current;
      const list = s.subjects;
      const { tally, submission } = submissionOf(s);
      const { offline } = deps;
      const startedHere = !offline.isLocalQuiz(quizId) && live.current.params.challengeId === undefined;
      const markHere = async (failure: unknown): Promise<QuizResult> => {
        if (!startedHere) throw failure;
        if (!offline.markOnDevice || !offline.isNetworkError(failure) || list.length === 0) throw failure;
        const downloaded = await Promise.all(list.map((subject) => offline.isDownloaded(subject._id).catch(() => false)));
        if (!downloaded.every(Boolean)) throw failure;
        const marked = await offline.markOnDevice(onDevice(quizId, submission)).catch((error: unknown) => {
          console.warn('[useQuizSession] Could not mark the quiz on the device:', error);
          throw failure;
        });
        live.current.toast({ type: 'info', text1: "You're offline: marked on this device", text2: 'Your score is saved to your account when you are back online.', durationMs: OFFLINE_TOAST_MS });
        return marked;
      };
      const keepHere = async (failure: unknown): Promise<boolean> => {
        if (!startedHere || !offline.keepForLater || !offline.isNetworkError(failure) || list.length === 0) return false;
        // Listening first: a flush that takes the answers at once is heard too.
        if (!watchHandIn(quizId, tally)) return false;
        try {
          await offline.keepForLater(onDevice(quizId, submission));
        } catch (error) {
          console.warn('[useQuizSession] Could not keep the answers on the device:', error);
          handIn.stop?.();
          handIn.stop = null;
          return false;
        }
        void send({ type: 'handInKept' });
        // The outbox holds the answers now; a snapshot would offer the paper again.
        void deps.store.clear().catch(() => undefined);
        return true;
      };
      try {
        const result = offline.isLocalQuiz(quizId) ? await offline.submitOfflineQuiz(quizId, submission) : await deps.service.submit(quizId, submission).catch(markHere);
        void send({ type: 'submitSucceeded', result, tally });
        // The clear is queued behind any save already under way, so the snapshot cannot come back.
        void deps.store.clear().catch(() => undefined);
      } catch (error) {
        if (await keepHere(error)) return;
        console.error('Quiz Submit Error:', error);
        live.current.toast({ type: 'error', text1: 'Submission Failed', text2: `Could not submit quiz results. ${submitFailureMessage(error)}` });
        void send({ type: 'submitFailed', at: deps.now() });
      }
    };

    /** The exam clock's seconds left at `at`: from the deadline while the clock runs. */
    const secondsLeftAt = (at: number): number | null => {
      const { deadline } = clock.current;
      return deadline === null ? current.current.timeLeft : Math.max(0, Math.ceil((deadline - at) / SECOND));
    };

    const save = (durable = false): QuizSnapshot | null => {
      if (!canSave(current.current)) return null;
      void send({ type: 'accrue', at: deps.now() });
      const snapshot = snapshotOf(current.current, secondsLeftAt(deps.now()), live.current.params);
      void deps.store.save(snapshot, durable ? { durable } : undefined).catch(() => undefined);
      return snapshot;
    };

    return { send, save, secondsLeftAt, handIn };
  });
  const { send, save, secondsLeftAt, handIn } = driver;
  const [retryingHandIn, setRetryingHandIn] = useState(false);

  // Kept answers closed with the screen are handed in all the same; only the listening stops.
  useEffect(
    () => () => {
      handIn.stop?.();
      handIn.stop = null;
    },
    [handIn],
  );

  // A changed route gives the rules its mode and subjects.
  useLayoutEffect(() => {
    const s = current.current;
    if (s.mode !== mode || s.subjects !== subjects) void send({ type: 'route', mode, subjects });
  }, [mode, subjects, send]);

  // Busy marking.
  useEffect(() => {
    deps.setBusy('quiz', true);
    return () => {
      deps.setBusy('quiz', false);
    };
  }, [deps]);

  // The exam clock: a deadline against the clock, checked each time the shown second would change.
  useEffect(() => {
    if (!timed) return undefined;
    const marks = clock.current;
    const start = current.current.timeLeft ?? 0;
    marks.deadline = deps.now() + start * SECOND;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const tick = () => {
      timer = undefined;
      const s = current.current;
      if (s.submitted || s.expired || s.handInKept) return;
      const at = deps.now();
      const left = secondsLeftAt(at) ?? 0;
      void send({ type: 'tick', at, secondsLeft: left });
      if (left <= 0) return;
      const untilNext = (marks.deadline ?? 0) - deps.now() - (left - 1) * SECOND;
      timer = setTimeout(tick, Math.max(1, untilNext));
    };
    if (start <= 0) void send({ type: 'tick', at: deps.now(), secondsLeft: 0 });
    else timer = setTimeout(tick, SECOND);
    return () => {
      if (timer !== undefined) clearTimeout(timer);
      // Leaving stops the clock; carrying on restarts it from the saved value.
      void send({ type: 'clockStopped', secondsLeft: secondsLeftAt(deps.now()) });
      marks.deadline = null;
    };
  }, [deps, secondsLeftAt, send, timed]);

  // The start sequence, once.
  const started = useRef(false);
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    if (started.current) return () => { mounted.current = false; };
    started.current = true;
    const finish = (event: QuizEvent) => {
      if (mounted.current) void send(event);
    };
    const fail = (error: unknown) => {
      if (!mounted.current) return;
      void send({ type: 'startFailed' });
      toast({ type: 'error', text1: 'Quiz Start Failed', text2: startFailureMessage(error), durationMs: START_FAILED_TOAST_MS, outlivesScreen: true });
      live.current.navigation.goBack();
    };
    const run = async () => {
      const route = live.current.params;
      const restored = restoreSnapshot(route.resumeSnapshot);
      if (restored) {
        finish({ type: 'resumed', at: deps.now(), quiz: restored });
        return;
      }
      const body = startBody(route);
      let quiz: QuizSession | null;
      if (route.startedQuiz) {
        quiz = route.startedQuiz;
      } else {
        const list = Array.isArray(body.subjects) ? body.subjects : [];
        const downloaded = await Promise.all(list.map((subject) => deps.offline.isDownloaded(subject.subjectId).catch(() => false)));
        const everyDownloaded = list.length > 0 && downloaded.every(Boolean);
        try {
          quiz = await deps.service.start(body, everyDownloaded ? START_TIMEOUT_MS : undefined);
        } catch (error) {
          if (!deps.offline.isNetworkError(error)) throw error;
          quiz = await deps.offline.startOfflineQuiz({ mode: body.mode, subjects: list, durationInMinutes: body.durationInMinutes, names: subjectNames(route.originalSubjects) });
          toast({ type: 'info', text1: "You're offline: using your downloads", text2: 'Your score is saved to your account when you are back online.', durationMs: OFFLINE_TOAST_MS });
        }
      }
      if (!quiz) {
        finish({ type: 'loaded', at: deps.now(), quizId: null, quiz: null });
        return;
      }
      const loaded = questionsFromQuiz(quiz, current.current.subjects);
      finish({ type: 'loaded', at: deps.now(), quizId: quizIdOf(quiz), quiz: loaded });
    };
    run().catch(fail);
    return () => {
      mounted.current = false;
    };
  }, [toast, deps, send]);

  // Autosave: 600 ms after the last change of what is worth keeping.
  useEffect(() => {
    if (!state.quizId || !state.questions) return undefined;
    const timer = setTimeout(() => save(), SAVE_DELAY_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [save, state.quizId, state.questions, state.answers, state.positions, state.currentSubjectIndex]);

  // Autosave: every 10 s, whenever the page stops being active or is unloaded, and when the screen
  // closes. The page may be gone before an ordinary write lands, so those saves are durable.
  useEffect(() => {
    const every = setInterval(() => save(), SAVE_EVERY_MS);
    const unsubscribe = deps.visibility.subscribe((active) => {
      if (!active) save(true);
    });
    const unsubscribeLeave = deps.visibility.subscribeLeave?.(() => save(true));
    return () => {
      clearInterval(every);
      unsubscribe();
      unsubscribeLeave?.();
      save();
    };
  }, [deps, save]);

  // --- actions: each is an event, stamped with the clock's reading where time counts ---
  const onSelectOption = useCallback((optionIndex: number) => {
    void send({ type: 'selectOption', option: optionIndex });
  }, [send]);
  const onNext = useCallback(() => {
    void send({ type: 'next', at: deps.now() });
  }, [deps, send]);
  const onPrev = useCallback(() => {
    void send({ type: 'prev', at: deps.now() });
  }, [deps, send]);
  const onJump = useCallback((target: number) => {
    void send({ type: 'jump', index: target, at: deps.now() });
  }, [deps, send]);
  const onSelectSubject = useCallback((subjectIndex: number) => {
    void send({ type: 'selectSubject', index: subjectIndex, at: deps.now() });
  }, [deps, send]);
  const onSubmit = useCallback(() => send({ type: 'submit', at: deps.now() }), [deps, send]);
  const onDismissSubmitAsk = useCallback(() => {
    void send({ type: 'dismissSubmitAsk' });
  }, [send]);

  const onToggleFlag = useCallback(() => {
    const q = shownQuestion(current.current);
    void send({ type: 'flag', flagged: q !== null && live.current.flags.isFlagged(q) });
  }, [send]);

  const onCloseReport = useCallback((sent?: boolean) => {
    void send({ type: 'closeReport', sent: sent === true });
  }, [send]);

  const onLeave = useCallback(() => {
    const snapshot = save();
    if (snapshot && snapshot.answered > 0) {
      toast({ type: 'info', text1: 'Saved where you stopped', text2: "Pick it up from Home whenever you're ready.", outlivesScreen: true });
    }
    live.current.navigation.goBack();
  }, [toast, save]);

  const onToggleCalculator = useCallback(() => {
    void send({ type: 'toggleCalculator' });
  }, [send]);

  const onReview = useCallback(() => {
    const s = current.current;
    if (!s.submitted) return;
    const nav = live.current.navigation;
    if (!nav.canOpen('QuizCorrection')) return;
    void send({ type: 'hideResult' });
    nav.navigate('QuizCorrection', { correctionsData: reviewItems(s), subjects: s.subjects });
  }, [send]);

  const onHome = useCallback(() => {
    void send({ type: 'hideResult' });
    // "Back to Home" means the Home tab, whichever tab the main tabs would otherwise restore.
    live.current.navigation.reset([{ name: 'MainTabs', params: { tab: 'Home', at: deps.now() } }]);
  }, [deps, send]);

  const onShowResult = useCallback(() => {
    void send({ type: 'showResult' });
  }, [send]);

  const retrying = useRef(false);
  const onRetryHandIn = useCallback(() => {
    const { offline } = deps;
    if (!current.current.handInKept || retrying.current || !offline.sendNow) return;
    retrying.current = true;
    setRetryingHandIn(true);
    void offline
      .sendNow()
      .then((report) => {
        // Handed in meanwhile: the result says so.
        if (current.current.handInKept) keptToast.current = toast(keptHandInToast(report.failure));
      })
      .finally(() => {
        retrying.current = false;
        if (mounted.current) setRetryingHandIn(false);
      });
  }, [deps, toast]);

  // --- what the layouts draw, from the state of this render ---
  const subject = currentSubject(state);
  const question = shownQuestion(state);
  const summary = useMemo(() => subjectSummary(state.subjects, state.questions, state.answers), [state.subjects, state.questions, state.answers]);
  const reveal = revealed(state);
  const isOptionCorrect = useCallback((optionIndex: number) => optionCorrect(question, optionIndex), [question]);
  const answeredCount = summary.reduce((sum, entry) => sum + entry.answered, 0);
  const totalQuestions = summary.reduce((sum, entry) => sum + entry.total, 0);
  const questions = shownQuestions(state);
  const timeLeft = clockShown(state);

  return {
    loading: state.loading,
    mode: state.mode,
    timeLeft,
    formatTime,
    timerLevel: timerLevel(timeLeft),
    subjects: summary,
    subjectList: state.subjects,
    currentSubjectIndex: state.currentSubjectIndex,
    question,
    questionIndex: shownIndex(state),
    questionCount: questions.length,
    subjectName: subject?.name ?? '',
    subjectYear: subject?.year,
    questions,
    answers: shownAnswers(state),
    selectedIndex: selectedOption(state),
    answeredCount,
    totalQuestions,
    // The store's own function: a new one each time the flags change, so memoised views redraw.
    isFlagged: flags.isFlagged,
    flaggedCurrent: flags.isFlagged(question),
    checked: state.checked,
    reveal,
    showExplanation: reveal,
    isOptionCorrect,
    nextLabel: nextLabelOf(state),
    mainImageUrl: question ? resolveMediaUrl(question.questionImage) : null,
    imagePos: question?.imagePosition ?? 'top',
    explanationImageUrl: question ? resolveMediaUrl(question.explanationImage) : null,
    resolveMediaUrl,
    isSubmitting: state.submitting,
    submitted: state.submitted,
    resultShown: state.resultShown,
    timeUp: state.expired,
    handInKept: state.handInKept,
    retryingHandIn,
    figures: state.figures,
    calculatorOpen: state.calculatorOpen,
    report: state.report,
    reportTimed: state.mode === 'exam',
    keysSuspended: state.report !== null,
    submitAsked: state.submitAsked,
    onSelectOption,
    onNext,
    onPrev,
    onJump,
    onSelectSubject,
    onSubmit,
    onDismissSubmitAsk,
    onToggleFlag,
    onCloseReport,
    onLeave,
    onToggleCalculator,
    onReview,
    onHome,
    onShowResult,
    onRetryHandIn,
  };
}
