import { type CSSProperties, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Mascot, type MascotHandle } from '../shell/mascot/Mascot';
import { spring } from '../shell/mascot/mascotMotion';
import { useIsFocused } from '../shell/navigation/StackNavigator';
import { pageVisibility, type VisibilitySource } from '../shell/pageVisibility';
import { type ReducedMotionSource, systemReducedMotion } from '../shell/reducedMotion';
import { claimedKey, ownedKey, signedInAccount } from '../shell/storage/owned';
import { type ItemStore, storage } from '../shell/storage/storage';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { Icon } from '../shell/widgets/Icon';
import { clamp01, EASE_IN, EASE_OUT, interpolate, play, trackFrames } from './motionFrames';
import { useTimers } from './useTimers';
import { chooseVisit, dayKey, type ValeVisitContext, type Visit, type VisitAction, VISIT_DAY_KEY } from './valeVisitRules';

export const VISIT_DELAY_MS = 1500;
export const VISIT_MARK_MS = 3000;
export const VISIT_SHOWN_MS = 16_000;
const ENCOURAGE_AT_MS = 2600;
const DROP_PX = 240;

const ENTRANCE = spring(0, 1, { friction: 5, tension: 60 });
const ENTRANCE_FRAMES = trackFrames(ENTRANCE, (p) => ({
  transform: `translateY(${String(DROP_PX * (1 - p))}px) scale(${String(0.5 + 0.5 * p)}) rotate(${String(interpolate(p, [0, 0.6, 1], [-14, 6, 0]))}deg)`,
  opacity: clamp01(p / 0.2),
}));
const CLOSE_FULL_MS = 220 + 520;
const CLOSE_REDUCED_MS = 200;

// Visits on screen now, page-wide: the cameos keep away while there is one.
const onScreen = new Set<symbol>();

/** True while a daily visit is on screen. */
export function isValeVisiting(): boolean {
  return onScreen.size > 0;
}

export interface ValeVisitProps {
  context: ValeVisitContext;
  /** Called with the visit's action once the pop-up has closed. */
  onAction: (action: VisitAction) => void;
  store?: ItemStore;
  visibility?: VisibilitySource;
  reducedMotion?: ReducedMotionSource;
  now?: () => number;
}

type Phase = 'idle' | 'waiting' | 'shown' | 'closing';
interface ShownVisit extends Visit {
  id: number;
  day: string;
}

/** Once a day, Vale pops up at the bottom of the home screen with one suggestion. */
export function ValeVisit({ context, onAction, store = storage, visibility = pageVisibility, reducedMotion = systemReducedMotion, now = Date.now }: ValeVisitProps) {
  const { theme } = useTheme();
  const focused = useIsFocused();
  const [reduced] = useState(() => reducedMotion.isReduced());
  const [visit, setVisit] = useState<ShownVisit | null>(null);
  const timers = useTimers();

  const latest = useRef({ context, onAction, store, now });
  useEffect(() => {
    latest.current = { context, onAction, store, now };
  });

  const phase = useRef<Phase>('idle');
  // Each trigger, and each loss of focus, outdates the storage read of the one before.
  const ticket = useRef(0);
  const trigger = useRef<ReturnType<typeof setTimeout> | null>(null);
  const marked = useRef(false);
  const shownDay = useRef('');
  // Each student has their own visit a day: the day is marked for the one it was shown to.
  const shownTo = useRef('');
  const visits = useRef(0);
  const mascot = useRef<MascotHandle>(null);
  const figure = useRef<HTMLDivElement>(null);
  const bubble = useRef<HTMLDivElement>(null);

  const markDay = () => {
    if (marked.current) return;
    marked.current = true;
    try {
      latest.current.store.setItem(shownTo.current, shownDay.current).catch(() => undefined);
    } catch {
      // Not marking only means the visit may come once more today.
    }
  };

  const remove = () => {
    timers.clearAll();
    phase.current = 'idle';
    setVisit(null);
  };

  const close = (action: VisitAction | null) => {
    if (phase.current !== 'shown') return;
    phase.current = 'closing';
    markDay();
    play(bubble.current, [{ opacity: 1 }, { opacity: 0 }], { duration: 160, fill: 'forwards' });
    if (reduced) {
      play(figure.current, [{ opacity: 1 }, { opacity: 0 }], { duration: CLOSE_REDUCED_MS, fill: 'forwards' });
    } else {
      mascot.current?.encourage();
      play(figure.current, [{ transform: 'none', opacity: 1 }, { transform: `translateY(${String(DROP_PX)}px)`, opacity: 0 }], {
        duration: 520,
        delay: 220,
        easing: EASE_IN,
        fill: 'forwards',
      });
    }
    timers.later(
      () => {
        remove();
        if (action) latest.current.onAction(action);
      },
      reduced ? CLOSE_REDUCED_MS : CLOSE_FULL_MS,
    );
  };

  const show = (chosen: Visit, day: string, key: string) => {
    phase.current = 'shown';
    marked.current = false;
    shownDay.current = day;
    shownTo.current = key;
    visits.current += 1;
    setVisit({ ...chosen, day, id: visits.current });
    timers.later(markDay, VISIT_MARK_MS);
    timers.later(() => {
      close(null);
    }, VISIT_SHOWN_MS);
    if (!reduced) {
      timers.later(() => mascot.current?.cheer(), ENTRANCE.duration);
      timers.later(() => mascot.current?.encourage(), ENCOURAGE_AT_MS);
    }
  };

  const fire = async (mine: number) => {
    trigger.current = null;
    if (!visibility.isActive()) {
      phase.current = 'idle';
      return;
    }
    const { store: kept } = latest.current;
    const owner = await signedInAccount();
    let key = ownedKey(VISIT_DAY_KEY, owner);
    let last: string | null = null;
    try {
      key = await claimedKey(VISIT_DAY_KEY, owner, kept);
      last = await kept.getItem(key);
    } catch {
      // Unknown counts as not visited.
    }
    if (mine !== ticket.current || phase.current !== 'waiting') return;
    const today = dayKey(new Date(latest.current.now()));
    if (last === today) {
      phase.current = 'idle';
      return;
    }
    show(chooseVisit(latest.current.context), today, key);
  };

  const cancelTrigger = () => {
    ticket.current += 1;
    if (trigger.current !== null) clearTimeout(trigger.current);
    trigger.current = null;
  };

  useEffect(() => {
    if (!focused) return undefined;
    const start = () => {
      if (phase.current === 'shown' || phase.current === 'closing') return;
      cancelTrigger();
      phase.current = 'waiting';
      const mine = ticket.current;
      trigger.current = setTimeout(() => {
        void fire(mine);
      }, VISIT_DELAY_MS);
    };
    start();
    const unsubscribe = visibility.subscribe((active) => {
      if (active) start();
    });
    return () => {
      unsubscribe();
      cancelTrigger();
      // Gone at once; unmarked when within the first seconds, so it comes back on the next focus.
      if (phase.current === 'shown' || phase.current === 'closing') remove();
      phase.current = 'idle';
    };
    // The handlers read everything else through refs; focus and the source restart the cycle.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [focused, visibility]);

  const visitId = visit?.id;
  useEffect(() => {
    if (visitId === undefined) return undefined;
    const mark = Symbol('visit');
    onScreen.add(mark);
    return () => {
      onScreen.delete(mark);
    };
  }, [visitId]);

  useLayoutEffect(() => {
    if (visitId === undefined) return;
    if (reduced) {
      play(figure.current, [{ opacity: 0 }, { opacity: 1 }], { duration: 250 });
      return;
    }
    play(figure.current, ENTRANCE_FRAMES, { duration: ENTRANCE.duration, fill: 'backwards' });
    play(bubble.current, [{ opacity: 0, transform: 'translateY(10px) scale(0.94)' }, { opacity: 1, transform: 'none' }], {
      duration: 260,
      delay: ENTRANCE.duration + 450,
      easing: EASE_OUT,
      fill: 'backwards',
    });
  }, [visitId, reduced]);

  if (!visit) return null;

  const layer: CSSProperties = {
    position: 'absolute',
    left: 12,
    right: 12,
    bottom: 0,
    zIndex: 20,
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'flex-end',
    gap: 6,
    pointerEvents: 'none',
  };
  const card: CSSProperties = {
    pointerEvents: 'auto',
    position: 'relative',
    boxSizing: 'border-box',
    maxWidth: 320,
    padding: '14px 16px 14px',
    background: theme.card,
    color: theme.text,
    border: `1px solid ${theme.border}`,
    borderRadius: 18,
    borderBottomRightRadius: 0,
    boxShadow: '0 10px 28px rgba(15,23,42,0.16)',
  };
  const button: CSSProperties = { font: 'inherit', fontSize: 14, borderRadius: 12, cursor: 'pointer', padding: '9px 14px' };

  return (
    <div style={layer} data-part="vale-visit">
      <div ref={bubble} style={card}>
        <button
          type="button"
          aria-label="Close Vale's message"
          onClick={() => {
            close(null);
          }}
          style={{ position: 'absolute', top: 6, right: 6, display: 'flex', padding: 4, border: 'none', background: 'transparent', cursor: 'pointer' }}
        >
          <Icon name="close" size={18} color={theme.textSecondary} />
        </button>
        <p aria-live="polite" style={{ margin: '0 22px 12px 0', fontFamily: FONT.medium, fontSize: 15, lineHeight: 1.45 }}>
          {visit.text}
        </p>
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
          <button
            type="button"
            onClick={() => {
              close(visit.action);
            }}
            style={{ ...button, fontFamily: FONT.semiBold, border: 'none', background: theme.primaryFill, color: '#FFFFFF' }}
          >
            {visit.label}
          </button>
          <button
            type="button"
            onClick={() => {
              close(null);
            }}
            style={{ ...button, fontFamily: FONT.medium, border: 'none', background: 'transparent', color: theme.textSecondary }}
          >
            Not now
          </button>
        </div>
      </div>
      <div ref={figure} style={{ pointerEvents: 'auto', transformOrigin: '50% 100%' }}>
        <Mascot ref={mascot} size={96} mood="happy" animate={!reduced} />
      </div>
    </div>
  );
}
