import type { CSSProperties, HTMLAttributes, Ref } from 'react';

export interface ScrollRowProps extends HTMLAttributes<HTMLDivElement> {
  ref?: Ref<HTMLDivElement>;
}

// A box that scrolls has no minimum height of its own in a flex column, so a column short of
// room squeezes it first, down to a strip: the row never shrinks, and only scrolls sideways.
const ROW: CSSProperties = { display: 'flex', flexShrink: 0, overflowX: 'auto', overflowY: 'hidden' };

/** A row of chips, tabs or blocks that scrolls sideways and keeps its full height in any column. */
export function ScrollRow({ style, children, ...rest }: ScrollRowProps) {
  return (
    <div {...rest} style={{ ...style, ...ROW }}>
      {children}
    </div>
  );
}
