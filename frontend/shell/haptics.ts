// Haptic feedback where the platform has vibration; it never fails the caller.
export type Haptic = 'light' | 'medium' | 'heavy' | 'success' | 'error';

const PATTERN: Record<Haptic, number | number[]> = {
  light: 8,
  medium: 16,
  heavy: 30,
  success: [12, 40, 12],
  error: [30, 40, 30],
};

export function haptic(kind: Haptic): void {
  try {
    if (typeof navigator.vibrate === 'function') navigator.vibrate(PATTERN[kind]);
  } catch {
    // No vibration here.
  }
}
