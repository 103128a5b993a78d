import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { useAuth } from '../shell/session/AuthContext';
import { accountOf } from '../shell/session/authService';
import { type Owner, signedInAccount } from '../shell/storage/owned';
import { type FlagDetails, type FlaggableQuestion, type FlagMeta, type FlagStore, flaggedQuestions, getQuestionId, withFlag } from './flaggedQuestions';

export interface FlaggedQuestionsValue {
  flags: Readonly<Record<string, FlagMeta>>;
  /** True until the signed-in student's stored flags have been read (again after a change of student). */
  loading: boolean;
  flaggedCount: number;
  isFlagged(question: FlaggableQuestion | null | undefined): boolean;
  /** Resolves true when the question is flagged afterwards; false when unflagged or nothing changed. */
  toggleFlag(question: FlaggableQuestion, details?: FlagDetails): Promise<boolean>;
  clearAll(): Promise<boolean>;
}

const OUTSIDE_PROVIDER: FlaggedQuestionsValue = {
  flags: {},
  loading: false,
  flaggedCount: 0,
  isFlagged: () => false,
  toggleFlag: () => Promise.resolve(false),
  clearAll: () => Promise.resolve(false),
};

type Flags = Readonly<Record<string, FlagMeta>>;

/** The flags shown, and whose they are: a change is saved for that student, whoever is signed in by then. */
interface View {
  whose: Promise<Owner>;
  flags: Flags;
  loading: boolean;
}

const FlaggedQuestionsContext = createContext<FlaggedQuestionsValue>(OUTSIDE_PROVIDER);

export interface FlaggedQuestionsProviderProps {
  children: ReactNode;
  store?: FlagStore;
}

/** A promise for the first student's flags, settled once the session has been read. */
function firstOwner(): { whose: Promise<Owner>; settle: (owner: Owner) => void } {
  let settle: (owner: Owner) => void = () => undefined;
  const whose = new Promise<Owner>((resolve) => {
    settle = resolve;
  });
  return { whose, settle };
}

export function FlaggedQuestionsProvider({ children, store = flaggedQuestions }: FlaggedQuestionsProviderProps) {
  // Another student signing in (or out) is the cue to read whose flags to show; the stored session
  // itself says who, as it does for every other store of a student's data.
  const signedIn = accountOf(useAuth().user);
  const [first] = useState(firstOwner);
  const [view, setView] = useState<View>(() => ({ whose: first.whose, flags: {}, loading: true }));
  // The newest view, so toggles in quick succession build on each other, not on a stale render.
  const latest = useRef(view);
  const shownOwner = useRef<{ owner: Owner } | null>(null);
  const show = useCallback((next: View) => {
    latest.current = next;
    setView(next);
  }, []);

  useEffect(() => {
    // A later change of student supersedes this read of who is signed in.
    const run = { superseded: false };
    void (async () => {
      const owner = await signedInAccount();
      const shown = shownOwner.current;
      if (run.superseded || (shown && shown.owner === owner)) return;
      shownOwner.current = { owner };
      let whose = first.whose;
      if (shown) {
        // Nothing of the student before stays on show while this one's flags are read.
        whose = Promise.resolve(owner);
        show({ whose, flags: {}, loading: true });
      } else {
        first.settle(owner);
      }
      const loaded = await store.loadFlags(owner);
      if (latest.current.whose !== whose) return;
      // A flag set while the stored map was being read was saved on its own, and is kept.
      show({ whose, flags: { ...loaded, ...latest.current.flags }, loading: false });
    })();
    return () => {
      run.superseded = true;
    };
  }, [first, show, signedIn, store]);

  const toggleFlag = useCallback(
    async (question: FlaggableQuestion, details?: FlagDetails): Promise<boolean> => {
      const id = getQuestionId(question);
      if (id === null) {
        console.warn('[FlaggedQuestions] Question has no id; cannot flag it.');
        return false;
      }
      const at = latest.current;
      const before = at.flags[id];
      const mine = before === undefined ? store.buildFlagMeta(question, details) : undefined;
      show({ ...at, flags: withFlag(at.flags, id, mine) });
      if (await store.saveFlag(await at.whose, id, mine)) return before === undefined;
      // Undo only this question's change, and only among the same student's flags, so another
      // toggle made meanwhile stands and the next student's flags are left alone.
      const now = latest.current;
      if (now.whose === at.whose && now.flags[id] === mine) {
        show({ ...now, flags: withFlag(now.flags, id, before) });
      }
      return false;
    },
    [show, store],
  );

  const clearAll = useCallback(async (): Promise<boolean> => {
    const at = latest.current;
    show({ ...at, flags: {} });
    if (await store.clearAll(await at.whose)) return true;
    const now = latest.current;
    if (now.whose === at.whose) show({ ...now, flags: { ...at.flags, ...now.flags } });
    return false;
  }, [show, store]);

  const { flags, loading } = view;
  const value = useMemo<FlaggedQuestionsValue>(
    () => ({
      flags,
      loading,
      flaggedCount: Object.keys(flags).length,
      isFlagged: (question) => {
        const id = getQuestionId(question);
        return id !== null && Object.hasOwn(flags, id);
      },
      toggleFlag,
      clearAll,
    }),
    [clearAll, flags, loading, toggleFlag],
  );

  return <FlaggedQuestionsContext.Provider value={value}>{children}</FlaggedQuestionsContext.Provider>;
}

/** The flags; outside the provider, a value that flags nothing. */
export function useFlaggedQuestions(): FlaggedQuestionsValue {
  return useContext(FlaggedQuestionsContext);
}
