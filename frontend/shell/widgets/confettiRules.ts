// The pieces of a confetti burst and where each one is at a given progress of the burst.

export const CONFETTI_COLORS = ['#F59E0B', '#10B981', '#3B82F6', '#EF4444', '#A855F7', '#EC4899', '#FACC15'] as const;

/** One burst lasts this long; progress runs linearly from 0 to 1 over it. */
export const BURST_MS = 1300;

export interface ConfettiPiece {
  dx: number;
  up: number;
  fall: number;
  /** Degrees over the whole burst, either way round. */
  spin: number;
  color: string;
  width: number;
  height: number;
  round: boolean;
}

/** A uniform random number in [0, 1). */
export type RandomSource = () => number;

export function makePieces(count: number, spread: number, power: number, random: RandomSource): ConfettiPiece[] {
  const pieces: ConfettiPiece[] = [];
  for (let i = 0; i < count; i += 1) {
    // Round the full circle, with a little jitter.
    const angle = (2 * Math.PI * i) / count + 0.6 * random();
    const distance = (0.55 + 0.6 * random()) * spread * power;
    const fall = 120 + 140 * random();
    const spin = (360 + 540 * random()) * (random() < 0.5 ? -1 : 1);
    const width = 6 + 6 * random();
    const height = 8 + 8 * random();
    pieces.push({
      dx: Math.cos(angle) * distance,
      up: Math.sin(angle) * distance - 40 * power,
      fall,
      spin,
      color: CONFETTI_COLORS[i % CONFETTI_COLORS.length] as string,
      width,
      height,
      round: random() > 0.7,
    });
  }
  return pieces;
}

const easeOut = (t: number): number => 1 - (1 - t) * (1 - t);

export interface PieceFrame {
  x: number;
  y: number;
  rotate: number;
  opacity: number;
}

/**
 * The piece at progress p: it drifts sideways by dx, reaches up at p = 0.35 and has dropped by fall
 * more at p = 1 (screen y grows downwards), spins, and fades over the last quarter.
 */
export function pieceFrame(piece: ConfettiPiece, p: number): PieceFrame {
  const progress = Math.min(1, Math.max(0, p));
  const y =
    progress <= 0.35
      ? piece.up * easeOut(progress / 0.35)
      : piece.up + piece.fall * easeOut((progress - 0.35) / 0.65);
  return {
    x: piece.dx * progress,
    y,
    rotate: piece.spin * progress,
    opacity: progress <= 0.75 ? 1 : (1 - progress) / 0.25,
  };
}
