import { useCallback, useEffect, useState } from 'react';
import { restoredTab, tabRequest, visibleTabs } from './mainTabsRules';
import type { TabName } from '../navigation/routes';
import { type LastTab, resumeStore } from '../storage/resumeStore';

export interface MainTabOptions {
  isGuest: boolean;
  /** The route's `tab` and `at` params: a new `at` asks for `tab` again. */
  tab: TabName | undefined;
  at: number | undefined;
  /** A guest asking for the notes tab goes to the gated notes route instead. */
  openNotesGate: () => void;
  now?: () => number;
  lastTab?: { getLastTab(): Promise<LastTab | null>; saveLastTab(tab: LastTab): Promise<void> };
}

interface Shown {
  tab: TabName;
  /** Set once the student (or a link) picked a tab, so a late restore does not override it. */
  chosen: boolean;
  at: number | undefined;
}

/** Which main tab is shown: restored from the last run, kept for the next, switched by requests. */
export function useMainTab({ isGuest, tab, at, openNotesGate, now = Date.now, lastTab = resumeStore }: MainTabOptions) {
  const visible = visibleTabs(isGuest);
  const first = visible[0] ?? 'Home';
  const asked = tab !== undefined && at !== undefined && visible.includes(tab);
  const [shown, setShown] = useState<Shown>(() => ({ tab: asked ? tab : first, chosen: asked, at }));

  // A new `at` counts as a new request for `tab`, even the same tab again.
  if (at !== shown.at) setShown({ tab: asked ? tab : shown.tab, chosen: shown.chosen || asked, at });

  useEffect(() => {
    let active = true;
    void lastTab.getLastTab().then((saved) => {
      if (!active) return;
      const restored = restoredTab(saved, now(), visibleTabs(isGuest));
      if (restored) setShown((current) => (current.chosen ? current : { ...current, tab: restored }));
    });
    return () => {
      active = false;
    };
    // Restored once, on mount.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // A tab that is no longer visible (the student became a guest) falls back to the first.
  const current = visible.includes(shown.tab) ? shown.tab : first;

  useEffect(() => {
    void lastTab.saveLastTab({ name: current, at: now() });
  }, [current, lastTab, now]);

  const openTab = useCallback(
    (name: TabName) => {
      const request = tabRequest(name, visibleTabs(isGuest), isGuest);
      if (!request) return;
      if ('gate' in request) openNotesGate();
      else setShown((previous) => ({ ...previous, tab: request.show, chosen: true }));
    },
    [isGuest, openNotesGate, setShown],
  );

  return { shown: current, visible, openTab };
}
