import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { BURST_MS, type ConfettiPiece, makePieces, pieceFrame, type RandomSource } from './confettiRules';

export interface ConfettiBurstProps {
  /** A counter: 0 draws nothing, every change to another value fires one burst. */
  fire?: number;
  count?: number;
  /** The starting point of every piece, as left and top offsets (percentages or pixels). */
  origin?: { x: string | number; y: string | number };
  spread?: number;
  power?: number;
  random?: RandomSource;
}

interface Burst {
  key: string;
  pieces: ConfettiPiece[];
  progress: number;
}

const overlay: CSSProperties = { position: 'absolute', inset: 0, overflow: 'hidden', pointerEvents: 'none' };
const DEFAULT_ORIGIN = { x: '50%', y: '40%' };

/** A one-shot burst of paper pieces over its parent; place it last in the parent's content. */
export function ConfettiBurst({ fire = 0, count = 26, origin = DEFAULT_ORIGIN, spread = 170, power = 1, random = Math.random }: ConfettiBurstProps) {
  const [burst, setBurst] = useState<Burst | null>(null);
  const key = `${String(fire)}:${String(count)}`;
  // The reach settings are read when a burst fires; only the counter and count start one.
  const settings = useRef({ spread, power, random });
  useEffect(() => {
    settings.current = { spread, power, random };
  });

  useEffect(() => {
    if (fire === 0) return;
    const { spread: reach, power: lift, random: draw } = settings.current;
    const pieces = makePieces(count, reach, lift, draw);
    // One clock drives every piece of the burst.
    let start: number | null = null;
    let frame = requestAnimationFrame(function step(now) {
      start ??= now;
      const progress = Math.min(1, (now - start) / BURST_MS);
      setBurst({ key, pieces, progress });
      if (progress < 1) frame = requestAnimationFrame(step);
    });
    return () => {
      cancelAnimationFrame(frame);
    };
  }, [fire, count, key]);

  if (fire === 0) return null;
  const shown = burst?.key === key && burst.progress < 1 ? burst : null;
  return (
    <div style={overlay} aria-hidden="true" data-testid="confetti">
      <div style={{ position: 'absolute', left: origin.x, top: origin.y, width: 0, height: 0 }}>
        {shown?.pieces.map((piece, index) => {
          const at = pieceFrame(piece, shown.progress);
          const height = piece.round ? piece.width : piece.height;
          return (
            <div
              key={index}
              style={{
                position: 'absolute',
                left: -piece.width / 2,
                top: -height / 2,
                width: piece.width,
                height,
                borderRadius: piece.round ? piece.width / 2 : 2,
                background: piece.color,
                opacity: at.opacity,
                transform: `translate(${at.x.toFixed(1)}px, ${at.y.toFixed(1)}px) rotate(${at.rotate.toFixed(1)}deg)`,
              }}
            />
          );
        })}
      </div>
    </div>
  );
}
