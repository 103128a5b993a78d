// The subject list's state over time: loading (and loading again), the offline fall-back to the
// device's seeded subjects, the weak-subject preselection and the student's own ticks.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { apiClient } from '../shell/session/apiClient';
import type { LocalSubject } from '../shell/storage/localLists';
import type { Subject } from '../shell/subjects';
import { showToast } from '../shell/toast';
import { localPickerSubjects, NO_PICKS, type Picks, pickerSubjects, togglePick, weakPreselection, withYear } from './subjectSelectionRules';

export interface SubjectPickerSources {
  weakSubjects: readonly string[];
  /** True while the onboarding profile is still being read. */
  profileLoading: boolean;
  localSubjects: readonly LocalSubject[];
}

async function fetchSubjects(): Promise<Subject[] | null> {
  try {
    const { data } = await apiClient.get('/subjects');
    return pickerSubjects(data);
  } catch {
    return null;
  }
}

export function useSubjectPicker({ weakSubjects, profileLoading, localSubjects }: SubjectPickerSources) {
  const [subjects, setSubjects] = useState<Subject[]>([]);
  // The backend's list of the first successful load: the one the preselection reads.
  const [firstList, setFirstList] = useState<Subject[] | null>(null);
  const [loading, setLoading] = useState(true);
  const [refreshing, setRefreshing] = useState(false);
  // Null until the student changes something; until then the preselection stands.
  const [own, setOwn] = useState<Picks | null>(null);

  const local = useRef(localSubjects);
  useEffect(() => {
    local.current = localSubjects;
  });

  // Null when the backend could not be reached.
  const apply = useCallback((list: Subject[] | null) => {
    if (list) {
      setSubjects(list);
      setFirstList((current) => current ?? list);
    } else {
      const fallback = localPickerSubjects(local.current);
      if (fallback.length > 0) {
        setSubjects(fallback);
        showToast({ type: 'info', text1: 'Offline Mode', text2: 'Loaded subjects from local storage.' });
      } else {
        showToast({ type: 'error', text1: 'Connection Error', text2: 'Could not load subjects and no offline data found.' });
      }
    }
    setLoading(false);
    setRefreshing(false);
  }, []);

  useEffect(() => {
    let active = true;
    void fetchSubjects().then((list) => {
      if (active) apply(list);
    });
    return () => {
      active = false;
    };
  }, [apply]);

  const refresh = useCallback(() => {
    setRefreshing(true);
    void fetchSubjects().then(apply);
  }, [apply]);

  const preselection = useMemo(() => (firstList && !profileLoading ? weakPreselection(firstList, weakSubjects) : NO_PICKS), [firstList, profileLoading, weakSubjects]);
  const picks = own ?? preselection;

  const announced = useRef(false);
  useEffect(() => {
    if (own !== null || announced.current || preselection.selection.length === 0) return;
    announced.current = true;
    showToast({ type: 'info', text1: 'Vale preselected your tough subjects', text2: 'Change them however you like.', durationMs: 2500 });
  }, [own, preselection]);

  const toggle = useCallback(
    (subject: Subject) => {
      const result = togglePick(picks, subject);
      if (result.limitReached) {
        showToast({ type: 'info', text1: 'Limit Reached', text2: 'You can verify your knowledge with max 4 subjects.' });
        return;
      }
      setOwn(result.picks);
    },
    [picks],
  );

  const setYear = useCallback(
    (id: string, year: string) => {
      setOwn(withYear(picks, id, year));
    },
    [picks],
  );

  return { subjects, loading, refreshing, picks, refresh, toggle, setYear };
}
