import { type CSSProperties, useCallback, useEffect, useRef, useState } from 'react';
import { getTargetYears, MASCOT_NAME } from '../shell/mascot/mascotCopy';
import { Mascot } from '../shell/mascot/Mascot';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { type ReconnectSource, windowReconnect } from '../shell/reconnect';
import { apiClient } from '../shell/session/apiClient';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { useLatestRequest } from '../shell/useLatestRequest';
import { Chip } from '../shell/widgets/Chip';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { Spinner } from '../shell/widgets/Spinner';
import {
  type AdmissionGoalRecord,
  type CutoffResult,
  EMPTY_GOAL,
  fetchGoal,
  getCourses,
  getCutoff,
  getUniversities,
  saveGoal,
} from './admissionService';
import { type CourseRow, displayStateName, NIGERIAN_STATES, type StateRow, type UniversityRow } from './admissionTables';
import {
  backendId,
  catalogueCourse,
  catalogueUniversity,
  cutoffQueryFor,
  type GoalChoice,
  type GoalStep,
  headerTitle,
  isNotCatalogued,
  lacksBackendIds,
  outcomeOf,
  practiceAverageFrom,
  searchAllLink,
  summaryKind,
  UNIVERSITY_SEARCH_DELAY_MS,
  universityQueryFor,
  universitySublabel,
} from './admissionGoalRules';
import { CutoffCard } from './CutoffCard';
import { SearchableListPicker } from './SearchableListPicker';

export interface AdmissionGoalServices {
  fetchGoal: typeof fetchGoal;
  saveGoal: typeof saveGoal;
  getCutoff: typeof getCutoff;
  getUniversities: typeof getUniversities;
  getCourses: typeof getCourses;
  /** The dashboard reply, for the practice average. */
  loadDashboard: () => Promise<unknown>;
}

const SERVICES: AdmissionGoalServices = {
  fetchGoal,
  saveGoal,
  getCutoff,
  getUniversities,
  getCourses,
  loadDashboard: async () => (await apiClient.get('/stats/user-dashboard')).data,
};

const UNAVAILABLE: CutoffResult = { status: 'unavailable', data: null };
const KEPT_ON_PHONE = { type: 'info', text1: 'Saved on this phone', text2: "We'll sync it when you're back online." } as const;

export interface AdmissionGoalScreenProps extends ScreenProps<'AdmissionGoal'> {
  services?: AdmissionGoalServices;
  /** The clock for the years offered. */
  now?: () => Date;
  /** When to ask again about what could not be looked up: the network back, the window focused. */
  reconnect?: ReconnectSource;
}

/** "My target": the admission goal with its cut-off mark, changed one step at a time. */
export function AdmissionGoalScreen({ navigation, services = SERVICES, now = () => new Date(), reconnect = windowReconnect }: AdmissionGoalScreenProps) {
  const { theme } = useTheme();
  const [goal, setGoalState] = useState<AdmissionGoalRecord>({ ...EMPTY_GOAL });
  // undefined while a lookup runs.
  const [cutoff, setCutoff] = useState<CutoffResult | undefined>(undefined);
  const [average, setAverage] = useState<number | null>(null);
  const [loading, setLoading] = useState(true);
  const [step, setStep] = useState<GoalStep | null>(null);
  const [listState, setListState] = useState<string | null>(null);
  const [searchAll, setSearchAll] = useState(false);
  const [universities, setUniversities] = useState<UniversityRow[]>([]);
  const [universitySource, setUniversitySource] = useState<'api' | 'fallback'>('api');
  const [courses, setCourses] = useState<CourseRow[]>([]);
  const [listLoading, setListLoading] = useState(false);
  const [savesRunning, setSavesRunning] = useState(0);

  const runFirstLoad = useLatestRequest();
  const runCutoff = useLatestRequest();
  const runUniversities = useLatestRequest();
  const runCourses = useLatestRequest();
  const runSave = useLatestRequest();
  const runRecheck = useLatestRequest();
  const listTicket = useRef(0);
  const loadingNow = useRef(true);
  const searchTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // The step that is open, for dropping a list's answer that arrives after its step closed.
  const openStep = useRef<GoalStep | null>(null);
  // What the screen shows now, for answers and events that arrive later (before it is drawn, too).
  const shownGoal = useRef(goal);
  const shownCutoff = useRef(cutoff);
  useEffect(() => {
    shownCutoff.current = cutoff;
  });
  const setGoal = useCallback((next: AdmissionGoalRecord) => {
    shownGoal.current = next;
    setGoalState(next);
  }, []);

  const lookUpCutoff = useCallback(
    (target: AdmissionGoalRecord) => {
      const query = cutoffQueryFor(target);
      if (query === null) {
        // Still through the channel, so an earlier lookup's late answer cannot replace this.
        void runCutoff(() => Promise.resolve(UNAVAILABLE), setCutoff);
        return;
      }
      setCutoff(undefined);
      void runCutoff(
        () => services.getCutoff(query),
        setCutoff,
        () => {
          setCutoff({ status: 'offline', data: null });
        },
      );
    },
    [runCutoff, services],
  );

  /** Saves changes already shown; the account's copy follows in the background. */
  const save = useCallback(
    (changes: Partial<AdmissionGoalRecord>) => {
      setSavesRunning((count) => count + 1);
      void runSave(
        () => services.saveGoal(changes),
        (saved) => {
          setGoal(saved);
          if (!saved.syncedToProfile) showToast(KEPT_ON_PHONE);
        },
        () => {
          showToast(KEPT_ON_PHONE);
        },
      ).finally(() => {
        setSavesRunning((count) => count - 1);
      });
    },
    [runSave, services, setGoal],
  );

  /**
   * A school or course picked from the built-in lists while the backend was out of reach is kept
   * by name; once the backend answers, its own rows of those names give the ids, and the mark.
   */
  const recheck = useCallback(
    (target: AdmissionGoalRecord) => {
      if (!lacksBackendIds(target)) return;
      const { universityName, courseName } = target;
      const known = backendId(target.universityId);
      // Only onto the goal it was asked for, and never under an open picker.
      const stillAsked = (current: AdmissionGoalRecord) =>
        openStep.current === null && lacksBackendIds(current) && current.universityName === universityName && current.courseName === courseName && backendId(current.universityId) === known;
      void runRecheck(
        async (): Promise<Partial<AdmissionGoalRecord> | null> => {
          let universityId = known;
          const changes: Partial<AdmissionGoalRecord> = {};
          if (universityId === null) {
            if (universityName === null) return null;
            const university = catalogueUniversity(target, await services.getUniversities({ q: universityName }));
            if (university === null) return null;
            universityId = university.id;
            changes.universityId = university.id;
          }
          const course = courseName === null ? null : catalogueCourse(target, await services.getCourses({ universityId }));
          if (course !== null) changes.courseId = course.id;
          return Object.keys(changes).length > 0 ? changes : null;
        },
        (changes) => {
          const current = shownGoal.current;
          if (changes === null || !stillAsked(current)) return;
          const shown: AdmissionGoalRecord = { ...current, ...changes, syncedToProfile: false };
          setGoal(shown);
          lookUpCutoff(shown);
          save(changes);
        },
      );
    },
    [lookUpCutoff, runRecheck, save, services, setGoal],
  );

  useEffect(
    () =>
      reconnect.subscribe(() => {
        if (loadingNow.current || openStep.current !== null) return;
        recheck(shownGoal.current);
        if (shownCutoff.current?.status === 'offline') lookUpCutoff(shownGoal.current);
      }),
    [lookUpCutoff, recheck, reconnect],
  );

  useEffect(() => {
    void runFirstLoad(
      async () => {
        const loaded = await services.fetchGoal();
        const reply = await services.loadDashboard().catch(() => null);
        return { loaded, practice: practiceAverageFrom(reply) };
      },
      ({ loaded, practice }) => {
        setGoal(loaded);
        setListState(loaded.state);
        setAverage(practice);
        lookUpCutoff(loaded);
        loadingNow.current = false;
        setLoading(false);
        recheck(loaded);
      },
      () => {
        loadingNow.current = false;
        setLoading(false);
        lookUpCutoff(EMPTY_GOAL);
      },
    );
  }, [runFirstLoad, services, lookUpCutoff, recheck, setGoal]);

  useEffect(
    () => () => {
      clearTimeout(searchTimer.current);
    },
    [],
  );

  /** Runs one list request; the pickers' spinner stays on until the newest one settles. */
  const trackList = (request: Promise<void>) => {
    const ticket = ++listTicket.current;
    setListLoading(true);
    void request.finally(() => {
      if (ticket === listTicket.current) setListLoading(false);
    });
  };

  /** One university request; only the newest one's answer is shown, and only while the step is open. */
  const loadUniversities = (state: string | null, all: boolean, text: string) => {
    trackList(
      runUniversities(
        () => services.getUniversities(universityQueryFor(state, all, text)),
        (list) => {
          if (openStep.current !== 'university') return;
          setUniversities(list.data);
          setUniversitySource(list.source);
        },
      ),
    );
  };

  const loadCourses = (universityId: number | null) => {
    trackList(
      runCourses(
        () => services.getCourses({ universityId: backendId(universityId) }),
        (list) => {
          if (openStep.current === 'course') setCourses(list.data);
        },
      ),
    );
  };

  /** Opens a step (or the summary, with null) and asks for its list. */
  const go = (next: GoalStep | null, place: { state: string | null; all: boolean; universityId: number | null }) => {
    clearTimeout(searchTimer.current);
    openStep.current = next;
    setStep(next);
    if (next === 'university') loadUniversities(place.state, place.all, '');
    else if (next === 'course') loadCourses(place.universityId);
  };
  const here = { state: listState, all: searchAll, universityId: goal.universityId };

  const searchUniversities = (text: string) => {
    clearTimeout(searchTimer.current);
    searchTimer.current = setTimeout(() => {
      loadUniversities(listState, searchAll, text);
    }, UNIVERSITY_SEARCH_DELAY_MS);
  };

  const toggleSearchAll = () => {
    clearTimeout(searchTimer.current);
    setSearchAll(!searchAll);
    loadUniversities(listState, !searchAll, '');
  };

  const choose = (choice: GoalChoice) => {
    const { changes, lookup, next } = outcomeOf(choice);
    // The goal is shown (and the next step opened) at once; the account's copy follows in the background.
    const shown: AdmissionGoalRecord = { ...goal, ...changes, syncedToProfile: false };
    setGoal(shown);
    const place = { ...here, universityId: shown.universityId };
    if (choice.kind === 'state') {
      setListState(choice.row.name);
      setSearchAll(false);
      place.state = choice.row.name;
      place.all = false;
    }
    go(next, place);
    if (lookup) lookUpCutoff(shown);
    save(changes);
  };

  const back = () => {
    if (step === null) navigation.goBack();
    else go(null, here);
  };

  const text: CSSProperties = { margin: 0, fontFamily: FONT.regular, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary };
  const primaryButton: CSSProperties = {
    display: 'inline-flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 8,
    padding: '14px 20px',
    border: 'none',
    borderRadius: 14,
    background: theme.primaryFill,
    color: '#FFFFFF',
    fontFamily: FONT.semiBold,
    fontSize: 16,
    cursor: 'pointer',
  };

  if (loading) {
    return (
      <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center', minHeight: 320, background: theme.background }}>
        <Spinner label="Loading your target" color={theme.primary} size={44} />
      </div>
    );
  }

  const link = searchAllLink(searchAll, listState);
  const years = getTargetYears(now());

  const summary =
    summaryKind(goal) === 'target' ? (
      <>
        <CutoffCard
          result={cutoff}
          universityName={goal.universityName}
          courseName={goal.courseName}
          practiceAveragePercent={average}
          onRetry={() => {
            lookUpCutoff(goal);
          }}
        />
        <div style={{ display: 'flex', flexDirection: 'column', borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card, overflow: 'hidden' }}>
          <GoalRow icon="location-outline" label="Your state" value={goal.state ? displayStateName(goal.state) : 'Not set'} onPress={() => { go('state', here); }} first />
          <GoalRow icon="school-outline" label="University" value={goal.universityName ?? 'Pick a university'} onPress={() => { go('university', here); }} />
          <GoalRow icon="book-outline" label="Course" value={goal.courseName ?? 'Pick a course'} onPress={() => { go('course', here); }} />
        </div>
        {isNotCatalogued(goal) && <p style={text}>{"We haven't catalogued this school yet, so there's no mark to show. We've noted that you asked for it."}</p>}
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <span style={{ fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>Sitting for</span>
          <div role="group" aria-label="Sitting for" style={{ display: 'flex', gap: 8, flexWrap: 'wrap' }}>
            {years.map((year) => (
              <Chip key={year} label={String(year)} on={goal.targetYear === year} onPress={() => { choose({ kind: 'year', year }); }} />
            ))}
          </div>
        </div>
        <button type="button" style={primaryButton} onClick={() => { navigation.navigate('ExamCategory'); }}>
          Practise towards it
          <Icon name="arrow-forward" size={18} />
        </button>
      </>
    ) : (
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 14, padding: '24px 8px', textAlign: 'center' }}>
        <Mascot size={130} mood="encouraging" />
        <h2 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 22, color: theme.text }}>Where are you aiming?</h2>
        <p style={text}>{`${MASCOT_NAME} doesn't just want you to pass JAMB — tell it which university and course you want and it will show you the mark you need and how close you are.`}</p>
        <button type="button" style={primaryButton} onClick={() => { go('state', here); }}>
          <Icon name="school" size={18} />
          Set my target
        </button>
      </div>
    );

  let body;
  if (step === 'state') {
    body = (
      <SearchableListPicker<StateRow>
        items={NIGERIAN_STATES}
        selectedId={goal.state}
        keyExtractor={(row) => row.name}
        labelExtractor={(row) => displayStateName(row.name)}
        sublabelExtractor={(row) => row.zone}
        searchPlaceholder="Search states"
        emptyLabel="No state matches that"
        onSelect={(row) => { choose({ kind: 'state', row }); }}
      />
    );
  } else if (step === 'university') {
    body = (
      <SearchableListPicker<UniversityRow>
        // A new state or scope starts with an empty search box, as its list does.
        key={`${listState ?? ''}|${String(searchAll)}`}
        items={universities}
        selectedId={goal.universityId}
        keyExtractor={(row) => String(row.id)}
        labelExtractor={(row) => row.name}
        sublabelExtractor={(row) => universitySublabel(row, searchAll)}
        badgeExtractor={(row) => row.shortName}
        searchPlaceholder={searchAll ? 'Search all universities' : 'Search'}
        emptyLabel="No match"
        emptyHint="Try the short name, like UNILAG or ABU."
        loading={listLoading}
        onSearch={searchUniversities}
        onSelect={(row) => { choose({ kind: 'university', row }); }}
        footer={
          <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
            <button
              type="button"
              onClick={toggleSearchAll}
              style={{ alignSelf: 'flex-start', display: 'inline-flex', alignItems: 'center', gap: 6, padding: '6px 0', border: 'none', background: 'transparent', color: theme.primary, fontFamily: FONT.medium, fontSize: 14, cursor: 'pointer' }}
            >
              <Icon name={link.icon} size={18} />
              {link.label}
            </button>
            {universitySource === 'fallback' && <p style={{ ...text, fontSize: 13 }}>Showing our offline list — it may not have every school.</p>}
          </div>
        }
      />
    );
  } else if (step === 'course') {
    body = (
      <SearchableListPicker<CourseRow>
        items={courses}
        selectedId={goal.courseId}
        keyExtractor={(row) => String(row.id)}
        labelExtractor={(row) => row.name}
        sublabelExtractor={(row) => row.category}
        searchPlaceholder="Search courses"
        emptyLabel="No course matches that"
        loading={listLoading}
        onSelect={(row) => { choose({ kind: 'course', row }); }}
      />
    );
  } else {
    body = summary;
  }

  return (
    <div style={{ flex: 1, overflowY: 'auto', background: theme.background }}>
      <div style={{ maxWidth: 640, margin: '0 auto', display: 'flex', flexDirection: 'column', paddingBottom: 32 }}>
        <ScreenHeader title={headerTitle(step)} showBack onBack={back} />
        <div style={{ display: 'flex', flexDirection: 'column', gap: 16, padding: 16 }}>
          {body}
          {savesRunning > 0 && (
            <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
              <Spinner label="Saving" color={theme.primary} size={16} />
              <span style={{ ...text, fontSize: 13 }}>Saving…</span>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}

interface GoalRowProps {
  icon: IconName;
  label: string;
  value: string;
  onPress: () => void;
  first?: boolean;
}

function GoalRow({ icon, label, value, onPress, first = false }: GoalRowProps) {
  const { theme } = useTheme();
  return (
    <button
      type="button"
      aria-label={`${label}: ${value}`}
      onClick={onPress}
      style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '14px 16px', border: 'none', borderTop: first ? 'none' : `1px solid ${theme.border}`, background: 'transparent', textAlign: 'left', cursor: 'pointer' }}
    >
      <Icon name={icon} size={22} color={theme.primary} />
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
        <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{label}</span>
        <span title={value} style={{ fontFamily: FONT.medium, fontSize: 15, color: theme.text, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{value}</span>
      </span>
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </button>
  );
}
