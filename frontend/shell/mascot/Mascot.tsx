import { type CSSProperties, type Ref, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useRef } from 'react';
import {
  blinkDelay,
  type Box,
  BOX_HEIGHT,
  BULB,
  canBlink,
  coverPose,
  DESIGN_SIZE,
  eyeShape,
  HEAD,
  LEFT_EAR,
  LEFT_HAND,
  type MascotMood,
  type MascotOutfit,
  mascotLabel,
  OUTFITS,
  RIGHT_EAR,
  RIGHT_HAND,
  SHINE,
  STEM,
  VISOR,
} from './mascotLook';
import { celebrateMove, cheerMove, encourageMove, type Move, spring, type Track } from './mascotMotion';
import { useTheme } from '../theme/ThemeContext';

export type { MascotMood, MascotOutfit } from './mascotLook';

export interface MascotHandle {
  celebrate: () => void;
  encourage: () => void;
  cheer: () => void;
}

export interface MascotProps {
  /** Width in pixels; the figure is 1.1 times as high. */
  size?: number;
  /** One of the moods; any other draws happy eyes but keeps its name in the label. */
  mood?: MascotMood | (string & {});
  /** The idle bob, the antenna pulse and blinking. */
  animate?: boolean;
  /** Hands up over the eyes. */
  covering?: boolean;
  outfit?: MascotOutfit | null;
  style?: CSSProperties;
  /** Times the blinks; a uniform random number in [0, 1). */
  random?: () => number;
  ref?: Ref<MascotHandle>;
}

type MoveName = keyof MascotHandle;

const VISOR_COLOR = '#0B1220';
const radius = (value: number | readonly number[], unit: number) =>
  typeof value === 'number' ? value * unit : value.map((corner) => `${String(corner * unit)}px`).join(' ');
const place = (box: Box, unit: number): CSSProperties => ({
  position: 'absolute',
  left: box.left * unit,
  top: box.top * unit,
  width: box.width * unit,
  height: box.height * unit,
});
const canAnimate = (element: Element | null): element is Element => typeof element?.animate === 'function';

/** Vale, the study companion, drawn from rounded boxes. */
export function Mascot({ size = 120, mood = 'happy', animate = true, covering = false, outfit = null, style, random = Math.random, ref }: MascotProps) {
  const { theme } = useTheme();
  const unit = size / DESIGN_SIZE;
  const eyes = eyeShape(mood);
  const blinks = canBlink(mood, animate, covering);

  const moveLayer = useRef<HTMLDivElement>(null);
  const bobLayer = useRef<HTMLDivElement>(null);
  const bulb = useRef<HTMLDivElement>(null);
  const blinkLayer = useRef<HTMLDivElement>(null);
  const coverLayer = useRef<HTMLDivElement>(null);
  const leftHand = useRef<HTMLDivElement>(null);
  const rightHand = useRef<HTMLDivElement>(null);

  // One frame loop drives the one-shot moves and the cover spring while any of them runs.
  const motion = useRef({
    moves: new Map<MoveName, { move: Move; start: number }>(),
    cover: { value: covering ? 1 : 0, track: null as Track | null, start: 0 },
    frame: null as number | null,
    unit,
  });

  const draw = useCallback(() => {
    const state = motion.current;
    const now = performance.now();
    let y = 0;
    let scaleX = 1;
    let scaleY = 1;
    let tilt = 0;
    for (const [name, { move, start }] of state.moves) {
      const elapsed = now - start;
      y += move.y.at(elapsed);
      scaleX *= move.scaleX.at(elapsed);
      scaleY *= move.scaleY.at(elapsed);
      tilt += move.tilt.at(elapsed);
      if (elapsed >= move.duration) state.moves.delete(name);
    }
    const cover = state.cover;
    if (cover.track) {
      cover.value = cover.track.at(now - cover.start);
      if (now - cover.start >= cover.track.duration) cover.track = null;
    }
    const u = state.unit;
    if (moveLayer.current) moveLayer.current.style.transform = `translateY(${String(y * u)}px) scale(${String(scaleX)}, ${String(scaleY)}) rotate(${String(tilt)}deg)`;
    const pose = coverPose(cover.value);
    if (leftHand.current) leftHand.current.style.transform = `translate(${String(pose.inward * u)}px, ${String(pose.offsetY * u)}px) rotate(${String(-pose.turn)}deg)`;
    if (rightHand.current) rightHand.current.style.transform = `translate(${String(-pose.inward * u)}px, ${String(pose.offsetY * u)}px) rotate(${String(pose.turn)}deg)`;
    if (coverLayer.current) coverLayer.current.style.transform = `scaleY(${String(Math.max(0, pose.eyeScale))})`;
    return state.moves.size > 0 || cover.track !== null;
  }, []);

  const run = useCallback(() => {
    const state = motion.current;
    if (state.frame !== null) return;
    const step = () => {
      state.frame = null;
      if (draw()) state.frame = requestAnimationFrame(step);
    };
    state.frame = requestAnimationFrame(step);
  }, [draw]);

  useImperativeHandle(ref, () => {
    const start = (name: MoveName, move: Move) => {
      motion.current.moves.set(name, { move, start: performance.now() });
      run();
    };
    return {
      celebrate: () => {
        start('celebrate', celebrateMove());
      },
      encourage: () => {
        start('encourage', encourageMove());
      },
      cheer: () => {
        start('cheer', cheerMove());
      },
    };
  }, [run]);

  // Place the moving parts for the current size before the first paint.
  useLayoutEffect(() => {
    motion.current.unit = unit;
    draw();
  });

  useEffect(() => {
    const cover = motion.current.cover;
    const target = covering ? 1 : 0;
    if (cover.value === target && cover.track === null) return;
    cover.track = spring(cover.value, target, { friction: 7, tension: 70 });
    cover.start = performance.now();
    run();
  }, [covering, run]);

  useEffect(
    () => () => {
      const { frame } = motion.current;
      if (frame !== null) cancelAnimationFrame(frame);
      motion.current.frame = null;
    },
    [],
  );

  // The idle bob and the antenna pulse loop in the compositor.
  useEffect(() => {
    if (!animate) return;
    const running: Animation[] = [];
    if (canAnimate(bobLayer.current)) {
      running.push(
        bobLayer.current.animate([{ transform: 'translateY(0)' }, { transform: `translateY(${String(-6 * unit)}px)` }], {
          duration: 2000,
          iterations: Infinity,
          direction: 'alternate',
          easing: 'cubic-bezier(0.37, 0, 0.63, 1)',
        }),
      );
    }
    if (canAnimate(bulb.current)) {
      running.push(
        bulb.current.animate(
          [
            { opacity: 0.65, transform: 'scale(0.88)' },
            { opacity: 1, transform: 'scale(1.08)' },
          ],
          { duration: 1100, iterations: Infinity, direction: 'alternate', easing: 'ease-in-out' },
        ),
      );
    }
    return () => {
      for (const animation of running) animation.cancel();
    };
  }, [animate, unit]);

  const latestRandom = useRef(random);
  useEffect(() => {
    latestRandom.current = random;
  });

  useEffect(() => {
    if (!blinks) return;
    let timer: ReturnType<typeof setTimeout>;
    let blink: Animation | null = null;
    const wait = () => {
      timer = setTimeout(() => {
        const layer = blinkLayer.current;
        if (canAnimate(layer)) {
          blink = layer.animate([{ transform: 'scaleY(1)' }, { transform: 'scaleY(0.06)', offset: 80 / 190 }, { transform: 'scaleY(1)' }], { duration: 190 });
        }
        // Shut in 80 ms, open in 110 ms; the next wait starts once the eyes are open.
        timer = setTimeout(wait, 190);
      }, blinkDelay(latestRandom.current));
    };
    wait();
    return () => {
      clearTimeout(timer);
      blink?.cancel();
    };
  }, [blinks]);

  const primary = theme.primary;
  const dark = theme.primaryDark;
  const eye = (turn: number): CSSProperties => ({
    width: eyes.width * unit,
    height: eyes.height * unit,
    borderRadius: radius(eyes.radius, unit),
    background: '#FFFFFF',
    transform: turn === 0 ? undefined : `rotate(${String(turn)}deg)`,
  });
  const hand = (box: Box, side: 'left' | 'right'): CSSProperties => ({ ...place(box, unit), borderRadius: 13 * unit, background: dark, zIndex: 2, transformOrigin: side === 'left' ? '70% 50%' : '30% 50%' });

  return (
    <div role="img" aria-label={mascotLabel(mood, covering)} style={{ position: 'relative', width: size, height: BOX_HEIGHT * unit, flexShrink: 0, ...style }}>
      <div ref={moveLayer} style={{ position: 'absolute', inset: 0, transformOrigin: '50% 100%' }}>
        <div ref={bobLayer} style={{ position: 'absolute', inset: 0 }}>
          <div ref={bulb} style={{ ...place(BULB, unit), borderRadius: 5.5 * unit, background: theme.primaryLight || '#93C5FD' }} />
          <div style={{ ...place(STEM, unit), background: dark || '#1D4ED8' }} />
          <div style={{ ...place(LEFT_EAR, unit), borderRadius: `${String(4 * unit)}px 0 0 ${String(4 * unit)}px`, background: dark }} />
          <div style={{ ...place(RIGHT_EAR, unit), borderRadius: `0 ${String(4 * unit)}px ${String(4 * unit)}px 0`, background: dark }} />
          <div style={{ ...place(HEAD, unit), borderRadius: 32 * unit, background: primary, overflow: 'hidden' }}>
            <div style={{ ...place(SHINE, unit), borderRadius: '50%', background: 'rgba(255, 255, 255, 0.14)' }} />
            <div style={{ ...place(VISOR, unit), borderRadius: 25 * unit, background: VISOR_COLOR, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
              <div ref={blinkLayer} style={{ display: 'flex', alignItems: 'center' }}>
                <div ref={coverLayer} data-part="eyes" style={{ display: 'flex', alignItems: 'center', gap: eyes.gap * unit }}>
                  <div style={eye(eyes.tilt)} />
                  <div style={eye(-eyes.tilt)} />
                </div>
              </div>
            </div>
          </div>
          {outfit !== null &&
            OUTFITS[outfit].map((piece, index) => (
              <div
                key={`${outfit}-${String(index)}`}
                style={{
                  ...place(piece, unit),
                  borderRadius: radius(piece.radius, unit),
                  background: piece.color,
                  transform: piece.rotate ? `rotate(${String(piece.rotate)}deg)` : undefined,
                  overflow: 'hidden',
                }}
              >
                {piece.band && (
                  <div style={{ position: 'absolute', left: 0, right: 0, bottom: piece.band.above * unit, height: piece.band.height * unit, background: '#FFFFFF' }} />
                )}
              </div>
            ))}
          <div ref={leftHand} data-part="left-hand" style={hand(LEFT_HAND, 'left')} />
          <div ref={rightHand} data-part="right-hand" style={hand(RIGHT_HAND, 'right')} />
        </div>
      </div>
    </div>
  );
}
