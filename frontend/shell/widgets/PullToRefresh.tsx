import { type CSSProperties, type ReactNode, useRef, useState } from 'react';
import { useTheme } from '../theme/ThemeContext';
import { addWheel, IDLE_WHEEL, PULL_DISTANCE, pullOffset, type WheelState } from './pullRules';
import { Spinner } from './Spinner';

export interface PullToRefreshProps {
  refreshing: boolean;
  onRefresh: () => void;
  children: ReactNode;
  style?: CSSProperties;
  now?: () => number;
}

function scrollParent(element: HTMLElement | null): HTMLElement | null {
  for (let node = element; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return null;
}

const atTop = (element: HTMLElement | null) => (scrollParent(element)?.scrollTop ?? 0) <= 0;

/**
 * Pull-down reloading for a view inside a scrolling column: a touch drag from the top, or, with a
 * mouse, turning the wheel upwards while the view is already at its top. A spinner shows while
 * `refreshing`.
 */
export function PullToRefresh({ refreshing, onRefresh, children, style, now = Date.now }: PullToRefreshProps) {
  const { theme } = useTheme();
  const box = useRef<HTMLDivElement>(null);
  const touchStart = useRef<number | null>(null);
  const wheel = useRef<WheelState>(IDLE_WHEEL);
  const [pull, setPull] = useState(0);

  const ask = () => {
    if (!refreshing) onRefresh();
  };

  const indicator = refreshing ? 44 : Math.min(pull, PULL_DISTANCE);
  return (
    <div
      ref={box}
      style={style}
      onWheel={(event) => {
        const next = addWheel(wheel.current, event.deltaY, atTop(box.current), now());
        wheel.current = next.state;
        if (next.fire) ask();
      }}
      onTouchStart={(event) => {
        touchStart.current = atTop(box.current) ? (event.touches[0]?.clientY ?? null) : null;
      }}
      onTouchMove={(event) => {
        const start = touchStart.current;
        const y = event.touches[0]?.clientY;
        if (start !== null && y !== undefined) setPull(pullOffset(start, y));
      }}
      onTouchEnd={() => {
        if (pull >= PULL_DISTANCE) ask();
        touchStart.current = null;
        setPull(0);
      }}
    >
      <div aria-hidden={!refreshing} style={{ height: indicator, overflow: 'hidden', display: 'flex', alignItems: 'center', justifyContent: 'center', transition: pull > 0 ? undefined : 'height 160ms ease-out' }}>
        {(refreshing || pull > 0) && <Spinner label="Refreshing" color={theme.primary} size={22} />}
      </div>
      {children}
    </div>
  );
}
