import type { CSSProperties } from 'react';

/** Cuts a text after the given number of lines, with an ellipsis; a word too long for a line breaks. */
export const clampLines = (lines: number): CSSProperties => ({
  display: '-webkit-box',
  overflowWrap: 'anywhere',
  WebkitLineClamp: lines,
  // Deprecated in the typings, yet the web view's line clamp still needs it.
  // eslint-disable-next-line @typescript-eslint/no-deprecated
  WebkitBoxOrient: 'vertical',
  overflow: 'hidden',
});
