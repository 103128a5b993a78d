import { type CSSProperties, type KeyboardEvent, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTheme } from '../theme/ThemeContext';
import {
  indexAtOffset,
  offsetOfIndex,
  settledChange,
  stepIndex,
  WHEEL_ITEM_HEIGHT,
  WHEEL_PAD,
  WHEEL_ROWS,
  WHEEL_SCROLL_THROTTLE_MS,
  WHEEL_SETTLE_MS,
  wheelIndexOf,
  wheelRowLook,
} from './wheelPickerRules';

export { WHEEL_ITEM_HEIGHT } from './wheelPickerRules';

export interface WheelPickerProps<T> {
  items: readonly T[];
  value: T;
  onChange: (value: T) => void;
  format?: (value: T) => string;
  width?: number;
  accessibilityLabel?: string;
  testID?: string;
}

interface WheelState<T> {
  index: number;
  dragging: boolean;
  /** The value last adopted from the owner. */
  value: T;
  items: readonly T[];
}

/** Scrolls the list; true when a smooth scroll is under way. */
function scrollList(list: HTMLElement, top: number, animated: boolean): boolean {
  const smooth = animated && typeof list.scrollTo === 'function' && Math.abs(list.scrollTop - top) >= 1;
  if (typeof list.scrollTo === 'function') list.scrollTo({ top, behavior: smooth ? 'smooth' : 'auto' });
  else list.scrollTop = top;
  return smooth;
}

/** A vertical snapping list of values whose middle row is the choice. */
export function WheelPicker<T>({ items, value, onChange, format = String, width = 76, accessibilityLabel, testID }: WheelPickerProps<T>) {
  const { theme } = useTheme();
  const [wheel, setWheel] = useState<WheelState<T>>(() => ({ index: wheelIndexOf(items, value), dragging: false, value, items }));

  // A new value from the owner is adopted unless the user is turning the wheel.
  if (wheel.value !== value || wheel.items !== items) {
    const index = wheelIndexOf(items, value);
    setWheel({ ...wheel, value, items, index: wheel.dragging ? Math.min(wheel.index, Math.max(items.length - 1, 0)) : index });
  }

  const list = useRef<HTMLDivElement>(null);
  const laidOut = useRef(false);
  const settleTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const lastScrollAt = useRef(-Infinity);
  // Where a scroll of our own is heading; its scroll events are not the user's.
  const ownTarget = useRef<number | null>(null);
  const latest = useRef({ items, value, onChange });
  useEffect(() => {
    latest.current = { items, value, onChange };
  });

  const scrollTo = (index: number, animated: boolean) => {
    const element = list.current;
    if (!element) return;
    const top = offsetOfIndex(index);
    ownTarget.current = scrollList(element, top, animated) ? top : null;
  };

  useLayoutEffect(() => {
    scrollTo(wheel.index, false);
    laidOut.current = true;
    // Only once the list is laid out; later moves animate.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Follow the chosen row when it changes other than by dragging.
  useEffect(() => {
    const element = list.current;
    if (!element || wheel.dragging || !laidOut.current) return;
    if (Math.abs(element.scrollTop - offsetOfIndex(wheel.index)) >= 1) scrollTo(wheel.index, true);
  }, [wheel.index, wheel.dragging]);

  useEffect(
    () => () => {
      if (settleTimer.current !== null) clearTimeout(settleTimer.current);
    },
    [],
  );

  const settle = () => {
    settleTimer.current = null;
    const element = list.current;
    if (!element) return;
    const { items: now, value: current, onChange: report } = latest.current;
    const index = indexAtOffset(element.scrollTop, now.length);
    setWheel((state) => ({ ...state, index, dragging: false }));
    scrollTo(index, true);
    const change = settledChange(now, index, current);
    if (change) report(change.item);
  };

  const onScroll = () => {
    const element = list.current;
    if (!element) return;
    if (ownTarget.current !== null) {
      if (Math.abs(element.scrollTop - ownTarget.current) < 1) ownTarget.current = null;
      return;
    }
    // Resting exactly on the chosen row while nobody turns the wheel: the echo of an instant scroll
    // of ours. Taken as a turn, its settle would report that row over a value adopted meanwhile.
    if (!wheel.dragging && Math.abs(element.scrollTop - offsetOfIndex(wheel.index)) < 1) return;
    const now = performance.now();
    if (now - lastScrollAt.current < WHEEL_SCROLL_THROTTLE_MS) return;
    lastScrollAt.current = now;
    const index = indexAtOffset(element.scrollTop, items.length);
    setWheel((state) => (state.dragging && state.index === index ? state : { ...state, index, dragging: true }));
    if (settleTimer.current !== null) clearTimeout(settleTimer.current);
    settleTimer.current = setTimeout(settle, WHEEL_SETTLE_MS);
  };

  // The user taking hold ends any scroll of ours.
  const takeHold = () => {
    ownTarget.current = null;
  };

  const step = (rows: number) => {
    if (items.length === 0) return;
    if (settleTimer.current !== null) clearTimeout(settleTimer.current);
    settleTimer.current = null;
    const index = stepIndex(wheel.index, rows, items.length);
    setWheel((state) => ({ ...state, index, dragging: false }));
    onChange(items[index] as T);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'ArrowDown') step(1);
    else if (event.key === 'ArrowUp') step(-1);
    else return;
    event.preventDefault();
  };

  const box: CSSProperties = { position: 'relative', width, height: WHEEL_ROWS * WHEEL_ITEM_HEIGHT, outline: 'none' };
  const band: CSSProperties = {
    position: 'absolute',
    top: WHEEL_PAD,
    left: 0,
    right: 0,
    height: WHEEL_ITEM_HEIGHT,
    boxSizing: 'border-box',
    borderRadius: 12,
    border: `1.5px solid ${theme.primary}`,
    background: theme.tint,
    pointerEvents: 'none',
  };
  const scroller: CSSProperties = {
    position: 'absolute',
    inset: 0,
    overflowY: 'auto',
    scrollbarWidth: 'none',
    scrollSnapType: 'y mandatory',
    overscrollBehavior: 'contain',
  };
  const chosen = items.length > 0 ? format(items[wheel.index] as T) : '';

  return (
    <div
      style={box}
      role="slider"
      tabIndex={0}
      aria-label={accessibilityLabel}
      aria-valuetext={chosen}
      aria-valuenow={wheel.index}
      aria-valuemin={0}
      aria-valuemax={Math.max(items.length - 1, 0)}
      aria-orientation="vertical"
      onKeyDown={onKeyDown}
      data-testid={testID}
    >
      <div style={band} />
      <div ref={list} style={scroller} onScroll={onScroll} onWheel={takeHold} onPointerDown={takeHold} onTouchStart={takeHold} aria-hidden="true">
        <div style={{ height: WHEEL_PAD }} />
        {items.map((item, index) => {
          const look = wheelRowLook(index - wheel.index);
          return (
            <div
              key={index}
              onClick={() => {
                step(index - wheel.index);
              }}
              style={{
                height: WHEEL_ITEM_HEIGHT,
                display: 'flex',
                alignItems: 'center',
                justifyContent: 'center',
                scrollSnapAlign: 'center',
                cursor: 'pointer',
                userSelect: 'none',
                fontSize: look.fontSize,
                fontFamily: look.bold ? 'DMSans-Bold, system-ui, sans-serif' : 'DMSans-Regular, system-ui, sans-serif',
                fontWeight: look.bold ? 700 : 400,
                color: look.bold ? theme.primaryDark : theme.text,
                opacity: look.opacity,
              }}
            >
              {format(item)}
            </div>
          );
        })}
        <div style={{ height: WHEEL_PAD }} />
      </div>
    </div>
  );
}
