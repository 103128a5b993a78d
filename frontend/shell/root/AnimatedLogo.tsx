import { useEffect, useRef } from 'react';
import { BOOK, DISC, GRADIENT_STOPS, LETTER_COLOR, MONOGRAM, RIM_COLOR, SPARKLES, UTME } from './logoArt';
import { ENTERED_AT_MS, LOGO_UNITS, type LogoFrame, logoFrame, TIMELINE_MS } from './logoTimeline';
import { type ReducedMotionSource, systemReducedMotion, useReducedMotion } from '../reducedMotion';
import { type FrameClock, pageFrameClock, useElapsed } from '../useElapsed';

export interface AnimatedLogoProps {
  size?: number;
  /** Called once, when the logo has entered. */
  onEntered?: () => void;
  reducedMotion?: ReducedMotionSource;
  clock?: FrameClock;
  setTimer?: (run: () => void, ms: number) => () => void;
}

const pageTimer = (run: () => void, ms: number) => {
  const handle = setTimeout(run, ms);
  return () => {
    clearTimeout(handle);
  };
};

const FINISHED = logoFrame(TIMELINE_MS);
const BAND_WIDTH = 0.22;
const BAND_HEIGHT = 1.6;

/** The logo, drawn in with its entrance; with reduced motion the finished picture at once. */
export function AnimatedLogo({ size = 150, onEntered, reducedMotion = systemReducedMotion, clock = pageFrameClock, setTimer = pageTimer }: AnimatedLogoProps) {
  const reduced = useReducedMotion(reducedMotion);
  const t = useElapsed(!reduced, TIMELINE_MS, clock);
  const entered = useRef(onEntered);
  useEffect(() => {
    entered.current = onEntered;
  });
  const told = useRef(false);

  useEffect(() => {
    if (told.current) return undefined;
    const tell = () => {
      if (told.current) return;
      told.current = true;
      entered.current?.();
    };
    if (reduced) {
      tell();
      return undefined;
    }
    return setTimer(tell, ENTERED_AT_MS);
  }, [reduced, setTimer]);

  return (
    <div role="img" aria-label="Mentorvale UTME" style={{ position: 'relative', width: size, height: size }}>
      {!reduced && <LogoDrawing frame={logoFrame(t)} size={size} idPrefix="mv-logo-anim" />}
      {/* The finished picture fades in over the drawing and is all there is with reduced motion. */}
      <div style={{ position: 'absolute', inset: 0, opacity: reduced ? 1 : logoFrame(t).finished }} data-part="finished">
        <LogoDrawing frame={FINISHED} size={size} idPrefix="mv-logo-done" />
      </div>
    </div>
  );
}

function LogoDrawing({ frame, size, idPrefix }: { frame: LogoFrame; size: number; idPrefix: string }) {
  const gradient = `${idPrefix}-mvBlue`;
  const clip = `${idPrefix}-disc`;
  const d = DISC.r * 2;
  const left = DISC.cx - DISC.r;
  const discTransform = `translate(${String(DISC.cx)} ${String(DISC.cy)}) scale(${String(frame.discScale)}) translate(${String(-DISC.cx)} ${String(-DISC.cy)})`;
  return (
    <svg width={size} height={size} viewBox={`0 0 ${String(LOGO_UNITS)} ${String(LOGO_UNITS)}`} aria-hidden="true" style={{ position: 'absolute', inset: 0 }}>
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="1" y2="1">
          {GRADIENT_STOPS.map(([offset, color]) => (
            <stop key={offset} offset={offset} stopColor={color} />
          ))}
        </linearGradient>
        <clipPath id={clip}>
          <circle cx={DISC.cx} cy={DISC.cy} r={DISC.r} />
        </clipPath>
      </defs>
      <g opacity={frame.discOpacity} transform={discTransform}>
        <circle cx={DISC.cx} cy={DISC.cy} r={DISC.rim} fill={RIM_COLOR} />
        <circle cx={DISC.cx} cy={DISC.cy} r={DISC.r} fill={`url(#${gradient})`} />
        <g clipPath={`url(#${clip})`}>
          <rect
            x={left + frame.sweep * d}
            y={DISC.cy - (BAND_HEIGHT * d) / 2}
            width={BAND_WIDTH * d}
            height={BAND_HEIGHT * d}
            fill="#FFFFFF"
            fillOpacity={0.22}
            transform={`rotate(22 ${String(left + (frame.sweep + BAND_WIDTH / 2) * d)} ${String(DISC.cy)})`}
          />
        </g>
      </g>
      {MONOGRAM.map((path, i) => {
        const letter = frame.letters[i === 0 ? 0 : 1];
        return (
          <g key={path}>
            <path d={path} fill="#FFFFFF" fillOpacity={letter.fill} />
            <path
              d={path}
              fill="none"
              stroke="#FFFFFF"
              strokeWidth={17}
              strokeLinecap="round"
              strokeLinejoin="round"
              pathLength={1}
              strokeDasharray="1 1"
              strokeDashoffset={letter.dash}
              opacity={letter.dash >= 1 ? 0 : letter.outlineOpacity}
            />
          </g>
        );
      })}
      {SPARKLES.map((path, i) => (
        <path key={path} d={path} fill="#FFFFFF" opacity={frame.sparkles[i as 0 | 1 | 2]} />
      ))}
      <g opacity={frame.book.opacity} transform={`translate(0 ${String(frame.book.drop)})`}>
        <path d={BOOK.edge} fill="#FFFFFF" fillOpacity={0.7} />
        {BOOK.pages.map((path) => (
          <path key={path} d={path} fill="#FFFFFF" />
        ))}
      </g>
      {UTME.map((path, i) => {
        const part = frame.utme[i as 0 | 1 | 2 | 3];
        return <path key={path} d={path} fill={LETTER_COLOR} opacity={part.opacity} transform={`translate(0 ${String(part.drop)})`} />;
      })}
    </svg>
  );
}
