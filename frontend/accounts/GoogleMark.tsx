/**
 * The "G" before the Google button's label: our own plain drawing of the letter (an open ring
 * with a bar), 20 by 20, not anyone's brand artwork.
 */
export function GoogleMark({ size = 20, color = '#4B5563' }: { size?: number; color?: string }) {
  return (
    <svg width={size} height={size} viewBox="0 0 20 20" aria-hidden="true" focusable="false" data-image="google-g">
      <path d="M16.2 6.2A7 7 0 1 0 17 11h-6.5" fill="none" stroke={color} strokeWidth="2.6" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
