// The mascot's drawing in design units of a figure 120 wide (a unit is size / 120 pixels).

export type MascotMood = 'happy' | 'thinking' | 'celebrating' | 'encouraging' | 'sleepy';
export type MascotOutfit = 'mortarboard' | 'fila' | 'leaf' | 'headband';

export const DESIGN_SIZE = 120;
/** The figure's box is 1.1 times as high as it is wide. */
export const BOX_WIDTH = DESIGN_SIZE;
export const BOX_HEIGHT = DESIGN_SIZE * 1.1;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const centred = (width: number, height: number, bottom: number): Box => ({ left: (BOX_WIDTH - width) / 2, top: BOX_HEIGHT - bottom - height, width, height });

// Top to bottom, centred and resting on the bottom edge.
export const HEAD = centred(104, 92, 0);
export const STEM: Box = { ...centred(3, 11, 0), top: HEAD.top - 11 + 2 };
export const BULB: Box = { ...centred(11, 11, 0), top: STEM.top - 11 };
const earTop = HEAD.top + (HEAD.height - 26) / 2;
export const LEFT_EAR: Box = { left: HEAD.left - 7, top: earTop, width: 7, height: 26 };
export const RIGHT_EAR: Box = { left: HEAD.left + HEAD.width, top: earTop, width: 7, height: 26 };
/** Inside the head, which clips it. */
export const SHINE: Box = { left: -10, top: -26, width: 90, height: 54 };
export const VISOR: Box = { left: (HEAD.width - 78) / 2, top: (HEAD.height - 50) / 2, width: 78, height: 50 };
const handTop = BOX_HEIGHT - 16 - 26;
export const LEFT_HAND: Box = { left: HEAD.left - 4, top: handTop, width: 30, height: 26 };
export const RIGHT_HAND: Box = { left: HEAD.left + HEAD.width + 4 - 30, top: handTop, width: 30, height: 26 };

export interface EyeShape {
  width: number;
  height: number;
  /** CSS border radius in units: one value, or top-left, top-right, bottom-right, bottom-left. */
  radius: number | readonly [number, number, number, number];
  gap: number;
  /** The left eye's turn in degrees; the right eye turns the other way. */
  tilt: number;
}

const EYES: Record<MascotMood, EyeShape> = {
  happy: { width: 15, height: 15, radius: 8, gap: 16, tilt: 0 },
  thinking: { width: 15, height: 7, radius: 4, gap: 16, tilt: 10 },
  // Arched: the top corners rounded by the eye's height, the bottom ones barely.
  celebrating: { width: 17, height: 9, radius: [9, 9, 2, 2], gap: 15, tilt: 0 },
  encouraging: { width: 14, height: 13, radius: 7, gap: 17, tilt: 0 },
  sleepy: { width: 15, height: 4, radius: 2, gap: 16, tilt: 0 },
};

export function isMascotMood(mood: string): mood is MascotMood {
  return Object.hasOwn(EYES, mood);
}

/** The eyes of a mood; any other mood draws happy eyes. */
export function eyeShape(mood: string): EyeShape {
  return isMascotMood(mood) ? EYES[mood] : EYES.happy;
}

/** Eyes lower than 6 units are too narrow to blink. */
export function canBlink(mood: string, animate: boolean, covering: boolean): boolean {
  return animate && !covering && eyeShape(mood).height >= 6;
}

/** The wait before the next blink: 2400 ms plus up to 2800 ms. */
export function blinkDelay(random: () => number): number {
  return 2400 + 2800 * random();
}

export interface OutfitPiece extends Box {
  color: string;
  radius: number | readonly [number, number, number, number];
  /** Degrees. */
  rotate?: number;
  /** A white band this many units high, lying this many units above the piece's lower edge. */
  band?: { height: number; above: number };
}

export const OUTFITS: Record<MascotOutfit, readonly OutfitPiece[]> = {
  mortarboard: [
    { left: 32, top: 38, width: 56, height: 14, radius: [0, 0, 8, 8], color: '#111827' },
    { left: 20, top: 30, width: 80, height: 12, radius: 3, color: '#111827' },
    { left: 90, top: 36, width: 3, height: 24, radius: 1.5, color: '#FBBF24' },
    { left: 87, top: 58, width: 9, height: 9, radius: 4.5, color: '#FBBF24' },
  ],
  fila: [{ left: 26, top: 24, width: 78, height: 26, radius: [14, 30, 6, 4], color: '#15803D', rotate: -10, band: { height: 5, above: 5 } }],
  leaf: [
    { left: 64, top: 14, width: 20, height: 11, radius: [11, 0, 11, 0], color: '#22C55E', rotate: -20 },
    { left: 37, top: 18, width: 16, height: 9, radius: [9, 0, 9, 0], color: '#4ADE80', rotate: 20 },
  ],
  headband: [
    { left: 6, top: 48, width: 108, height: 11, radius: 4, color: '#DC2626' },
    { left: 106, top: 52, width: 16, height: 6, radius: 3, color: '#DC2626', rotate: 24 },
    { left: 104, top: 58, width: 14, height: 6, radius: 3, color: '#B91C1C', rotate: 52 },
  ],
};

/**
 * Where the hands and eyes are at a cover value between 0 (resting) and 1 (over the eyes): the
 * hands go from 14 units below their place to 20 above it (offsetY, down positive), 11 units
 * inward and turned 28°; the eyes close as the hands arrive.
 */
export function coverPose(cover: number): { offsetY: number; inward: number; turn: number; eyeScale: number } {
  return { offsetY: 14 - 34 * cover, inward: 11 * cover, turn: 28 * cover, eyeScale: 1 - cover };
}

export function mascotLabel(mood: string, covering: boolean): string {
  return covering ? 'Vale is covering its eyes while you type your password' : `Vale, your study companion, looking ${mood}`;
}
