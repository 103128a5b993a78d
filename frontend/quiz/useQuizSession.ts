// The quiz screen's engine as a hook: it obtains the quiz, keeps answers and positions per
// subject, runs the exam clock against a deadline, checks practice answers, saves a resumable
// snapshot, submits, and hands the answers to the review. The layouts only draw what it returns.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { idText } from '../shell/ids';
import { resolveMediaUrl } from '../shell/session/mediaUrl';
import type { NavigationActions } from '../shell/navigation/StackNavigator';
import { pageVisibility, type VisibilitySource } from '../shell/pageVisibility';
import { setBusy as presenceSetBusy } from '../shell/session/presence';
import { type QuizSnapshot, resumeStore } from '../shell/storage/resumeStore';
import { showToast, type ToastMessage } from '../shell/toast';
import { useScreenToasts } from '../shell/useScreenToasts';
import { type OfflinePath, offlinePath } from './offlinePath';
import { isOptionCorrect as optionCorrect } from './quizQuestion';
import {
  buildCorrections,
  buildSnapshot,
  buildSubmission,
  chosenIndex,
  clockStart,
  formatTime,
  localTally,
  questionsFromQuiz,
  quizIdOf,
  restoreSnapshot,
  resultFigures,
  startBody,
  startFailureMessage,
  submitFailureMessage,
  subjectList,
  subjectNames,
  subjectSummary,
  type TimerLevel,
  timerLevel,
} from './quizRules';
import { type QuizService, quizService, START_TIMEOUT_MS } from './quizService';
import type { QuizAnswers, QuizMode, QuizQuestion, QuizResult, QuizResultFigures, QuizRouteParams, QuizSession, QuizSubjectEntry, QuizSubjectSummary } from './types';

export const SAVE_DELAY_MS = 600;
export const SAVE_EVERY_MS = 10_000;
const SECOND = 1000;
const START_FAILED_TOAST_MS = 4000;
const OFFLINE_TOAST_MS = 4500;

/** The details a flag keeps about where its question was seen. */
export interface QuizFlagDetails {
  subjectId: string;
  subjectName: string;
  year: number | null;
}

/** The flag store as the engine uses it (the flagged-questions hook fits). */
export interface QuizFlags {
  isFlagged: (question: QuizQuestion | null | undefined) => boolean;
  toggleFlag: (question: QuizQuestion, details: QuizFlagDetails) => Promise<boolean>;
}

/** What the report sheet is opened with for the shown question. */
export interface QuizReportRequest {
  questionId: string | null;
  subjectName: string;
  year: number | null;
  position: number;
  total: number;
  questionText: string;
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
}

interface EngineState {
  loading: boolean;
  quizId: string | null;
  /** Null until a quiz is obtained. */
  questions: Record<string, QuizQuestion[]> | null;
  answers: QuizAnswers;
  positions: Record<string, number>;
  currentSubjectIndex: number;
  spentMs: Record<string, number>;
  timeLeft: number | null;
  checked: boolean;
  submitting: boolean;
  submitted: boolean;
  result: QuizResult | null;
  figures: QuizResultFigures | null;
  resultShown: boolean;
  calculatorOpen: boolean;
  report: QuizReportRequest | null;
  submitAsked: boolean;
}

const NO_FLAGS: QuizFlags = { isFlagged: () => false, toggleFlag: () => Promise.resolve(false) };
const defaultStore = { save: (snapshot: QuizSnapshot, options?: { durable?: boolean }) => resumeStore.saveQuizSnapshot(snapshot, options), clear: () => resumeStore.clearQuizSnapshot() };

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
    toast: options.toast ?? showToast,
  }));
  const flags = options.flags ?? NO_FLAGS;
  const toast = useScreenToasts(options.shown ?? true, deps.toast);
  // The latest route, navigation and flags, for timers and handlers.
  const live = useRef({ params, navigation, flags });
  useLayoutEffect(() => {
    live.current = { params, navigation, flags };
  });

  const mode: QuizMode = params.mode === 'exam' ? 'exam' : 'practice';
  const timed = mode === 'exam';
  // Built from the route alone, independently of obtaining the quiz.
  const subjects = useMemo(() => subjectList(params.subjects, params.originalSubjects), [params.subjects, params.originalSubjects]);
  const subjectsRef = useRef(subjects);
  useLayoutEffect(() => {
    subjectsRef.current = subjects;
  }, [subjects]);

  const [state, setState] = useState<EngineState>(() => ({
    loading: true,
    quizId: null,
    questions: null,
    answers: {},
    positions: {},
    currentSubjectIndex: 0,
    spentMs: {},
    timeLeft: timed ? clockStart(params) : null,
    checked: false,
    submitting: false,
    submitted: false,
    result: null,
    figures: null,
    resultShown: false,
    calculatorOpen: false,
    report: null,
    submitAsked: false,
  }));
  // The latest state, read by timers and listeners, which must never act on an old copy.
  const current = useRef(state);
  const update = useCallback((change: (before: EngineState) => EngineState) => {
    current.current = change(current.current);
    setState(current.current);
  }, []);

  const mounted = useRef(false);
  const submitting = useRef(false);
  const clock = useRef<{ deadline: number | null; lastMark: number | null; expired: boolean }>({ deadline: null, lastMark: null, expired: false });

  /** Adds the time since the last mark to the subject shown, unless a submission is under way. */
  const accrue = useCallback(() => {
    const marks = clock.current;
    if (marks.lastMark === null) return;
    const at = deps.now();
    const passed = Math.max(0, at - marks.lastMark);
    marks.lastMark = at;
    const s = current.current;
    const subject = subjectsRef.current[s.currentSubjectIndex];
    if (!timed || s.submitting || s.submitted || s.loading || !subject || passed === 0 || marks.expired) return;
    current.current = { ...s, spentMs: { ...s.spentMs, [subject._id]: (s.spentMs[subject._id] ?? 0) + passed } };
  }, [deps, timed]);

  const secondsLeftNow = useCallback((): number | null => {
    const { deadline } = clock.current;
    if (!timed || deadline === null) return current.current.timeLeft;
    return Math.max(0, Math.ceil((deadline - deps.now()) / SECOND));
  }, [deps, timed]);

  const save = useCallback((durable = false) => {
    const s = current.current;
    if (s.submitted || s.resultShown || !s.quizId || !s.questions || Object.keys(s.questions).length === 0) return null;
    accrue();
    const after = current.current;
    const snapshot = buildSnapshot({
      quizId: s.quizId,
      questions: after.questions ?? {},
      answers: after.answers,
      positions: after.positions,
      currentSubjectIndex: after.currentSubjectIndex,
      spentMs: after.spentMs,
      timeLeft: secondsLeftNow(),
      subjects: subjectsRef.current,
      params: live.current.params,
    });
    void deps.store.save(snapshot, durable ? { durable } : undefined).catch(() => undefined);
    return snapshot;
  }, [accrue, deps, secondsLeftNow]);

  const submit = useCallback(async (): Promise<void> => {
    const before = current.current;
    if (submitting.current || before.submitted) return;
    submitting.current = true;
    accrue();
    update((s) => ({ ...s, submitting: true, checked: false }));
    const s = current.current;
    const list = subjectsRef.current;
    const questions = s.questions ?? {};
    const tally = localTally(list, questions, s.answers);
    const submission = buildSubmission(mode, list, tally, s.spentMs);
    const quizId = s.quizId;
    if (!quizId) {
      console.error('No Quiz ID found. Cannot submit.');
      toast({ type: 'error', text1: 'Error', text2: 'Quiz ID missing. Cannot submit results.' });
      submitting.current = false;
      update((next) => ({ ...next, submitting: false }));
      return;
    }
    // An exam the backend started but whose submission finds no network is marked on the device
    // from the downloaded packs (as a quiz started offline is) and waits in the outbox. A weekly
    // challenge is not: it counts only as the sitting the backend started, which a synced copy
    // would never close, so it waits for the network with its snapshot kept.
    const markHere = async (failure: unknown): Promise<QuizResult> => {
      const { offline } = deps;
      if (live.current.params.challengeId !== undefined) throw failure;
      if (!offline.markOnDevice || !offline.isNetworkError(failure) || list.length === 0) throw failure;
      const downloaded = await Promise.all(list.map((subject) => deps.offline.isDownloaded(subject._id).catch(() => false)));
      if (!downloaded.every(Boolean)) throw failure;
      const { params: route } = live.current;
      const minutes = mode === 'exam' && typeof route.duration === 'number' && route.duration > 0 ? { durationInMinutes: route.duration } : {};
      const marked = await offline.markOnDevice({
        quizId,
        mode,
        ...minutes,
        subjects: list.map((subject) => ({ subjectId: subject._id, name: subject.name, questions: questions[subject._id] ?? [] })),
        submission,
      }).catch((error: unknown) => {
        console.warn('[useQuizSession] Could not mark the quiz on the device:', error);
        throw failure;
      });
      toast({ type: 'info', text1: "You're offline: marked on this device", text2: 'Your score is saved to your account when you are back online.', durationMs: OFFLINE_TOAST_MS });
      return marked;
    };
    try {
      const result = deps.offline.isLocalQuiz(quizId) ? await deps.offline.submitOfflineQuiz(quizId, submission) : await deps.service.submit(quizId, submission).catch(markHere);
      const figures = resultFigures(result, tally, list, questions);
      update((next) => ({ ...next, submitted: true, result, figures, resultShown: true, report: null }));
      // The clear is queued behind any save already under way, so the snapshot cannot come back.
      void deps.store.clear().catch(() => undefined);
    } catch (error) {
      console.error('Quiz Submit Error:', error);
      toast({ type: 'error', text1: 'Submission Failed', text2: `Could not submit quiz results. ${submitFailureMessage(error)}` });
      submitting.current = false;
      clock.current.lastMark = deps.now();
      update((next) => ({ ...next, submitting: false }));
    }
  }, [toast, accrue, deps, mode, update]);

  /** The clock ran out: submit once the quiz is there (at once when it already is). */
  const expire = useCallback(() => {
    clock.current.expired = true;
    update((s) => ({ ...s, timeLeft: 0 }));
    // Without a quiz (the "No Questions Available" view) there is nothing to submit.
    if (!current.current.loading && current.current.quizId) void submit();
  }, [submit, update]);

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
      if (s.submitted || marks.expired) return;
      accrue();
      const left = secondsLeftNow() ?? 0;
      if (left <= 0) {
        expire();
        return;
      }
      if (left !== s.timeLeft) update((next) => ({ ...next, timeLeft: left }));
      const untilNext = (marks.deadline ?? 0) - deps.now() - (left - 1) * SECOND;
      timer = setTimeout(tick, Math.max(1, untilNext));
    };
    if (start <= 0) expire();
    else timer = setTimeout(tick, SECOND);
    return () => {
      if (timer !== undefined) clearTimeout(timer);
      // Leaving stops the clock; carrying on restarts it from the saved value.
      const left = secondsLeftNow();
      current.current = { ...current.current, timeLeft: left };
      marks.deadline = null;
    };
  }, [accrue, deps, expire, secondsLeftNow, timed, update]);

  // The start sequence, once.
  const started = useRef(false);
  useEffect(() => {
    mounted.current = true;
    if (started.current) return () => { mounted.current = false; };
    started.current = true;
    const finish = (change: (s: EngineState) => EngineState) => {
      if (!mounted.current) return;
      update((s) => ({ ...change(s), loading: false }));
      clock.current.lastMark = deps.now();
      if (clock.current.expired && current.current.quizId) void submit();
    };
    const fail = (error: unknown) => {
      if (!mounted.current) return;
      update((s) => ({ ...s, loading: false }));
      toast({ type: 'error', text1: 'Quiz Start Failed', text2: startFailureMessage(error), durationMs: START_FAILED_TOAST_MS, outlivesScreen: true });
      live.current.navigation.goBack();
    };
    const run = async () => {
      const route = live.current.params;
      const restored = restoreSnapshot(route.resumeSnapshot);
      if (restored) {
        finish((s) => ({
          ...s,
          quizId: restored.quizId || null,
          questions: restored.questions,
          positions: restored.positions,
          answers: restored.answers,
          spentMs: restored.spentMs,
          currentSubjectIndex: restored.currentSubjectIndex,
        }));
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
        finish((s) => s);
        return;
      }
      const found = quiz;
      const loaded = questionsFromQuiz(found, subjectsRef.current);
      finish((s) => ({ ...s, quizId: quizIdOf(found), ...loaded, spentMs: {}, currentSubjectIndex: 0 }));
    };
    run().catch(fail);
    return () => {
      mounted.current = false;
    };
  }, [toast, deps, submit, update]);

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

  // --- derived values ---
  const subject = subjects[state.currentSubjectIndex];
  const subjectId = subject?._id ?? '';
  const questions = useMemo(() => state.questions?.[subjectId] ?? [], [state.questions, subjectId]);
  const questionIndex = state.positions[subjectId] ?? 0;
  const question = questions[questionIndex] ?? null;
  const subjectAnswers = useMemo(() => state.answers[subjectId] ?? {}, [state.answers, subjectId]);
  const selectedIndex = question ? chosenIndex(state.answers, subjectId, questionIndex, question) : undefined;
  const summary = useMemo(() => subjectSummary(subjects, state.questions, state.answers), [subjects, state.questions, state.answers]);
  const reveal = mode === 'practice' && state.checked;

  // --- actions ---
  // Once the exam's time is up nothing changes the answers, even while a failed automatic
  // submission waits for the student to try again.
  const frozen = () => current.current.submitted || current.current.submitting || clock.current.expired;

  /** Shows question `index` of subject `subjectIndex`; every change of the shown question clears the check. */
  const show = useCallback((subjectIndex: number, index?: number) => {
    accrue();
    update((s) => {
      const target = subjectsRef.current[subjectIndex];
      if (!target) return s;
      const positions = index === undefined ? s.positions : { ...s.positions, [target._id]: index };
      return { ...s, currentSubjectIndex: subjectIndex, positions, checked: false };
    });
  }, [accrue, update]);

  const shown = () => {
    const s = current.current;
    const entry = subjectsRef.current[s.currentSubjectIndex];
    const list = (entry && s.questions?.[entry._id]) ?? [];
    const index = entry ? (s.positions[entry._id] ?? 0) : 0;
    return { s, entry, list, index, question: list[index] };
  };

  const onSelectOption = useCallback((optionIndex: number) => {
    if (frozen()) return;
    const { s, entry, index, question: q } = shown();
    if (!entry || !q?.options[optionIndex]) return;
    if (mode === 'practice' && s.checked) return;
    update((next) => ({ ...next, answers: { ...next.answers, [entry._id]: { ...next.answers[entry._id], [index]: optionIndex } } }));
  }, [mode, update]);

  const onNext = useCallback(() => {
    // A submitted quiz can still be looked through; only a submission in flight holds the view.
    if (current.current.submitting && !current.current.submitted) return;
    const { s, entry, list, index, question: q } = shown();
    if (!entry || !q) return;
    if (mode === 'practice' && !s.checked && !s.submitted) {
      if (chosenIndex(s.answers, entry._id, index, q) !== undefined) update((next) => ({ ...next, checked: true }));
      else toast({ type: 'info', text1: 'Select an Option', text2: 'Please select an answer to check.' });
      return;
    }
    if (index < list.length - 1) {
      show(s.currentSubjectIndex, index + 1);
      return;
    }
    const nextSubject = subjectsRef.current[s.currentSubjectIndex + 1];
    if (nextSubject) {
      show(s.currentSubjectIndex + 1);
      toast({ type: 'info', text1: 'Next Subject', text2: `Switched to ${nextSubject.name}` });
      return;
    }
    if (s.submitted) return;
    // In an exam the last Next asks first; practice submits as before.
    if (mode === 'exam') {
      update((next) => ({ ...next, submitAsked: true }));
      return;
    }
    void submit();
  }, [toast, mode, show, submit, update]);

  const onPrev = useCallback(() => {
    const { s, index } = shown();
    if (index > 0) show(s.currentSubjectIndex, index - 1);
  }, [show]);

  const onJump = useCallback((target: number) => {
    const { s, list, index } = shown();
    if (target !== index && target >= 0 && target < list.length) show(s.currentSubjectIndex, target);
  }, [show]);

  const onSelectSubject = useCallback((subjectIndex: number) => {
    if (subjectIndex >= 0 && subjectIndex < subjectsRef.current.length && subjectIndex !== current.current.currentSubjectIndex) show(subjectIndex);
  }, [show]);

  const onToggleFlag = useCallback(() => {
    const { entry, list, index, question: q } = shown();
    if (!entry || !q) return;
    const year = entry.year ?? null;
    const { flags: store } = live.current;
    if (!store.isFlagged(q)) {
      store.toggleFlag(q, { subjectId: entry._id, subjectName: entry.name, year }).catch((error: unknown) => {
        console.warn('[useQuizSession] Could not flag the question:', error);
      });
    }
    const id = q.id ?? q._id;
    update((s) => ({
      ...s,
      report: { questionId: id === undefined ? null : idText(id), subjectName: entry.name, year, position: index + 1, total: list.length, questionText: q.question },
    }));
  }, [update]);

  const onCloseReport = useCallback((sent?: boolean) => {
    update((s) => ({ ...s, report: null }));
    if (sent) toast({ type: 'success', text1: 'Thanks for reporting it', text2: 'Send the message in WhatsApp, then come back here.' });
  }, [toast, update]);

  const onLeave = useCallback(() => {
    const snapshot = save();
    if (snapshot && snapshot.answered > 0) {
      toast({ type: 'info', text1: 'Saved where you stopped', text2: "Pick it up from Home whenever you're ready.", outlivesScreen: true });
    }
    live.current.navigation.goBack();
  }, [toast, save]);

  const onToggleCalculator = useCallback(() => {
    update((s) => ({ ...s, calculatorOpen: !s.calculatorOpen }));
  }, [update]);

  const onReview = useCallback(() => {
    const s = current.current;
    if (!s.submitted) return;
    const nav = live.current.navigation;
    if (!nav.canOpen('QuizCorrection')) return;
    update((next) => ({ ...next, resultShown: false }));
    const list = subjectsRef.current;
    nav.navigate('QuizCorrection', { correctionsData: buildCorrections(list, s.questions ?? {}, s.answers, s.result), subjects: list });
  }, [update]);

  const onHome = useCallback(() => {
    update((s) => ({ ...s, resultShown: false }));
    // "Back to Home" means the Home tab, whichever tab the main tabs would otherwise restore.
    live.current.navigation.reset([{ name: 'MainTabs', params: { tab: 'Home', at: deps.now() } }]);
  }, [deps, update]);

  const onShowResult = useCallback(() => {
    if (current.current.submitted) update((s) => ({ ...s, resultShown: true }));
  }, [update]);

  const onSubmit = useCallback(() => submit(), [submit]);

  const onDismissSubmitAsk = useCallback(() => {
    if (current.current.submitAsked) update((s) => ({ ...s, submitAsked: false }));
  }, [update]);

  const isOptionCorrect = useCallback((optionIndex: number) => optionCorrect(question, optionIndex), [question]);
  const answeredCount = summary.reduce((sum, entry) => sum + entry.answered, 0);
  const totalQuestions = summary.reduce((sum, entry) => sum + entry.total, 0);

  return {
    loading: state.loading,
    mode,
    timeLeft: timed ? state.timeLeft : null,
    formatTime,
    timerLevel: timed ? timerLevel(state.timeLeft) : 'normal',
    subjects: summary,
    subjectList: subjects,
    currentSubjectIndex: state.currentSubjectIndex,
    question,
    questionIndex,
    questionCount: questions.length,
    subjectName: subject?.name ?? '',
    subjectYear: subject?.year,
    questions,
    answers: subjectAnswers,
    selectedIndex,
    answeredCount,
    totalQuestions,
    // The store's own function: a new one each time the flags change, so memoised views redraw.
    isFlagged: flags.isFlagged,
    flaggedCurrent: flags.isFlagged(question),
    checked: state.checked,
    reveal,
    showExplanation: reveal,
    isOptionCorrect,
    nextLabel: mode === 'practice' && !state.checked && !state.submitted ? 'Check answer' : 'Next',
    mainImageUrl: question ? resolveMediaUrl(question.questionImage) : null,
    imagePos: question?.imagePosition ?? 'top',
    explanationImageUrl: question ? resolveMediaUrl(question.explanationImage) : null,
    resolveMediaUrl,
    isSubmitting: state.submitting,
    submitted: state.submitted,
    resultShown: state.resultShown,
    figures: state.figures,
    calculatorOpen: state.calculatorOpen,
    report: state.report,
    reportTimed: timed,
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
  };
}
