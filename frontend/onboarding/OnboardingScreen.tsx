import { type CSSProperties, type ReactNode, useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'react';
import { admissionService, type CutoffResult } from '../admission/admissionService';
import { type CourseRow, displayStateName, isLocalRow, NIGERIAN_STATES, type StateRow, type UniversityRow } from '../admission/admissionTables';
import { CutoffCard } from '../admission/CutoffCard';
import { SearchableListPicker } from '../admission/SearchableListPicker';
import { Mascot, type MascotMood } from '../shell/mascot/Mascot';
import { COMMON_WEAK_SUBJECTS, getTargetYears, MASCOT_COPY, MOTIVATIONS } from '../shell/mascot/mascotCopy';
import { VALE_VOICES, voiceOf } from '../shell/mascot/voices';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { useReducedMotion } from '../shell/reducedMotion';
import { useAuth } from '../shell/session/AuthContext';
import { authService, type UserSession } from '../shell/session/authService';
import { getErrorMessage } from '../shell/session/errorMessage';
import { useOnboarding } from '../shell/storage/OnboardingContext';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { showToast } from '../shell/toast';
import { useLatestRequest } from '../shell/useLatestRequest';
import { useMounted } from '../shell/useMounted';
import { Chip } from '../shell/widgets/Chip';
import { Icon } from '../shell/widgets/Icon';
import { Spinner } from '../shell/widgets/Spinner';
import {
  canGoBack,
  courseTitle,
  currentStep,
  doneTexts,
  finishPlan,
  finishRoute,
  initialOnboarding,
  isLastStep,
  mainButton,
  onboardingReducer,
  progressSegments,
  selectedText,
  showsSkip,
  targetMood,
  universityStepTexts,
  universitySublabel,
} from './onboardingRules';
import { useTimers } from './useTimers';
import { VoicePicker } from './VoicePicker';

export const STEP_FADE_MS = 260;
export const UNIVERSITY_SEARCH_DELAY_MS = 300;
/** The longest finishing waits for the profile and the goal to reach the account; both are on the device first. */
export const FINISH_WAIT_MS = 10_000;

export interface OnboardingServices {
  getUniversities: typeof admissionService.getUniversities;
  getCourses: typeof admissionService.getCourses;
  getCutoff: typeof admissionService.getCutoff;
  saveGoal: typeof admissionService.saveGoal;
  getSession: () => Promise<UserSession | null>;
}

const SERVICES: OnboardingServices = {
  getUniversities: (query) => admissionService.getUniversities(query),
  getCourses: (query) => admissionService.getCourses(query),
  getCutoff: (query) => admissionService.getCutoff(query),
  saveGoal: (goal) => admissionService.saveGoal(goal),
  getSession: () => authService.getSession(),
};

/** The work's result, or undefined once `ms` have passed without one; its failure passes through. */
function settleWithin<T>(work: Promise<T>, ms: number): Promise<T | undefined> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      resolve(undefined);
    }, ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}

interface Listed<Row> {
  /** What the list was asked for; a list for anything else is not shown. */
  key: string;
  rows: Row[];
}

const stateKey = (row: StateRow) => row.name;
const stateLabel = (row: StateRow) => displayStateName(row.name);
const stateZone = (row: StateRow) => row.zone;
const universityLabel = (row: UniversityRow) => row.name;
const universityBadge = (row: UniversityRow) => row.shortName;
const courseLabel = (row: CourseRow) => row.name;
const courseCategory = (row: CourseRow) => row.category;

export interface OnboardingScreenProps extends ScreenProps<'Onboarding'> {
  services?: OnboardingServices;
}

/** The first run: Vale says hello, the student picks a voice, a drive, weak subjects and, if they like, a target. */
export function OnboardingScreen({ navigation, services = SERVICES }: OnboardingScreenProps) {
  const { theme } = useTheme();
  const { user } = useAuth();
  const onboarding = useOnboarding();
  const reduced = useReducedMotion();
  const years = useMemo(() => getTargetYears(), []);
  const [state, dispatch] = useReducer(onboardingReducer, undefined, () => initialOnboarding());
  const step = currentStep(state);
  const { university, course } = state;

  // ---- the lists, each shown only for what it was asked for ----
  const universityQuery = step === 'university' ? `${state.state ?? ''}|${String(state.searchAll)}` : null;
  const courseQuery = step === 'course' && university ? String(university.id) : null;
  const cutoffQuery = step === 'target' && university && course ? `${String(university.id)}:${String(course.id)}` : null;
  const asked = useRef({ universityQuery, courseQuery, cutoffQuery });
  useEffect(() => {
    asked.current = { universityQuery, courseQuery, cutoffQuery };
  });

  const [universities, setUniversities] = useState<(Listed<UniversityRow> & { fallback: boolean }) | null>(null);
  const [searching, setSearching] = useState(false);
  const [courses, setCourses] = useState<(Listed<CourseRow> & { listedFor: string }) | null>(null);
  const [cutoff, setCutoff] = useState<{ key: string; result: CutoffResult } | null>(null);
  const runUniversities = useLatestRequest();
  const runCourses = useLatestRequest();
  const runCutoff = useLatestRequest();
  const timers = useTimers();
  const pendingSearch = useRef<ReturnType<typeof setTimeout> | null>(null);

  const loadUniversities = useCallback(
    (key: string, place: string | null, q: string) => {
      setSearching(true);
      void runUniversities(
        () => services.getUniversities({ state: place, q }),
        (list) => {
          if (asked.current.universityQuery !== key) return;
          setUniversities({ key, rows: list.data, fallback: list.source === 'fallback' });
          setSearching(false);
        },
        () => {
          if (asked.current.universityQuery !== key) return;
          setUniversities({ key, rows: [], fallback: false });
          setSearching(false);
        },
      );
    },
    [runUniversities, services],
  );

  const place = state.searchAll ? null : state.state;
  useEffect(() => {
    timers.clear(pendingSearch.current);
    if (universityQuery !== null) loadUniversities(universityQuery, place, '');
  }, [universityQuery, place, loadUniversities, timers]);

  const searchUniversities = (text: string) => {
    timers.clear(pendingSearch.current);
    const key = universityQuery;
    if (key === null) return;
    pendingSearch.current = timers.later(() => {
      loadUniversities(key, place, text);
    }, UNIVERSITY_SEARCH_DELAY_MS);
  };

  useEffect(() => {
    if (courseQuery === null || !university) return;
    void runCourses(
      // A built-in university is unknown to the backend: its courses are the built-in catalogue.
      () => services.getCourses({ universityId: isLocalRow(university) ? null : university.id }),
      (list) => {
        if (asked.current.courseQuery === courseQuery) setCourses({ key: courseQuery, rows: list.data, listedFor: list.listedFor });
      },
      () => {
        if (asked.current.courseQuery === courseQuery) setCourses({ key: courseQuery, rows: [], listedFor: 'catalogue' });
      },
    );
  }, [courseQuery, university, runCourses, services]);

  useEffect(() => {
    if (cutoffQuery === null || !university || !course) return;
    setCutoff(null);
    void runCutoff(
      () => services.getCutoff({ universityId: university.id, courseId: course.id }),
      (result) => {
        if (asked.current.cutoffQuery === cutoffQuery) setCutoff({ key: cutoffQuery, result });
      },
      () => {
        if (asked.current.cutoffQuery === cutoffQuery) setCutoff({ key: cutoffQuery, result: { status: 'offline', data: null } });
      },
    );
  }, [cutoffQuery, university, course, runCutoff, services]);

  // ---- each step fades in ----
  const content = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = content.current;
    if (reduced || !element || typeof element.animate !== 'function') return undefined;
    const fade = element.animate([{ opacity: 0 }, { opacity: 1 }], { duration: STEP_FADE_MS, easing: 'ease-out' });
    return () => {
      fade.cancel();
    };
  }, [step, state.index, reduced]);

  // ---- finishing ----
  const finishing = useRef(false);
  const [busy, setBusy] = useState(false);
  const mounted = useMounted();
  const finish = async () => {
    if (finishing.current) return;
    finishing.current = true;
    setBusy(true);
    const plan = finishPlan(state);
    try {
      // Both are kept on the device before they go to the account, so a slow network only shortens
      // the wait, never what is kept.
      await settleWithin(Promise.all([onboarding.completeOnboarding(plan.choices), plan.goal ? services.saveGoal(plan.goal) : null]), FINISH_WAIT_MS);
      const route = finishRoute(await services.getSession());
      if (mounted.current) navigation.replace(route);
    } catch (error) {
      console.warn('[OnboardingScreen] Could not finish onboarding:', error);
      finishing.current = false;
      if (mounted.current) setBusy(false);
      showToast({ type: 'error', text1: 'Could not finish setting up', text2: getErrorMessage(error) });
    }
  };

  const pressMain = () => {
    if (isLastStep(state)) void finish();
    else dispatch({ type: 'next' });
  };

  // ---- layout ----
  const text: CSSProperties = { margin: 0, color: theme.text };
  const title: CSSProperties = { ...text, fontFamily: FONT.bold, fontSize: 24, lineHeight: 1.25 };
  const body: CSSProperties = { ...text, fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5, color: theme.textSecondary };
  const card: CSSProperties = { padding: 14, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.card };
  const centred: CSSProperties = { display: 'flex', flexDirection: 'column', alignItems: 'center', textAlign: 'center', gap: 14 };
  const link: CSSProperties = { display: 'inline-flex', alignItems: 'center', gap: 6, padding: '10px 4px', border: 'none', background: 'transparent', color: theme.primary, fontFamily: FONT.semiBold, fontSize: 14, cursor: 'pointer' };
  const note: CSSProperties = { ...body, fontSize: 13 };

  const header = (heading: string, line: string | null, mood: MascotMood = 'happy') => (
    <div style={{ display: 'flex', alignItems: 'center', gap: 14 }}>
      <Mascot size={64} mood={mood} animate={false} />
      <div style={{ display: 'flex', flexDirection: 'column', gap: 4, minWidth: 0 }}>
        <h1 style={{ ...title, fontSize: 20 }}>{heading}</h1>
        {line !== null && <p style={body}>{line}</p>}
      </div>
    </div>
  );

  const stepContent = (): ReactNode => {
    switch (step) {
      case 'welcome':
        return (
          <div style={{ ...centred, paddingTop: 24 }}>
            <Mascot size={150} />
            <h1 style={title}>{MASCOT_COPY.welcome.title}</h1>
            <p style={body}>{MASCOT_COPY.welcome.body}</p>
          </div>
        );
      case 'voice':
        return (
          <>
            <div style={{ ...centred, gap: 6 }}>
              <h1 style={title}>How should I talk to you?</h1>
              <p style={body}>Tap a voice and I&apos;ll show you how it sounds.</p>
            </div>
            <VoicePicker value={state.voice} onChange={(key) => { dispatch({ type: 'voice', key }); }} />
          </>
        );
      case 'motivation':
        return (
          <>
            {header(MASCOT_COPY.motivation.title, MASCOT_COPY.motivation.body, 'happy')}
            <div role="radiogroup" aria-label={MASCOT_COPY.motivation.title} style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fill, minmax(150px, 1fr))', gap: 10 }}>
              {MOTIVATIONS.map((motivation) => {
                const on = state.motivation === motivation.key;
                return (
                  <button
                    key={motivation.key}
                    type="button"
                    role="radio"
                    aria-checked={on}
                    onClick={() => { dispatch({ type: 'motivation', key: motivation.key }); }}
                    style={{ ...card, display: 'flex', flexDirection: 'column', alignItems: 'flex-start', gap: 10, borderColor: on ? theme.primary : theme.border, background: on ? theme.tint : theme.card, cursor: 'pointer', textAlign: 'left' }}
                  >
                    <Icon name={motivation.icon} size={26} color={motivation.color} />
                    <span style={{ fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{motivation.label}</span>
                  </button>
                );
              })}
            </div>
          </>
        );
      case 'weakSubjects':
        return (
          <>
            {header(MASCOT_COPY.weakSubjects.title, MASCOT_COPY.weakSubjects.body, 'thinking')}
            <div role="group" aria-label={MASCOT_COPY.weakSubjects.title} style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
              {COMMON_WEAK_SUBJECTS.map((subject) => {
                const on = state.weakSubjects.includes(subject.key);
                return (
                  <button
                    key={subject.key}
                    type="button"
                    aria-pressed={on}
                    onClick={() => { dispatch({ type: 'toggleSubject', key: subject.key }); }}
                    style={{ display: 'inline-flex', alignItems: 'center', gap: 6, padding: '8px 14px', borderRadius: 999, border: `1px solid ${on ? theme.primaryFill : theme.border}`, background: on ? theme.primaryFill : theme.card, color: on ? '#FFFFFF' : theme.text, fontFamily: FONT.medium, fontSize: 14, cursor: 'pointer' }}
                  >
                    <Icon name={subject.icon} size={16} />
                    {subject.key}
                  </button>
                );
              })}
            </div>
            {state.weakSubjects.length > 0 && <p style={{ ...body, fontFamily: FONT.medium, color: theme.primary }}>{selectedText(state.weakSubjects.length)}</p>}
          </>
        );
      case 'admission':
        return (
          <div style={{ ...centred, paddingTop: 12 }}>
            <Mascot size={120} mood="encouraging" />
            <h1 style={title}>{MASCOT_COPY.admission.title}</h1>
            <p style={body}>{MASCOT_COPY.admission.body}</p>
            <div style={{ display: 'flex', flexDirection: 'column', gap: 10, alignSelf: 'stretch' }}>
              <PrimaryButton label={MASCOT_COPY.admission.yes} onPress={() => { dispatch({ type: 'fork', answer: 'yes' }); }} />
              <PrimaryButton label={MASCOT_COPY.admission.no} quiet onPress={() => { dispatch({ type: 'fork', answer: 'no' }); }} />
            </div>
            <p style={note}>{MASCOT_COPY.admission.skipNote}</p>
          </div>
        );
      case 'state':
        return (
          <>
            {header(MASCOT_COPY.state.title, MASCOT_COPY.state.body)}
            <SearchableListPicker
              items={NIGERIAN_STATES}
              selectedId={state.state}
              onSelect={(row) => { dispatch({ type: 'state', name: row.name }); }}
              keyExtractor={stateKey}
              labelExtractor={stateLabel}
              sublabelExtractor={stateZone}
              searchPlaceholder="Search states"
              emptyLabel="No state matches that"
              emptyHint="Try the state name or its capital city."
            />
          </>
        );
      case 'university': {
        const texts = universityStepTexts(state.state, state.searchAll);
        const shown = universities?.key === universityQuery ? universities : null;
        return (
          <>
            {header(texts.title, MASCOT_COPY.university.body)}
            <SearchableListPicker
              // A new state or scope starts with an empty search box.
              key={universityQuery ?? ''}
              items={shown?.rows ?? []}
              selectedId={university?.id ?? null}
              onSelect={(row) => { dispatch({ type: 'university', row }); }}
              labelExtractor={universityLabel}
              sublabelExtractor={(row) => universitySublabel(row, state.searchAll)}
              badgeExtractor={universityBadge}
              searchPlaceholder={texts.placeholder}
              emptyLabel="No match"
              emptyHint={texts.emptyHint}
              loading={searching || shown === null}
              onSearch={searchUniversities}
              footer={
                <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'flex-start' }}>
                  <button type="button" style={link} onClick={() => { dispatch({ type: 'toggleScope' }); }}>
                    <Icon name={texts.scopeIcon} size={16} />
                    {texts.scopeLabel}
                  </button>
                  {shown?.fallback === true && <p style={note}>Showing our offline list — it may not have every school.</p>}
                </div>
              }
            />
          </>
        );
      }
      case 'course': {
        const shown = courses?.key === courseQuery ? courses : null;
        return (
          <>
            {header(courseTitle(university), MASCOT_COPY.course.body, 'thinking')}
            <SearchableListPicker
              items={shown?.rows ?? []}
              selectedId={course?.id ?? null}
              onSelect={(row) => { dispatch({ type: 'course', row }); }}
              labelExtractor={courseLabel}
              sublabelExtractor={courseCategory}
              searchPlaceholder="Search courses"
              emptyLabel="No course matches that"
              emptyHint="Try a shorter search, like 'medicine' or 'account'."
              loading={shown === null}
              footer={shown?.listedFor === 'catalogue' ? <p style={note}>We haven&apos;t confirmed this school&apos;s own course list yet, so this is the general catalogue.</p> : undefined}
            />
          </>
        );
      }
      case 'target': {
        const result = cutoff?.key === cutoffQuery ? cutoff.result : null;
        return (
          <>
            {header(MASCOT_COPY.target.title, null, targetMood(result?.status))}
            <CutoffCard result={result} universityName={university?.name ?? null} courseName={course?.name ?? null} />
            <h2 style={{ ...text, fontFamily: FONT.semiBold, fontSize: 16 }}>Which year are you sitting for?</h2>
            <div role="radiogroup" aria-label="Which year are you sitting for?" style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
              {years.map((year) => (
                <Chip key={year} kind="radio" label={String(year)} on={state.targetYear === year} onPress={() => { dispatch({ type: 'year', year }); }} />
              ))}
            </div>
          </>
        );
      }
      case 'done': {
        const voice = voiceOf(state.voice);
        const done = doneTexts(state, user, VALE_VOICES);
        return (
          <div style={{ ...centred, paddingTop: 12 }}>
            <Mascot size={150} mood={voice.mood} outfit={voice.outfit} />
            <h1 style={title}>{done.title}</h1>
            <p style={body}>{done.line}</p>
            {done.focusing !== null && (
              <section aria-label="Focusing on" style={{ ...card, alignSelf: 'stretch', textAlign: 'left' }}>
                <p style={{ ...note, fontFamily: FONT.medium }}>Focusing on</p>
                <p style={{ ...text, fontFamily: FONT.semiBold, fontSize: 15 }}>{done.focusing}</p>
              </section>
            )}
            {done.aimingFor !== null && (
              <section aria-label="Aiming for" style={{ ...card, alignSelf: 'stretch', textAlign: 'left' }}>
                <p style={{ ...note, fontFamily: FONT.medium }}>Aiming for</p>
                <p style={{ ...text, fontFamily: FONT.semiBold, fontSize: 15 }}>{done.aimingFor}</p>
              </section>
            )}
          </div>
        );
      }
    }
  };

  const button = mainButton(state);
  const segments = progressSegments(state);
  return (
    <main style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '12px 16px' }}>
        <div style={{ width: 64 }}>
          {canGoBack(state) && (
            <button type="button" aria-label="Go back" onClick={() => { dispatch({ type: 'back' }); }} style={{ display: 'flex', padding: 8, margin: -8, border: 'none', background: 'transparent', color: theme.text, cursor: 'pointer' }}>
              <Icon name="chevron-back" size={24} />
            </button>
          )}
        </div>
        <div role="progressbar" aria-label="Progress" aria-valuemin={1} aria-valuemax={segments.length} aria-valuenow={state.index + 1} style={{ flex: 1, display: 'flex', gap: 4 }}>
          {segments.map((filled, at) => (
            <span key={at} data-filled={filled} style={{ flex: 1, height: 4, borderRadius: 2, background: filled ? theme.primary : theme.border }} />
          ))}
        </div>
        <div style={{ width: 64, display: 'flex', justifyContent: 'flex-end' }}>
          {showsSkip(state) && (
            <button type="button" onClick={() => void finish()} style={{ padding: '6px 0', border: 'none', background: 'transparent', color: theme.textSecondary, fontFamily: FONT.medium, fontSize: 15, cursor: 'pointer' }}>
              Skip
            </button>
          )}
        </div>
      </div>

      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <div ref={content} data-step={step} style={{ maxWidth: 560, margin: '0 auto', padding: '8px 20px 24px', display: 'flex', flexDirection: 'column', gap: 16 }}>
          {stepContent()}
        </div>
      </div>

      {button && (
        <div style={{ padding: '12px 20px 20px', maxWidth: 560, width: '100%', margin: '0 auto', boxSizing: 'border-box' }}>
          <PrimaryButton label={button.label} disabled={!button.enabled || busy} busy={busy} onPress={pressMain} />
        </div>
      )}
    </main>
  );
}

interface PrimaryButtonProps {
  label: string;
  onPress: () => void;
  disabled?: boolean;
  busy?: boolean;
  /** The outlined second choice. */
  quiet?: boolean;
}

function PrimaryButton({ label, onPress, disabled = false, busy = false, quiet = false }: PrimaryButtonProps) {
  const { theme } = useTheme();
  return (
    <button
      type="button"
      disabled={disabled}
      aria-label={label}
      onClick={onPress}
      style={{
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 8,
        width: '100%',
        padding: '14px 18px',
        borderRadius: 14,
        border: quiet ? `1px solid ${theme.border}` : 'none',
        background: quiet ? theme.card : theme.primaryFill,
        color: quiet ? theme.text : '#FFFFFF',
        opacity: disabled && !busy ? 0.5 : 1,
        fontFamily: FONT.semiBold,
        fontSize: 16,
        cursor: disabled ? 'default' : 'pointer',
      }}
    >
      {busy ? <Spinner label="Finishing" size={20} /> : label}
    </button>
  );
}
