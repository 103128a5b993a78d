// The test set-up screen's state over time: the subject load with its offline fall-back, the
// availability requests as the selection changes, the student's choices and the start.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { QuizMode, QuizRouteParams } from '../quiz/types';
import { idText } from '../shell/ids';
import { parseJson } from '../shell/json';
import { claimedKey, signedInAccount } from '../shell/storage/owned';
import { type KeyValueStore, storage, updateItem } from '../shell/storage/storage';
import {
  addEnglishTarget,
  availabilityRequestIds,
  type DesiredCounts,
  examMinutes,
  initialSelection,
  mergeStored,
  PER_SUBJECT_KEY,
  planSelection,
  quizRouteParams,
  SELECTION_KEY,
  type SetupChoices,
  type SetupSubject,
  storedChoices,
  SUBJECT_LIMIT,
  type SubjectAvailability,
  type SubjectPlan,
  subjectRecords,
  timeFromHours,
  timeFromMinutes,
  totalQuestions,
  updatedPerSubject,
  validSuggestedCount,
  wheelHours,
  wheelMinutes,
  withSameCount,
  withSameYear,
  type YearChoice,
} from './examConfigRules';
import { loadAvailability, loadSubjects, type PackIndexView, type PackSource } from './examSetupService';

export interface ExamConfigRoute {
  selectedSubjects?: unknown;
  initialMode?: unknown;
  suggestedQuestionCount?: unknown;
}

export type LoadState = 'loading' | 'ready' | 'error';

interface Choices {
  years: Record<string, YearChoice>;
  papers: Record<string, number>;
  desired: DesiredCounts;
}

const NO_CHOICES: Choices = { years: {}, papers: {}, desired: { practice: {}, exam: {} } };

async function readText(store: KeyValueStore, key: Promise<string>): Promise<string | null> {
  try {
    return await store.getItem(await key);
  } catch {
    return null;
  }
}

export interface ExamConfigDeps {
  packs: PackSource;
  store?: KeyValueStore;
}

export function useExamConfig(route: ExamConfigRoute | undefined, { packs, store = storage }: ExamConfigDeps) {
  const [opening] = useState(() => ({
    mode: route?.initialMode === 'exam' ? ('exam' as const) : ('practice' as const),
    suggested: validSuggestedCount(route?.suggestedQuestionCount),
    wanted: subjectRecords(route?.selectedSubjects),
    // The remembered choices are the student's who opened the screen, and so are the new ones.
    owner: signedInAccount(),
  }));
  const ownKey = useCallback((base: string) => opening.owner.then((owner) => claimedKey(base, owner, store)), [opening.owner, store]);
  const [mode, setModeState] = useState<QuizMode>(opening.mode);
  const [load, setLoad] = useState<LoadState>('loading');
  const [subjects, setSubjects] = useState<SetupSubject[]>([]);
  const [offline, setOffline] = useState(false);
  const [index, setIndex] = useState<PackIndexView>({});
  const [selection, setSelection] = useState<SetupSubject[]>(opening.wanted.slice(0, SUBJECT_LIMIT));
  const [availability, setAvailability] = useState<Record<string, SubjectAvailability>>({});
  const [choices, setChoices] = useState<Choices>(NO_CHOICES);
  const [customTime, setCustomTime] = useState<number | null>(null);
  const [limitNotice, setLimitNotice] = useState(false);
  const [fetching, setFetching] = useState(false);
  const [attempt, setAttempt] = useState(0);

  // Remembered choices, read once; whatever the student chose meanwhile wins.
  useEffect(() => {
    let active = true;
    void readText(store, ownKey(PER_SUBJECT_KEY)).then((text) => {
      if (!active) return;
      const stored = storedChoices(text, opening.suggested !== null);
      setChoices((current) => mergeStored(stored, current));
    });
    return () => {
      active = false;
    };
  }, [store, ownKey, opening.suggested]);

  useEffect(() => {
    const run = { cancelled: false };
    void (async () => {
      const loaded = await loadSubjects(packs);
      // Without subjects from the caller, the selection of the last start.
      const remembered = loaded.state === 'ready' && opening.wanted.length === 0 ? await readText(store, ownKey(SELECTION_KEY)) : null;
      if (run.cancelled) return;
      setIndex(loaded.index);
      if (loaded.state === 'error') {
        setLoad('error');
        return;
      }
      const wanted = opening.wanted.length > 0 ? opening.wanted : subjectRecords(parseJson(remembered));
      const downloaded = loaded.offline ? (id: string) => Object.hasOwn(loaded.index, id) : null;
      setSubjects(loaded.subjects);
      setOffline(loaded.offline);
      setSelection(initialSelection(wanted, loaded.subjects, downloaded));
      setLoad('ready');
    })();
    return () => {
      run.cancelled = true;
    };
  }, [packs, store, ownKey, opening.wanted, attempt]);

  // Availability of newly selected subjects. Replies merge as they come; only the latest request
  // ends the spinner.
  const requestNumber = useRef(0);
  const known = useRef(availability);
  useEffect(() => {
    known.current = availability;
  });
  const selectedKey = selection.map((subject) => idText(subject.id)).sort().join(',');
  useEffect(() => {
    if (load !== 'ready') return;
    const ids = availabilityRequestIds(selection, known.current);
    if (ids.length === 0) return;
    requestNumber.current += 1;
    const number = requestNumber.current;
    setFetching(true);
    void loadAvailability(ids, offline, index).then((found) => {
      if (found) setAvailability((current) => ({ ...current, ...found }));
      if (number === requestNumber.current) setFetching(false);
    });
    // The selection's ids are what this follows; a new order of the same ids asks nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selectedKey, load, offline, index]);

  const setupChoices: SetupChoices = useMemo(() => ({ mode, ...choices, suggested: opening.suggested }), [mode, choices, opening.suggested]);
  const plans: SubjectPlan[] = useMemo(() => planSelection(selection, availability, setupChoices), [selection, availability, setupChoices]);

  const isDownloaded = useCallback((subject: SetupSubject) => !offline || Object.hasOwn(index, idText(subject.id)), [offline, index]);

  const toggleSubject = useCallback(
    (subject: SetupSubject) => {
      const key = idText(subject.id);
      if (selection.some((entry) => idText(entry.id) === key)) {
        setLimitNotice(false);
        setSelection(selection.filter((entry) => idText(entry.id) !== key));
      } else if (selection.length >= SUBJECT_LIMIT) {
        setLimitNotice(true);
      } else {
        setSelection([...selection, { id: subject.id, name: subject.name }]);
      }
    },
    [selection],
  );

  const removeSubject = useCallback((subject: SetupSubject) => {
    setLimitNotice(false);
    setSelection((current) => current.filter((entry) => idText(entry.id) !== idText(subject.id)));
  }, []);

  const chooseYear = useCallback((subject: SetupSubject, year: YearChoice) => {
    const key = idText(subject.id);
    setChoices((current) => {
      const papers = Object.fromEntries(Object.entries(current.papers).filter(([id]) => id !== key));
      return { ...current, years: { ...current.years, [key]: year }, papers };
    });
  }, []);

  const choosePaper = useCallback((subject: SetupSubject, paper: number) => {
    setChoices((current) => ({ ...current, papers: { ...current.papers, [idText(subject.id)]: paper } }));
  }, []);

  const chooseCount = useCallback(
    (subject: SetupSubject, count: number) => {
      setChoices((current) => ({ ...current, desired: { ...current.desired, [mode]: { ...current.desired[mode], [idText(subject.id)]: count } } }));
    },
    [mode],
  );

  const sameYear = useCallback(
    (year: YearChoice) => {
      setChoices((current) => ({ ...current, ...withSameYear(selection, year) }));
    },
    [selection],
  );

  const sameCount = useCallback(
    (count: number | 'utme') => {
      setChoices((current) => ({ ...current, desired: withSameCount(current.desired, mode, selection, count) }));
    },
    [mode, selection],
  );

  const total = totalQuestions(plans);
  const examTime = examMinutes(customTime, total);
  const turnHours = useCallback(
    (hours: number) => {
      setCustomTime(timeFromHours(hours, wheelMinutes(examTime)));
    },
    [examTime],
  );
  const turnMinutes = useCallback(
    (minutes: number) => {
      setCustomTime(timeFromMinutes(wheelHours(examTime), minutes));
    },
    [examTime],
  );
  const usePace = useCallback(() => {
    setCustomTime(null);
  }, []);

  const retry = useCallback(() => {
    setLoad('loading');
    setAttempt((count) => count + 1);
  }, []);

  /** Remembers the choices (without waiting) and answers the quiz's route params. */
  const start = useCallback((): QuizRouteParams => {
    const params = quizRouteParams(plans, mode, customTime);
    const picked = JSON.stringify(selection.map(({ id, name }) => ({ id, name })));
    void ownKey(SELECTION_KEY)
      .then((key) => store.setItem(key, picked))
      .catch(() => undefined);
    void ownKey(PER_SUBJECT_KEY)
      .then((key) => updateItem(key, (text) => updatedPerSubject(text, plans, mode, choices.desired), store))
      .catch(() => undefined);
    return params;
  }, [plans, mode, customTime, selection, choices.desired, store, ownKey]);

  const englishTarget = load === 'ready' ? addEnglishTarget(subjects, selection, mode) : null;

  return {
    mode,
    setMode: setModeState,
    load,
    subjects,
    offline,
    selection,
    plans,
    total,
    examTime,
    fetching,
    customTime,
    limitNotice,
    englishTarget,
    isDownloaded,
    toggleSubject,
    removeSubject,
    chooseYear,
    choosePaper,
    chooseCount,
    sameYear,
    sameCount,
    turnHours,
    turnMinutes,
    usePace,
    retry,
    start,
  };
}

export type ExamConfigState = ReturnType<typeof useExamConfig>;
