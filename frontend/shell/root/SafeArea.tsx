import { createContext, type ReactNode, useContext } from 'react';

export interface EdgeInsets {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

/** A desktop window has no notches or system bars over the page. */
export const INITIAL_INSETS: EdgeInsets = { top: 0, right: 0, bottom: 0, left: 0 };

const SafeAreaContext = createContext<EdgeInsets>(INITIAL_INSETS);

export function SafeAreaProvider({ children, initialInsets = INITIAL_INSETS }: { children: ReactNode; initialInsets?: EdgeInsets }) {
  return <SafeAreaContext.Provider value={initialInsets}>{children}</SafeAreaContext.Provider>;
}

/** The space at each edge that the page must keep clear. */
export function useSafeAreaInsets(): EdgeInsets {
  return useContext(SafeAreaContext);
}
