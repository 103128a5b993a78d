import { type CSSProperties, useCallback, useRef, useState } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import { type ScreenProps, useFocusEffect } from '../../shell/navigation/StackNavigator';
import { useReducedMotion } from '../../shell/reducedMotion';
import { getProgress } from '../../shell/storage/activityTracker';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { ActivityPanel } from './ActivityPanel';
import { MiniBarChart } from './MiniBarChart';
import {
  accuracyBand,
  accuracyFill,
  notStartedText,
  progressView,
  subjectCardText,
  type SubjectPerformance,
  type SubjectStat,
  trendLine,
} from './performanceRules';
import { getSubjectPerformance } from './performanceService';

export interface PerformanceServices {
  getSubjectPerformance: () => Promise<SubjectPerformance>;
  /** The activity summary, for the panel at the top. */
  getProgress: () => Promise<unknown>;
}

const SERVICES: PerformanceServices = { getSubjectPerformance, getProgress };

const { regular: REGULAR, medium: MEDIUM, semiBold: SEMIBOLD, bold: BOLD } = FONT;

export interface PerformanceScreenProps extends ScreenProps<'Performance'> {
  services?: PerformanceServices;
}

/** Everything the student has studied: the activity panel, then quiz results subject by subject. */
export function PerformanceScreen({ navigation, services = SERVICES }: PerformanceScreenProps) {
  const { theme } = useTheme();
  const reducedMotion = useReducedMotion();
  const [performance, setPerformance] = useState<SubjectPerformance | null>(null);
  const [failed, setFailed] = useState(false);
  const [loading, setLoading] = useState(true);
  const [refreshing, setRefreshing] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const run = useLatestRequest();
  // The activity summary is asked for with the subjects, not once they have answered and the
  // panel is drawn: the panel takes the request this reload started.
  const progress = useRef<Promise<unknown> | null>(null);
  const loadProgress = useCallback(() => progress.current ?? services.getProgress(), [services]);

  const reload = useCallback(() => {
    const started = services.getProgress();
    // The panel reports a failure; until it is drawn nobody else waits on this one.
    started.catch(() => undefined);
    progress.current = started;
    setRefreshKey((key) => key + 1);
    const done = () => {
      setLoading(false);
      setRefreshing(false);
    };
    void run(
      services.getSubjectPerformance,
      (reply) => {
        setPerformance(reply);
        setFailed(false);
        done();
      },
      (error: unknown) => {
        // The last reply, if any, stays on screen.
        console.warn('[PerformanceScreen] Could not load the subject performance:', error);
        setFailed(true);
        done();
      },
    );
  }, [run, services]);

  useFocusEffect(() => {
    reload();
  });

  const subjects = performance?.subjects ?? [];

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="My progress"
        subtitle="Everything you have studied"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      {loading ? (
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading your progress" color={theme.primary} size={40} />
        </div>
      ) : (
        <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
          <PullToRefresh
            refreshing={refreshing}
            onRefresh={() => {
              setRefreshing(true);
              reload();
            }}
            style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box' }}
          >
            {/* The panel keeps one place in the tree, so switching views does not start it over. */}
            <ActivityPanel refreshKey={refreshKey} load={loadProgress} />
            {performance === null || subjects.length === 0 ? (
              <EmptyView
                failed={failed}
                animate={!reducedMotion}
                onStart={() => {
                  navigation.navigate('ExamCategory');
                }}
                onRetry={() => {
                  setRefreshing(true);
                  reload();
                }}
              />
            ) : (
              <FullView
                performance={performance}
                onPractise={(subject) => {
                  navigation.navigate('ExamConfig', { selectedSubjects: [{ id: subject.id, name: subject.name }] });
                }}
              />
            )}
          </PullToRefresh>
        </div>
      )}
    </div>
  );
}

interface EmptyViewProps {
  failed: boolean;
  animate: boolean;
  onStart: () => void;
  onRetry: () => void;
}

function EmptyView({ failed, animate, onStart, onRetry }: EmptyViewProps) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', textAlign: 'center', gap: 10, padding: '28px 8px 8px' }}>
      <Mascot size={140} mood="encouraging" animate={animate} />
      <h2 style={{ margin: '8px 0 0', fontFamily: BOLD, fontSize: 20, color: theme.text }}>{failed ? "Can't reach your results" : 'Nothing to show yet'}</h2>
      <p style={{ margin: 0, maxWidth: 440, fontFamily: REGULAR, fontSize: 15, lineHeight: 1.45, color: theme.textSecondary }}>
        {failed
          ? "We couldn't load your performance just now. Pull down to try again."
          : "Answer a few questions and Vale will start tracking every subject here — accuracy, marks lost, and whether you're improving."}
      </p>
      {/* A mouse has no pull-down to speak of: the failure also offers a button. */}
      <button
        type="button"
        onClick={failed ? onRetry : onStart}
        style={{ marginTop: 8, padding: '12px 22px', border: 'none', borderRadius: 12, background: theme.primaryFill, color: '#FFFFFF', fontFamily: SEMIBOLD, fontSize: 15, cursor: 'pointer' }}
      >
        {failed ? 'Try again' : 'Start practising'}
      </button>
    </div>
  );
}

interface FullViewProps {
  performance: SubjectPerformance;
  onPractise: (subject: SubjectStat) => void;
}

function FullView({ performance, onPractise }: FullViewProps) {
  const { theme } = useTheme();
  const { ranked, notStarted, tiles, strength, baseNote } = progressView(performance);
  const tile: CSSProperties = { minWidth: 0, background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 14, padding: 12 };
  const muted: CSSProperties = { margin: 0, fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary };
  const sectionLabel: CSSProperties = { margin: '20px 0 10px', fontFamily: SEMIBOLD, fontSize: 12, letterSpacing: 0.8, color: theme.textSecondary };
  return (
    <>
      <h2 style={{ margin: '24px 0 12px', fontFamily: BOLD, fontSize: 18, color: theme.text }}>Subject by subject</h2>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, minmax(0, 1fr))', gap: 10 }}>
        {tiles.map((entry) => (
          <div key={entry.title} style={tile}>
            <p style={{ ...muted, fontSize: 12, fontFamily: MEDIUM }}>{entry.title}</p>
            <p style={{ margin: '4px 0 0', fontFamily: BOLD, fontSize: 22, color: theme.text }}>{entry.value}</p>
            <p title={entry.detail} style={{ ...muted, fontSize: 12, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
              {entry.detail}
            </p>
          </div>
        ))}
      </div>
      {strength !== null && <p style={{ ...muted, margin: '12px 0 0', fontSize: 14 }}>{strength}</p>}
      {ranked.length > 0 && (
        <>
          <p style={sectionLabel}>EVERY SUBJECT · WEAKEST FIRST</p>
          <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
            {ranked.map((subject, at) => (
              <SubjectCard
                key={`${String(subject.id)}:${String(at)}`}
                subject={subject}
                onPress={() => {
                  onPractise(subject);
                }}
              />
            ))}
          </div>
        </>
      )}
      {notStarted.length > 0 && (
        <section aria-labelledby="mv-not-started">
          <p id="mv-not-started" style={{ ...sectionLabel, textTransform: 'uppercase' }}>
            Not started
          </p>
          <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
            {notStarted.map((subject, at) => (
              <NotStartedCard
                key={`${String(subject.id)}:${String(at)}`}
                subject={subject}
                onPress={() => {
                  onPractise(subject);
                }}
              />
            ))}
          </div>
        </section>
      )}
      <p style={{ ...muted, margin: '20px 0 0', fontSize: 12, lineHeight: 1.45 }}>
        Worked out from your own answers. Marks lost is out of the 100 each UTME subject carries — it is not a predicted exam score.
      </p>
      {baseNote !== null && <p style={{ ...muted, margin: '6px 0 0', fontSize: 12, lineHeight: 1.45 }}>{baseNote}</p>}
    </>
  );
}

interface SubjectCardProps {
  subject: SubjectStat;
  onPress: () => void;
}

function SubjectCard({ subject, onPress }: SubjectCardProps) {
  const { theme } = useTheme();
  const band = accuracyBand(subject.accuracy, theme);
  const text = subjectCardText(subject);
  const trend = trendLine(subject.trend, subject.trendDelta, theme);
  const trendColor = trend.color ?? theme.textSecondary;
  return (
    <button
      type="button"
      aria-label={text.label}
      onClick={onPress}
      style={{ display: 'block', width: '100%', textAlign: 'left', padding: 16, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card, cursor: 'pointer' }}
    >
      <div style={{ display: 'flex', alignItems: 'flex-start', justifyContent: 'space-between', gap: 12 }}>
        <div style={{ minWidth: 0 }}>
          <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 16, color: theme.text, overflowWrap: 'anywhere' }}>{subject.name}</p>
          <p style={{ margin: '2px 0 0', fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>{text.answered}</p>
        </div>
        <div style={{ textAlign: 'right', flexShrink: 0 }}>
          <p style={{ margin: 0, fontFamily: BOLD, fontSize: 20, color: band.color }}>{text.accuracy}</p>
          <p style={{ margin: 0, fontFamily: MEDIUM, fontSize: 12, color: band.color }}>{band.label}</p>
        </div>
      </div>
      <div style={{ marginTop: 10, height: 8, borderRadius: 4, background: theme.border, overflow: 'hidden' }}>
        <div data-testid="accuracy-bar" style={{ width: `${String(accuracyFill(subject.accuracy))}%`, height: '100%', borderRadius: 4, background: band.color }} />
      </div>
      <div style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', justifyContent: 'space-between', gap: '4px 12px', marginTop: 10 }}>
        <span style={{ fontFamily: MEDIUM, fontSize: 13, color: theme.text }}>{text.marksLost}</span>
        <span style={{ display: 'inline-flex', alignItems: 'center', gap: 4, fontFamily: MEDIUM, fontSize: 13, color: trendColor }}>
          {trend.trend === 'up' && <Icon name="trending-up" size={16} color={trendColor} />}
          {/* The set has a rising arrow only; mirrored, it falls. */}
          {trend.trend === 'down' && <Icon name="trending-up" size={16} color={trendColor} style={{ transform: 'scaleY(-1)' }} />}
          {trend.trend === 'flat' && <Icon name="remove" size={16} color={trendColor} />}
          {trend.text}
        </span>
      </div>
      {text.history !== null && (
        <div style={{ display: 'flex', alignItems: 'flex-end', gap: 12, marginTop: 12 }}>
          <div style={{ flex: '0 1 160px', minWidth: 0 }}>
            <MiniBarChart values={subject.history} color={band.color} trackColor={theme.border} height={38} />
          </div>
          <span style={{ fontFamily: REGULAR, fontSize: 12, color: theme.textSecondary }}>{text.history}</span>
        </div>
      )}
    </button>
  );
}

/** A subject sat with nothing answered: not ranked, no figures, only the way back to it. */
function NotStartedCard({ subject, onPress }: SubjectCardProps) {
  const { theme } = useTheme();
  const text = notStartedText(subject);
  return (
    <button
      type="button"
      aria-label={text.label}
      onClick={onPress}
      style={{ display: 'block', width: '100%', textAlign: 'left', padding: 16, borderRadius: 16, border: `1px dashed ${theme.border}`, background: theme.card, cursor: 'pointer' }}
    >
      <div style={{ display: 'flex', alignItems: 'flex-start', justifyContent: 'space-between', gap: 12 }}>
        <div style={{ minWidth: 0 }}>
          <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 16, color: theme.text, overflowWrap: 'anywhere' }}>{subject.name}</p>
          <p style={{ margin: '2px 0 0', fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>{text.detail}</p>
        </div>
        <span style={{ flexShrink: 0, fontFamily: MEDIUM, fontSize: 13, color: theme.textSecondary }}>Not started</span>
      </div>
    </button>
  );
}
