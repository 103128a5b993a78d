// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { CONFETTI_COLORS, type ConfettiPiece, makePieces, pieceFrame } from './confettiRules';

const always = (value: number) => () => value;

describe('makePieces', () => {
  it('spreads the pieces round the full circle at the low end of every range', () => {
    const pieces = makePieces(4, 100, 1, always(0));
    // Angles 0, 90°, 180°, 270° at distance 0.55 × 100; the lift takes 40 off every rise.
    expect(pieces.map((piece) => [Math.round(piece.dx) || 0, Math.round(piece.up) || 0])).toEqual([
      [55, -40],
      [0, 15],
      [-55, -40],
      [0, -95],
    ]);
    expect(pieces[0]).toMatchObject({ fall: 120, spin: -360, width: 6, height: 8, round: false });
  });

  it('reaches furthest and rounds pieces at the high end', () => {
    const [piece] = makePieces(1, 200, 1.5, always(0.99)) as [ConfettiPiece];
    const distance = (0.55 + 0.6 * 0.99) * 200 * 1.5;
    expect(Math.hypot(piece.dx, piece.up + 40 * 1.5)).toBeCloseTo(distance);
    expect(piece).toMatchObject({ round: true, spin: 360 + 540 * 0.99 });
    expect(piece.fall).toBeCloseTo(120 + 140 * 0.99);
    expect(piece.width).toBeCloseTo(6 + 6 * 0.99);
  });

  it.each([
    [0.7, false],
    [0.71, true],
  ])('a draw of %s makes a round piece: %s', (draw, round) => {
    expect(makePieces(1, 170, 1, always(draw))[0]?.round).toBe(round);
  });

  it('takes the palette in order by piece number', () => {
    expect(makePieces(7, 170, 1, Math.random).map((piece) => piece.color)).toEqual([...CONFETTI_COLORS]);
    expect(makePieces(9, 170, 1, Math.random).slice(7).map((piece) => piece.color)).toEqual(['#F59E0B', '#10B981']);
  });

  it('gives no pieces for a count of 0', () => {
    expect(makePieces(0, 170, 1, Math.random)).toEqual([]);
  });
});

describe('pieceFrame', () => {
  const piece: ConfettiPiece = { dx: 100, up: -80, fall: 200, spin: 720, color: '#F59E0B', width: 8, height: 10, round: false };

  it.each([
    [0, { x: 0, y: 0, rotate: 0, opacity: 1 }],
    [0.175, { x: 17.5, y: -60, rotate: 126, opacity: 1 }],
    [0.35, { x: 35, y: -80, rotate: 252, opacity: 1 }],
    [0.675, { x: 67.5, y: -80 + 150, rotate: 486, opacity: 1 }],
    [0.75, { x: 75, y: -80 + 200 * (1 - (1 - 0.4 / 0.65) ** 2), rotate: 540, opacity: 1 }],
    [0.875, { x: 87.5, y: -80 + 200 * (1 - (1 - 0.525 / 0.65) ** 2), rotate: 630, opacity: 0.5 }],
    [1, { x: 100, y: 120, rotate: 720, opacity: 0 }],
  ])('at progress %s', (progress, expected) => {
    const frame = pieceFrame(piece, progress);
    for (const field of ['x', 'y', 'rotate', 'opacity'] as const) expect(frame[field]).toBeCloseTo(expected[field]);
  });
});
