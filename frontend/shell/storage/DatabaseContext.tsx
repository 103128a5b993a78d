import { createContext, type ReactNode, useContext, useEffect, useState } from 'react';
import { type LocalLists, prepareLocalLists } from './localLists';
import { type KeyValueStore, storage } from './storage';

export interface DatabaseContextValue extends LocalLists {
  loading: boolean;
}

const EMPTY: DatabaseContextValue = { subjects: [], videos: [], activities: [], questions: [], loading: true };

const DatabaseContext = createContext<DatabaseContextValue>({ ...EMPTY, loading: false });

export interface DatabaseProviderProps {
  children: ReactNode;
  store?: KeyValueStore;
}

/** Seeds the device's local lists once and gives them to the screens. */
export function DatabaseProvider({ children, store = storage }: DatabaseProviderProps) {
  const [value, setValue] = useState<DatabaseContextValue>(EMPTY);

  useEffect(() => {
    let active = true;
    prepareLocalLists(store).then(
      (lists) => {
        if (active) setValue({ ...lists, loading: false });
      },
      (error: unknown) => {
        console.error('[DatabaseProvider] Failed to initialize database:', error);
        if (active) setValue((current) => ({ ...current, loading: false }));
      },
    );
    return () => {
      active = false;
    };
  }, [store]);

  return <DatabaseContext.Provider value={value}>{children}</DatabaseContext.Provider>;
}

export function useDatabase(): DatabaseContextValue {
  return useContext(DatabaseContext);
}
