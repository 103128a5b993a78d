import { createContext, type ReactNode, useCallback, useContext, useEffect, useMemo, useRef, useState } from 'react';
import { type FlagDetails, type FlaggableQuestion, type FlagMeta, type FlagStore, flaggedQuestions, getQuestionId } from './flaggedQuestions';

export interface FlaggedQuestionsValue {
  flags: Readonly<Record<string, FlagMeta>>;
  /** True until the stored flags have been read once. */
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

/** The map with the question's flag set to `meta`, or removed when `meta` is undefined. */
function withFlag(flags: Flags, id: string, meta: FlagMeta | undefined): Flags {
  const rest = Object.fromEntries(Object.entries(flags).filter(([key]) => key !== id));
  return meta === undefined ? rest : { ...rest, [id]: meta };
}

const FlaggedQuestionsContext = createContext<FlaggedQuestionsValue>(OUTSIDE_PROVIDER);

export interface FlaggedQuestionsProviderProps {
  children: ReactNode;
  store?: FlagStore;
}

export function FlaggedQuestionsProvider({ children, store = flaggedQuestions }: FlaggedQuestionsProviderProps) {
  const [flags, setFlags] = useState<Readonly<Record<string, FlagMeta>>>({});
  const [loading, setLoading] = useState(true);
  // The newest map, so toggles in quick succession build on each other, not on a stale render.
  const latest = useRef(flags);
  const show = useCallback((next: Readonly<Record<string, FlagMeta>>) => {
    latest.current = next;
    setFlags(next);
  }, []);

  useEffect(() => {
    let active = true;
    void store.loadFlags().then((loaded) => {
      if (!active) return;
      // A flag set while the stored map was being read is kept, and saved with the stored ones.
      const early = latest.current;
      show({ ...loaded, ...early });
      setLoading(false);
      if (Object.keys(early).length > 0) void store.saveFlags(latest.current);
    });
    return () => {
      active = false;
    };
  }, [show, store]);

  const toggleFlag = useCallback(
    async (question: FlaggableQuestion, details?: FlagDetails): Promise<boolean> => {
      const id = getQuestionId(question);
      if (id === null) {
        console.warn('[FlaggedQuestions] Question has no id; cannot flag it.');
        return false;
      }
      const before = latest.current[id];
      const mine = before === undefined ? store.buildFlagMeta(question, details) : undefined;
      const next = withFlag(latest.current, id, mine);
      show(next);
      if (await store.saveFlags(next)) return before === undefined;
      // Undo only this question's change, so another toggle made meanwhile stands.
      if (latest.current[id] === mine) {
        show(withFlag(latest.current, id, before));
      }
      return false;
    },
    [show, store],
  );

  const clearAll = useCallback(async (): Promise<boolean> => {
    const before = latest.current;
    show({});
    if (await store.clearAll()) return true;
    show({ ...before, ...latest.current });
    return false;
  }, [show, store]);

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
