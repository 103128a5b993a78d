import { type CSSProperties, type RefObject, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { type Navigation, useIsFocused } from '../../shell/navigation/StackNavigator';
import { serverNow } from '../../shell/serverClock';
import { FONT, type ThemePalette } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { svgLib } from '../../shell/widgets/svgLib';
import { type CountdownTile, type CountdownView, countdownView, type ExamCountdown, markerLeft } from './countdownRules';
import { getCountdown } from './countdownService';
import { useSecondTick } from './useSecondTick';
import { clampLines } from '../../shell/theme/clampLines';

const { regular: REGULAR, medium: MEDIUM, semiBold: SEMIBOLD, bold: BOLD } = FONT;

const TILES_GRADIENT = 'linear-gradient(135deg, #1E3A8A 0%, #1D4ED8 55%, #2563EB 100%)';
const ROAD_START = '#60A5FA';
const FLAG_RED = '#DC2626';
const SPARKLE_GOLD = '#FBBF24';
const RING = 96;
const RING_STROKE = 9;
const MARKER = 28;

type Look<Name extends CountdownView['look']> = Extract<CountdownView, { look: Name }>;

export interface ExamCountdownCardProps {
  navigation: Pick<Navigation, 'navigate'>;
  /** Home's refresh counter: each new value loads the settings again. */
  refreshKey?: number;
}

/** Home's live countdown to the exam; the whole card opens the exam category screen. */
export function ExamCountdownCard({ navigation, refreshKey }: ExamCountdownCardProps) {
  const { theme } = useTheme();
  const focused = useIsFocused();
  const run = useLatestRequest();
  const [settings, setSettings] = useState<ExamCountdown | null>(null);

  useEffect(() => {
    void run(getCountdown, setSettings);
  }, [run, refreshKey]);

  const shown = settings?.enabled === true && settings.examAt !== null;
  const localNow = useSecondTick(shown && focused);
  const view = countdownView(settings, serverNow(settings?.offsetMs, localNow));
  if (!view) return null;

  const onLight = view.look !== 'tiles';
  const button: CSSProperties = {
    display: 'block',
    width: '100%',
    boxSizing: 'border-box',
    margin: 0,
    padding: 18,
    border: onLight ? `1px solid ${theme.border}` : 'none',
    borderRadius: 20,
    background: onLight ? theme.card : TILES_GRADIENT,
    boxShadow: theme.mode === 'dark' ? 'none' : '0 6px 18px rgba(15, 23, 42, 0.08)',
    color: onLight ? theme.text : '#FFFFFF',
    font: 'inherit',
    fontFamily: REGULAR,
    textAlign: 'left',
    cursor: 'pointer',
    overflow: 'hidden',
  };

  return (
    <button
      type="button"
      data-part="exam-countdown"
      data-look={view.look}
      aria-label={view.accessibilityLabel}
      onClick={() => {
        navigation.navigate('ExamCategory');
      }}
      style={button}
    >
      {view.look === 'tiles' && <TilesLook view={view} />}
      {view.look === 'ring' && <RingLook view={view} theme={theme} />}
      {view.look === 'journey' && <JourneyLook view={view} theme={theme} />}
      {view.look === 'calendar' && <CalendarLook view={view} theme={theme} />}
      <MessageLine message={view.message} color={onLight ? theme.textSecondary : 'rgba(255, 255, 255, 0.92)'} />
    </button>
  );
}

function eyebrow(color: string): CSSProperties {
  return { display: 'block', fontFamily: SEMIBOLD, fontSize: 12, letterSpacing: 1.2, lineHeight: 1.3, color };
}

function MessageLine({ message, color }: { message: string; color: string }) {
  return (
    <span style={{ display: 'flex', alignItems: 'flex-start', gap: 8, marginTop: 16 }}>
      <Icon name="sparkles" size={16} color={SPARKLE_GOLD} style={{ marginTop: 2 }} />
      <span
        data-part="countdown-message"
        style={{
          ...clampLines(3),
          flex: 1,
          minWidth: 0,
          fontFamily: MEDIUM,
          fontSize: 13,
          lineHeight: 1.45,
          color,
        }}
      >
        {message}
      </span>
    </span>
  );
}

function TilesLook({ view }: { view: Look<'tiles'> }) {
  return (
    <span style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 16 }}>
      <span style={{ flex: '1 1 200px', minWidth: 0 }}>
        <span style={eyebrow('rgba(255, 255, 255, 0.8)')}>{view.head}</span>
        <span style={{ display: 'flex', alignItems: 'center', gap: 6, marginTop: 6, fontFamily: MEDIUM, fontSize: 14, color: '#FFFFFF' }}>
          <Icon name="calendar" size={15} color="rgba(255, 255, 255, 0.85)" />
          {view.examTime}
        </span>
      </span>
      <span style={{ flex: '1 1 280px', maxWidth: 440, display: 'flex', gap: 8 }}>
        {view.tiles.map((tile) => (
          <span
            key={tile.unit}
            data-part="countdown-tile"
            style={{
              flex: '1 1 0',
              minWidth: 0,
              display: 'flex',
              flexDirection: 'column',
              alignItems: 'center',
              padding: '10px 4px',
              borderRadius: 14,
              background: 'rgba(255, 255, 255, 0.14)',
              border: '1px solid rgba(255, 255, 255, 0.18)',
            }}
          >
            <span style={{ fontFamily: BOLD, fontSize: 26, lineHeight: 1.1, fontVariantNumeric: 'tabular-nums' }}>{tile.value}</span>
            <span style={{ marginTop: 2, fontFamily: MEDIUM, fontSize: 11, color: 'rgba(255, 255, 255, 0.8)' }}>{tile.unit}</span>
          </span>
        ))}
      </span>
    </span>
  );
}

function ProgressRing({ progress, theme }: { progress: number; theme: ThemePalette }) {
  const radius = (RING - RING_STROKE) / 2;
  const circumference = 2 * Math.PI * radius;
  const centre = RING / 2;
  const svg = svgLib;
  const track = theme.mode === 'dark' ? theme.border : '#DBEAFE';
  if (!svg) {
    return <span style={{ position: 'absolute', inset: 0, boxSizing: 'border-box', borderRadius: '50%', border: `${String(RING_STROKE)}px solid ${theme.primary}` }} />;
  }
  return (
    <svg.Svg width={RING} height={RING} viewBox={`0 0 ${String(RING)} ${String(RING)}`} aria-hidden="true" style={{ display: 'block' }}>
      <svg.Circle cx={centre} cy={centre} r={radius} fill="none" stroke={track} strokeWidth={RING_STROKE} />
      {progress > 0 && (
        <svg.Circle
          data-part="countdown-arc"
          cx={centre}
          cy={centre}
          r={radius}
          fill="none"
          stroke={theme.primary}
          strokeWidth={RING_STROKE}
          strokeLinecap="round"
          strokeDasharray={`${String(circumference * progress)} ${String(circumference)}`}
          transform={`rotate(-90 ${String(centre)} ${String(centre)})`}
        />
      )}
    </svg.Svg>
  );
}

function RingLook({ view, theme }: { view: Look<'ring'>; theme: ThemePalette }) {
  return (
    <span style={{ display: 'flex', alignItems: 'center', gap: 16 }}>
      <span style={{ position: 'relative', flexShrink: 0, width: RING, height: RING }}>
        <ProgressRing progress={view.progress} theme={theme} />
        <span style={{ position: 'absolute', inset: 0, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center' }}>
          <span style={{ fontFamily: BOLD, fontSize: 28, lineHeight: 1, color: theme.text }}>{view.left.days}</span>
          <span style={{ marginTop: 2, fontFamily: MEDIUM, fontSize: 12, color: theme.textSecondary }}>{view.ringUnit}</span>
        </span>
      </span>
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={eyebrow(theme.primary)}>{view.eyebrow}</span>
        <span style={{ display: 'block', marginTop: 6, fontFamily: BOLD, fontSize: 20, lineHeight: 1.25, fontVariantNumeric: 'tabular-nums' }}>{view.after}</span>
        <span style={{ display: 'flex', alignItems: 'center', gap: 6, marginTop: 6, fontSize: 13, color: theme.textSecondary }}>
          <Icon name="calendar" size={14} color={theme.textSecondary} />
          {view.examTime}
        </span>
      </span>
    </span>
  );
}

/** The element's width, kept up to date as the window changes. */
function useWidth(): [RefObject<HTMLSpanElement | null>, number] {
  const ref = useRef<HTMLSpanElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    const measure = () => {
      setWidth(element.getBoundingClientRect().width);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, []);
  return [ref, width];
}

function JourneyLook({ view, theme }: { view: Look<'journey'>; theme: ThemePalette }) {
  const [track, width] = useWidth();
  const percent = `${String(view.progress * 100)}%`;
  return (
    <span style={{ display: 'block' }}>
      <span style={eyebrow(theme.primary)}>{view.head}</span>
      <span style={{ display: 'block', marginTop: 4, fontFamily: BOLD, fontSize: 22, lineHeight: 1.25 }}>{view.toGo}</span>
      <span style={{ display: 'flex', alignItems: 'center', gap: 4, marginTop: 24 }}>
        <span ref={track} data-part="countdown-road" style={{ position: 'relative', flex: 1, minWidth: 0, height: 10, borderRadius: 5, background: theme.mode === 'dark' ? theme.border : '#E2E8F0' }}>
          <span style={{ position: 'absolute', left: 0, top: 0, bottom: 0, width: percent, borderRadius: 5, background: `linear-gradient(90deg, ${ROAD_START}, ${theme.primary})` }} />
          <span
            data-part="countdown-marker"
            style={{
              position: 'absolute',
              top: (10 - MARKER) / 2,
              left: markerLeft(width, view.progress),
              width: MARKER,
              height: MARKER,
              boxSizing: 'border-box',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              borderRadius: '50%',
              background: theme.card,
              border: `2px solid ${theme.primary}`,
              boxShadow: '0 2px 6px rgba(15, 23, 42, 0.18)',
            }}
          >
            <Icon name="school" size={15} color={theme.primary} />
          </span>
        </span>
        <Icon name="flag" size={20} color={FLAG_RED} style={{ marginBottom: 10 }} />
      </span>
      <span style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'space-between', gap: '4px 12px', marginTop: 14, fontSize: 12, color: theme.textSecondary }}>
        <span>{view.started}</span>
        <span>{view.examTime}</span>
      </span>
      <span style={{ display: 'block', marginTop: 10, fontFamily: SEMIBOLD, fontSize: 14, fontVariantNumeric: 'tabular-nums' }}>{view.line}</span>
    </span>
  );
}

function TargetSymbol({ color }: { color: string }) {
  const svg = svgLib;
  if (!svg) return <Icon name="flag" size={34} color={color} />;
  return (
    <svg.Svg width={38} height={38} viewBox="0 0 38 38" aria-hidden="true" style={{ display: 'block', margin: '4px auto 0' }}>
      <svg.Circle cx={19} cy={19} r={16} fill="none" stroke={color} strokeWidth={3} />
      <svg.Circle cx={19} cy={19} r={9.5} fill="none" stroke={color} strokeWidth={3} />
      <svg.Circle cx={19} cy={19} r={3.5} fill={color} />
    </svg.Svg>
  );
}

function BinderRing({ side, theme }: { side: 'left' | 'right'; theme: ThemePalette }) {
  return (
    <span
      style={{
        position: 'absolute',
        top: -6,
        [side]: 18,
        width: 8,
        height: 14,
        boxSizing: 'border-box',
        borderRadius: 4,
        background: theme.mode === 'dark' ? '#CBD5E1' : '#475569',
        border: `2px solid ${theme.card}`,
      }}
    />
  );
}

function SmallTile({ tile, theme }: { tile: CountdownTile; theme: ThemePalette }) {
  return (
    <span data-part="countdown-tile" style={{ flex: '1 1 0', minWidth: 0, maxWidth: 60, display: 'flex', flexDirection: 'column', alignItems: 'center', padding: '6px 2px', borderRadius: 10, background: theme.tint }}>
      <span style={{ fontFamily: BOLD, fontSize: 17, lineHeight: 1.1, color: theme.primary, fontVariantNumeric: 'tabular-nums' }}>{tile.value}</span>
      <span style={{ fontFamily: MEDIUM, fontSize: 10, color: theme.textSecondary }}>{tile.unit}</span>
    </span>
  );
}

function CalendarLook({ view, theme }: { view: Look<'calendar'>; theme: ThemePalette }) {
  const page = theme.mode === 'dark' ? '#1E293B' : '#FFFFFF';
  return (
    <span style={{ display: 'flex', alignItems: 'center', gap: 18 }}>
      <span
        data-part="countdown-page"
        style={{
          position: 'relative',
          flexShrink: 0,
          width: 96,
          marginTop: 6,
          transform: 'rotate(-3deg)',
          borderRadius: 12,
          background: page,
          border: `1px solid ${theme.border}`,
          boxShadow: '0 6px 14px rgba(15, 23, 42, 0.16)',
        }}
      >
        <BinderRing side="left" theme={theme} />
        <BinderRing side="right" theme={theme} />
        <span style={{ display: 'block', padding: '9px 4px 5px', borderRadius: '11px 11px 0 0', background: theme.primaryFill, color: '#FFFFFF', textAlign: 'center', fontFamily: BOLD, fontSize: 10, letterSpacing: 1 }}>
          {view.pageHead}
        </span>
        <span style={{ display: 'block', padding: '6px 4px 10px', textAlign: 'center' }}>
          {view.on ? (
            <TargetSymbol color={FLAG_RED} />
          ) : (
            <>
              <span style={{ display: 'block', fontFamily: BOLD, fontSize: 34, lineHeight: 1.05, color: theme.text }}>{view.left.days}</span>
              <span style={{ display: 'block', fontFamily: MEDIUM, fontSize: 11, color: theme.textSecondary }}>{view.pageFoot}</span>
            </>
          )}
        </span>
      </span>
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ display: 'block', fontFamily: BOLD, fontSize: 20, letterSpacing: 0.6, lineHeight: 1.2 }}>{view.title}</span>
        <span style={{ display: 'block', marginTop: 4, fontSize: 13, color: theme.textSecondary }}>{view.examTime}</span>
        {view.tiles.length > 0 && (
          <span style={{ display: 'flex', gap: 6, marginTop: 10 }}>
            {view.tiles.map((tile) => (
              <SmallTile key={tile.unit} tile={tile} theme={theme} />
            ))}
          </span>
        )}
      </span>
    </span>
  );
}
