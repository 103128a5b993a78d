import type { CSSProperties } from 'react';

/** Text cut to two lines with an ellipsis. */
export const twoLines: CSSProperties = {
  display: '-webkit-box',
  WebkitLineClamp: 2,
  // Deprecated in the typings, yet the web view's line clamp still needs it.
  // eslint-disable-next-line @typescript-eslint/no-deprecated
  WebkitBoxOrient: 'vertical',
  overflow: 'hidden',
};
