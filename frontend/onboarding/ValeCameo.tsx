import { type CSSProperties, type RefObject, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Mascot, type MascotHandle, type MascotOutfit } from '../shell/mascot/Mascot';
import { spring } from '../shell/mascot/mascotMotion';
import { voiceOf } from '../shell/mascot/voices';
import { useIsFocused } from '../shell/navigation/StackNavigator';
import { pageVisibility, type VisibilitySource } from '../shell/pageVisibility';
import { type ReducedMotionSource, systemReducedMotion, useReducedMotion } from '../shell/reducedMotion';
import { useAuth } from '../shell/session/AuthContext';
import { isBusy } from '../shell/session/presence';
import { claimedKey, ownedKey, signedInAccount } from '../shell/storage/owned';
import { type ItemStore, storage } from '../shell/storage/storage';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { useKeyboardInset } from '../shell/useKeyboardInset';
import { BOTTOM_WINDOW, type Cameo, PEEK_WINDOW, pick, pickCameo, TAP_LINES } from './cameoActs';
import { CAMEO_LOG_KEY, type CameoLog, clampDelay, firstCheckDelay, logForToday, nextCameoStep } from './cameoSchedule';
import { cameoSetting } from './cameoSetting';
import { EASE_IN, EASE_IN_OUT, EASE_OUT, EASE_OUT_BACK, EASE_SINE, play, trackFrames } from './motionFrames';
import { useTimers } from './useTimers';
import { dayKey } from './valeVisitRules';
import { isValeVisiting } from './ValeVisit';
import { haptic } from '../shell/haptics';

export const CAMEO_MS = 4800;
export const PEEK_MS = 4200;
export const TAP_END_MS = 1400;
/** The chip's fade and the mascot's sink when a cameo ends. */
export const CAMEO_EXIT_MS = 120 + 420;

const RISE_PX = 154;
const RISE = spring(0, 1, { friction: 5, tension: 55 });
const RISE_FRAMES = trackFrames(RISE, (p) => ({ transform: `translateY(${String(RISE_PX * (1 - p))}px)` }));
const PEEK_FROM_PX = 124;
const PEEK_REST_PX = 26;
const PEEK_IN_MS = 520;
const SPIN_MS = 1300;
const NOTE_RISE_MS = 1400;
const MASCOT_SIZE = 84;

const NOTES = [
  { glyph: '♪', color: null, rise: 46, tilt: -14, left: 38 },
  { glyph: '♫', color: '#F59E0B', rise: 54, tilt: 0, left: 92 },
  { glyph: '♪', color: '#10B981', rise: 62, tilt: 14, left: 146 },
] as const;

export interface ValeCameoProps {
  // Everything below is the page's own unless a test gives its own.
  store?: ItemStore;
  setting?: Pick<typeof cameoSetting, 'loadCameoSetting' | 'isCameoEnabled' | 'onCameoSetting'>;
  visibility?: VisibilitySource;
  reducedMotion?: ReducedMotionSource;
  busy?: () => boolean;
  visiting?: () => boolean;
  now?: () => number;
  random?: () => number;
}

interface ShownCameo extends Cameo {
  id: number;
}

/** Now and then Vale pops in over the main tabs for a few seconds. Lay it over the tab content. */
export function ValeCameo({
  store = storage,
  setting = cameoSetting,
  visibility = pageVisibility,
  reducedMotion = systemReducedMotion,
  busy = isBusy,
  visiting = isValeVisiting,
  now = Date.now,
  random = Math.random,
}: ValeCameoProps) {
  const { user } = useAuth();
  const focused = useIsFocused();
  const reduced = useReducedMotion(reducedMotion);
  const { inset: keyboard } = useKeyboardInset();
  const [enabled, setEnabled] = useState(() => setting.isCameoEnabled());
  const overlay = useRef<HTMLDivElement>(null);
  const size = useSize(overlay);
  const [cameo, setCameo] = useState<ShownCameo | null>(null);

  const character = user?.valeCharacter;
  const outfit: MascotOutfit | null = character ? voiceOf(character).outfit : null;

  useEffect(() => {
    let live = true;
    const unsubscribe = setting.onCameoSetting(setEnabled);
    void setting.loadCameoSetting().then((on) => {
      if (live) setEnabled(on);
    });
    return () => {
      live = false;
      unsubscribe();
    };
  }, [setting]);

  // What a check reads at its moment, not when scheduling started.
  const latest = useRef({ store, visibility, busy, visiting, now, random, keyboard, size, cameo });
  useEffect(() => {
    latest.current = { store, visibility, busy, visiting, now, random, keyboard, size, cameo };
  });
  const cameos = useRef(0);

  const running = enabled && !reduced && focused;
  const { width, height } = size;
  useEffect(() => {
    if (!running) return undefined;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const canShow = () => {
      const state = latest.current;
      return state.cameo === null && state.visibility.isActive() && !state.busy() && !state.visiting() && state.keyboard === 0 && state.size.width > 0;
    };
    // Each student's cameos are counted apart: the log read is the one written back.
    const save = (key: string, log: CameoLog) => {
      try {
        latest.current.store.setItem(key, JSON.stringify(log)).catch(() => undefined);
      } catch {
        // The log is a courtesy; at worst one more cameo today.
      }
    };
    const wait = (ms: number) => {
      timer = setTimeout(() => {
        void check();
      }, clampDelay(ms));
    };
    const check = async () => {
      timer = null;
      const { store: kept } = latest.current;
      const owner = await signedInAccount();
      let key = ownedKey(CAMEO_LOG_KEY, owner);
      let stored: string | null = null;
      try {
        key = await claimedKey(CAMEO_LOG_KEY, owner, kept);
        stored = await kept.getItem(key);
      } catch {
        // An unreadable log counts as none.
      }
      if (stopped) return;
      const at = latest.current.now();
      const log = logForToday(stored, dayKey(new Date(at)));
      const step = nextCameoStep({ log, now: at, canShow: canShow(), random: latest.current.random });
      if (step.kind === 'stop') return;
      if (step.kind === 'wait') {
        if (step.log) save(key, step.log);
        wait(step.ms);
        return;
      }
      const { size: current, random: draw } = latest.current;
      cameos.current += 1;
      const next = { ...pickCameo(current.width, current.height, draw), id: cameos.current };
      // Marked at once, so a check before the next render sees a cameo on screen.
      latest.current.cameo = next;
      setCameo(next);
      save(key, step.log);
      wait(step.nextCheckMs);
    };
    wait(firstCheckDelay(latest.current.random));
    return () => {
      stopped = true;
      if (timer !== null) clearTimeout(timer);
    };
  }, [running, width, height]);

  // Leaving the tab screen takes the cameo away at once.
  useEffect(() => {
    if (!focused) return undefined;
    return () => {
      setCameo(null);
    };
  }, [focused]);

  return (
    <div ref={overlay} aria-hidden={cameo ? undefined : true} style={{ position: 'absolute', inset: 0, overflow: 'hidden', pointerEvents: 'none', zIndex: 30 }}>
      {cameo && focused && (
        <CameoPlay
          key={cameo.id}
          cameo={cameo}
          outfit={outfit}
          random={random}
          onDone={() => {
            setCameo(null);
          }}
        />
      )}
    </div>
  );
}

function useSize(ref: RefObject<HTMLElement | null>): { width: number; height: number } {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    const measure = () => {
      const width = element.clientWidth;
      const height = element.clientHeight;
      setSize((before) => (before.width === width && before.height === height ? before : { width, height }));
    };
    measure();
    window.addEventListener('resize', measure);
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      window.removeEventListener('resize', measure);
      observer?.disconnect();
    };
  }, [ref]);
  return size;
}

interface CameoPlayProps {
  cameo: Cameo;
  outfit: MascotOutfit | null;
  random: () => number;
  onDone: () => void;
}

function riseFrames(rise: number, tilt: number): Keyframe[] {
  const at = (part: number, opacity: number, offset: number): Keyframe => ({ opacity, offset, transform: `translateY(${String(-rise * part)}px) rotate(${String(tilt)}deg)` });
  return [at(0, 0, 0), at(0.2, 1, 0.2), at(0.8, 1, 0.8), at(1, 0, 1)];
}

/** One cameo from its entrance to its exit. */
function CameoPlay({ cameo, outfit, random, onDone }: CameoPlayProps) {
  const { theme } = useTheme();
  const timers = useTimers();
  const [line, setLine] = useState(cameo.line);
  const mover = useRef<HTMLDivElement>(null);
  const actLayer = useRef<HTMLDivElement>(null);
  const turnLayer = useRef<HTMLDivElement>(null);
  const chip = useRef<HTMLDivElement>(null);
  const notes = useRef<(HTMLSpanElement | null)[]>([]);
  const figure = useRef<MascotHandle>(null);
  const chipIn = useRef<Animation | null>(null);
  const ending = useRef(false);
  const tapped = useRef(false);
  const endTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const done = useRef(onDone);
  useEffect(() => {
    done.current = onDone;
  });

  const peek = cameo.act === 'peek';
  const hidden = peek ? `translateX(${String(PEEK_FROM_PX)}px)` : `translateY(${String(RISE_PX)}px)`;

  const end = () => {
    if (ending.current) return;
    ending.current = true;
    timers.clearAll();
    play(chip.current, [{ opacity: 1 }, { opacity: 0 }], { duration: 150, fill: 'forwards' });
    play(mover.current, [{ transform: peek ? `translateX(${String(PEEK_REST_PX)}px)` : 'none' }, { transform: hidden }], { duration: 420, delay: 120, easing: EASE_IN, fill: 'forwards' });
    timers.later(() => {
      done.current();
    }, CAMEO_EXIT_MS);
  };
  const latestEnd = useRef(end);
  useEffect(() => {
    latestEnd.current = end;
  });

  useLayoutEffect(() => {
    const entrance = peek ? PEEK_IN_MS : RISE.duration;
    if (peek) {
      play(mover.current, [{ transform: hidden }, { transform: `translateX(${String(PEEK_REST_PX)}px)` }], { duration: PEEK_IN_MS, easing: EASE_OUT_BACK, fill: 'backwards' });
    } else {
      play(mover.current, RISE_FRAMES, { duration: RISE.duration, fill: 'backwards' });
      notes.current.forEach((note, index) => {
        const { rise, tilt } = NOTES[index] ?? NOTES[0];
        play(note, riseFrames(rise, tilt), { duration: NOTE_RISE_MS, delay: entrance, iterations: 2 });
      });
    }
    chipIn.current = play(chip.current, [{ opacity: 0, transform: 'scale(0.85)' }, { opacity: 1, transform: 'scale(1)' }], {
      duration: 240,
      delay: entrance + (cameo.act === 'spin' ? 1100 : 400),
      fill: 'backwards',
    });

    timers.later(() => {
      if (cameo.act === 'peek') {
        figure.current?.encourage();
      } else if (cameo.act === 'dance') {
        figure.current?.cheer();
        play(
          actLayer.current,
          [
            { transform: 'translateX(0) rotate(0deg)', easing: EASE_SINE },
            { transform: 'translateX(12px) rotate(14deg)', offset: 230 / 920, easing: EASE_SINE },
            { transform: 'translateX(-12px) rotate(-14deg)', offset: 690 / 920, easing: EASE_SINE },
            { transform: 'translateX(0) rotate(0deg)' },
          ],
          { duration: 920 },
        );
        timers.later(() => figure.current?.cheer(), NOTE_RISE_MS);
      } else {
        play(actLayer.current, [{ transform: 'rotate(0deg)' }, { transform: 'rotate(720deg)' }], { duration: SPIN_MS, easing: EASE_IN_OUT });
        timers.later(() => figure.current?.cheer(), SPIN_MS);
      }
    }, entrance);
    endTimer.current = timers.later(() => {
      latestEnd.current();
    }, peek ? PEEK_MS : CAMEO_MS);
    // Once per cameo: the component is keyed by it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const tap = () => {
    if (ending.current) return;
    haptic('light');
    setLine(pick(TAP_LINES, random));
    figure.current?.celebrate();
    chipIn.current?.cancel();
    play(turnLayer.current, [{ transform: 'rotate(0deg)' }, { transform: 'rotate(360deg)' }], { duration: 700, easing: EASE_OUT });
    if (tapped.current) return;
    tapped.current = true;
    timers.clear(endTimer.current);
    endTimer.current = timers.later(end, TAP_END_MS);
  };

  const frame: CSSProperties = peek
    ? { position: 'absolute', right: 0, top: cameo.y, width: PEEK_WINDOW.width, height: PEEK_WINDOW.height, pointerEvents: 'none' }
    : { position: 'absolute', left: cameo.x, bottom: 0, width: BOTTOM_WINDOW.width, height: BOTTOM_WINDOW.height, pointerEvents: 'none' };
  const chipStyle: CSSProperties = {
    position: 'absolute',
    top: 6,
    ...(peek ? { right: 40, maxWidth: 220 } : { left: '50%', marginLeft: -90, width: 180, display: 'flex', justifyContent: 'center' }),
    pointerEvents: 'none',
  };
  const chipText: CSSProperties = {
    display: 'block',
    maxWidth: peek ? 220 : 180,
    boxSizing: 'border-box',
    padding: '5px 11px',
    borderRadius: 999,
    background: theme.card,
    color: theme.text,
    border: `1px solid ${theme.border}`,
    boxShadow: '0 4px 14px rgba(15,23,42,0.14)',
    fontFamily: FONT.semiBold,
    fontSize: 13,
    whiteSpace: 'nowrap',
    overflow: 'hidden',
    textOverflow: 'ellipsis',
  };
  const stage: CSSProperties = peek
    ? { position: 'absolute', right: 0, bottom: 8, transform: `translateX(${String(PEEK_REST_PX)}px)` }
    : { position: 'absolute', left: (BOTTOM_WINDOW.width - MASCOT_SIZE) / 2, bottom: 0 };

  return (
    <div style={frame} data-part="vale-cameo" data-act={cameo.act}>
      <div ref={chip} style={chipStyle}>
        <span style={chipText}>{line}</span>
      </div>
      {!peek &&
        NOTES.map((note, index) => (
          <span
            key={note.left}
            ref={(element) => {
              notes.current[index] = element;
            }}
            aria-hidden="true"
            style={{ position: 'absolute', left: note.left, bottom: 110, opacity: 0, fontSize: 20, fontFamily: FONT.bold, color: note.color ?? theme.primary }}
          >
            {note.glyph}
          </span>
        ))}
      <div ref={mover} style={stage}>
        <div ref={actLayer} style={{ transformOrigin: cameo.act === 'spin' ? '50% 50%' : '50% 100%', ...(peek ? { transform: 'rotate(-16deg)' } : null) }}>
          <div ref={turnLayer}>
            <button
              type="button"
              aria-label="Vale is dancing. Tap for a high five"
              onClick={tap}
              style={{ display: 'block', padding: 0, border: 'none', background: 'transparent', cursor: 'pointer', pointerEvents: 'auto' }}
            >
              <Mascot ref={figure} size={MASCOT_SIZE} mood="happy" outfit={outfit} animate />
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
