import {
  type FreeSpace,
  type MeasureInput,
  type Measurement,
  type Point,
  type ScrollBox,
  type Span,
  type BoxFacts,
  candidatePoints,
  disabledButtons,
  freeSpaceProbes,
  isEmptyBox,
  measureFreeSpace,
  measurementKey,
  mergeMeasurement,
  needsMeasuring,
  placeButtons,
  clearOfPanels,
  pressDistance,
  scrollsHorizontally,
  scrollsVertically,
  showsScrollButtons,
  sidewaysScrollLeft,
  targetMinWidth,
  visibleSpan,
  wheelMayTurnSideways,
} from './scrollRules';

/** A measuring pass spread over idle slices: the probes still to make and the answers so far. */
interface Pass {
  over: Element;
  key: string;
  probes: Generator<Point, FreeSpace, boolean>;
  step: IteratorResult<Point, FreeSpace>;
  emptiness: Map<Element, boolean>;
}

declare global {
  interface Window {
    __mvDesktopScroll?: boolean;
  }
}

export const STYLE_ID = 'mv-desktop-scroll';
export const GROUP_ID = 'mv-scroll-buttons';
/** Marks a panel that floats over the page (the calculator): the scroll buttons keep off it. */
export const FLOATING_PANEL_ATTRIBUTE = 'data-floating-panel';

const UPDATE_EVERY_MS = 800;
const SCROLL_STOP_MS = 300;
const AFTER_PRESS_MS = 350;
// A measuring pass that repeats one already made runs in slices of idle time this long at most,
// so a key press or click never waits behind it; past the wait a slice runs even if the page is busy.
const SLICE_MS = 2;
const SLICE_WAIT_MS = 1000;

/** The page's style element for the aids, which the content policy allows by its hash. */
export const SCROLL_STYLE = `
@media (pointer: fine) {
  *::-webkit-scrollbar { width: 11px; height: 11px; }
  *::-webkit-scrollbar-track, *::-webkit-scrollbar-corner { background: transparent; }
  *::-webkit-scrollbar-thumb {
    min-width: 40px;
    min-height: 40px;
    border: 2px solid transparent;
    border-radius: 6px;
    background-clip: padding-box;
    background-color: rgba(100, 116, 139, 0.45);
  }
  *::-webkit-scrollbar-thumb:hover { background-color: rgba(71, 85, 105, 0.75); }
}
#${GROUP_ID} {
  position: fixed;
  z-index: 2147483000;
  display: flex;
  flex-direction: column;
  gap: 8px;
  transform: translateY(-50%);
}
#${GROUP_ID}[hidden] { display: none; }
#${GROUP_ID} button {
  display: flex;
  align-items: center;
  justify-content: center;
  box-sizing: border-box;
  width: var(--mv-size, 36px);
  height: var(--mv-size, 36px);
  margin: 0;
  padding: 0;
  border: 2px solid #fff;
  border-radius: 50%;
  background: #2563eb;
  color: #fff;
  box-shadow: 0 2px 6px rgba(15, 23, 42, 0.25);
  cursor: pointer;
}
#${GROUP_ID} button:hover { background: #1d4ed8; }
#${GROUP_ID} button:disabled { visibility: hidden; pointer-events: none; }
`;

/** The style's SHA-256 as a content-policy source; a test holds it to the text. */
export const SCROLL_STYLE_HASH = "'sha256-cJIpFeb/DAkYTK8+nZqXc1IiVxsJvw6Lc2k9hWj86is='";

const SVG_NS = 'http://www.w3.org/2000/svg';
const MATH_NS = 'http://www.w3.org/1998/Math/MathML';

/**
 * Makes a front end laid out for touch screens comfortable with a mouse: thin
 * visible scroll bars, vertical wheel turns that scroll sideways strips, and
 * floating buttons beside the main scrolling area. Installed once per page.
 */
export function installDesktopScroll(): void {
  if (typeof window === 'undefined' || window.__mvDesktopScroll) return;
  window.__mvDesktopScroll = true;
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start, { once: true });
  } else {
    start();
  }
}

function start(): void {
  const style = document.createElement('style');
  style.id = STYLE_ID;
  style.textContent = SCROLL_STYLE;
  document.head.append(style);

  const finePointer = window.matchMedia('(pointer: fine)');
  window.addEventListener('wheel', (event) => { onWheel(event, finePointer.matches); }, { passive: false });
  startScrollButtons(finePointer);
}

function readBox(element: Element): ScrollBox {
  const style = getComputedStyle(element);
  return {
    scrollTop: element.scrollTop,
    scrollLeft: element.scrollLeft,
    scrollHeight: element.scrollHeight,
    scrollWidth: element.scrollWidth,
    clientHeight: element.clientHeight,
    clientWidth: element.clientWidth,
    overflowX: style.overflowX,
    overflowY: style.overflowY,
  };
}

function onWheel(event: WheelEvent, finePointer: boolean): void {
  const input = { finePointer, shiftKey: event.shiftKey, ctrlKey: event.ctrlKey, deltaX: event.deltaX, deltaY: event.deltaY };
  if (!wheelMayTurnSideways(input)) return;
  let element = event.target instanceof Element ? event.target : null;
  for (; element && element !== document.body; element = element.parentElement) {
    const box = readBox(element);
    if (scrollsVertically(box)) return;
    if (!scrollsHorizontally(box)) continue;
    const next = sidewaysScrollLeft(box, event.deltaY);
    if (next === null) return;
    element.scrollLeft = next;
    event.preventDefault();
    return;
  }
}

function chevron(path: string): SVGSVGElement {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('width', '18');
  svg.setAttribute('height', '18');
  svg.setAttribute('viewBox', '0 0 24 24');
  svg.setAttribute('aria-hidden', 'true');
  const line = document.createElementNS(SVG_NS, 'path');
  line.setAttribute('d', path);
  line.setAttribute('fill', 'none');
  line.setAttribute('stroke', 'currentColor');
  line.setAttribute('stroke-width', '2.5');
  line.setAttribute('stroke-linecap', 'round');
  line.setAttribute('stroke-linejoin', 'round');
  svg.append(line);
  return svg;
}

function scrollButton(label: string, path: string): HTMLButtonElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.title = label;
  button.setAttribute('aria-label', label);
  button.append(chevron(path));
  return button;
}

function boxFacts(element: Element): BoxFacts {
  const style = getComputedStyle(element);
  const sides = ['top', 'right', 'bottom', 'left'] as const;
  let kind = element.localName;
  if (element.namespaceURI === SVG_NS) kind = 'svg';
  else if (element.namespaceURI === MATH_NS) kind = 'math';
  return {
    kind,
    role: element.getAttribute('role'),
    cursor: style.cursor,
    backgroundColor: style.backgroundColor,
    backgroundImage: style.backgroundImage,
    boxShadow: style.boxShadow,
    borders: sides.map((side) => ({
      width: style.getPropertyValue(`border-${side}-width`),
      style: style.getPropertyValue(`border-${side}-style`),
      color: style.getPropertyValue(`border-${side}-color`),
    })),
    hasOwnText: [...element.childNodes].some(
      (node) => node.nodeType === Node.TEXT_NODE && (node.textContent ?? '').trim() !== '',
    ),
  };
}

function scrollbarWidth(element: Element): number {
  if (!(element instanceof HTMLElement)) return 0;
  const style = getComputedStyle(element);
  const borders = (Number.parseFloat(style.borderLeftWidth) || 0) + (Number.parseFloat(style.borderRightWidth) || 0);
  return Math.max(0, element.offsetWidth - element.clientWidth - borders);
}

function startScrollButtons(finePointer: MediaQueryList): void {
  const group = document.createElement('div');
  group.id = GROUP_ID;
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', 'Scroll');
  group.hidden = true;
  const up = scrollButton('Scroll up', 'M6 15l6-6 6 6');
  const down = scrollButton('Scroll down', 'M6 9l6 6 6-6');
  group.append(up, down);
  document.body.append(group);

  let lastPointer: Point | null = null;
  let target: Element | null = null;
  const measurements = new WeakMap<Element, Measurement>();
  let lastMeasuredAt: number | null = null;
  let updateRequested = false;
  let forceMeasure = false;
  let scrollStopTimer: ReturnType<typeof setTimeout> | undefined;
  let pass: Pass | null = null;

  const requestUpdate = (): void => {
    if (updateRequested) return;
    updateRequested = true;
    requestAnimationFrame(() => {
      updateRequested = false;
      update();
    });
  };

  function findTarget(): Element | null {
    const minWidth = targetMinWidth(window.innerWidth);
    for (const point of candidatePoints(lastPointer, window.innerWidth, window.innerHeight)) {
      const hit = document.elementFromPoint(point.x, point.y);
      if (!hit || group.contains(hit)) continue;
      for (let element: Element | null = hit; element; element = element.parentElement) {
        if (element.getBoundingClientRect().width >= minWidth && scrollsVertically(readBox(element))) return element;
      }
    }
    return null;
  }

  function isFreeAt(over: Element, x: number, y: number, emptiness: Map<Element, boolean>): boolean {
    for (const element of document.elementsFromPoint(x, y)) {
      // The buttons never count against their own room; passed over rather than made transparent
      // to the pointer, which would restyle the page for every slice of a pass.
      if (group.contains(element)) continue;
      // The target and what lies beneath it do not cover it.
      if (element === over || element.contains(over)) return true;
      let empty = emptiness.get(element);
      if (empty === undefined) {
        empty = isEmptyBox(boxFacts(element));
        emptiness.set(element, empty);
      }
      if (!empty) return false;
    }
    return true;
  }

  function measureInput(rect: DOMRect, scrollbar: number, span: Span): MeasureInput {
    return { span, right: rect.right, scrollbar, windowWidth: window.innerWidth, windowHeight: window.innerHeight };
  }

  function runSlice(current: Pass, budget: number): void {
    if (pass !== current) return;
    if (!current.over.isConnected) {
      pass = null;
      return;
    }
    const end = performance.now() + budget;
    let step = current.step;
    while (!step.done) {
      step = current.probes.next(isFreeAt(current.over, step.value.x, step.value.y, current.emptiness));
      if (performance.now() >= end) break;
    }
    current.step = step;
    if (!step.done) {
      scheduleSlice(current);
      return;
    }
    pass = null;
    measurements.set(current.over, mergeMeasurement(measurements.get(current.over), { key: current.key, ...step.value }));
    requestUpdate();
  }

  function scheduleSlice(current: Pass): void {
    if (typeof requestIdleCallback === 'function') {
      requestIdleCallback((deadline) => { runSlice(current, deadline.didTimeout ? SLICE_MS : Math.min(SLICE_MS, deadline.timeRemaining())); }, { timeout: SLICE_WAIT_MS });
    } else {
      setTimeout(() => { runSlice(current, SLICE_MS); }, 0);
    }
  }

  /**
   * The free space beside the target. New geometry is measured at once, so that the buttons never
   * stand where another layout had room; a repeat with the same geometry (after scrolling stops,
   * or when the last is old) runs in idle slices while the buttons keep their place.
   */
  function freeSpace(over: Element, rect: DOMRect, scrollbar: number, span: Span): FreeSpace {
    const key = measurementKey(rect, window.innerWidth, window.innerHeight);
    const now = performance.now();
    const record = measurements.get(over);
    if (record?.key !== key) {
      pass = null;
      forceMeasure = false;
      lastMeasuredAt = now;
      const emptiness = new Map<Element, boolean>();
      const fresh = { key, ...measureFreeSpace(measureInput(rect, scrollbar, span), (x, y) => isFreeAt(over, x, y, emptiness)) };
      measurements.set(over, fresh);
      return fresh;
    }
    // A pass already under way for this geometry is let finish; a forced repeat waits for it.
    if (pass === null && needsMeasuring(record, key, now, lastMeasuredAt, forceMeasure)) {
      forceMeasure = false;
      lastMeasuredAt = now;
      const probes = freeSpaceProbes(measureInput(rect, scrollbar, span));
      pass = { over, key, probes, step: probes.next(true), emptiness: new Map() };
      scheduleSlice(pass);
    }
    return record;
  }

  function update(): void {
    const fine = finePointer.matches;
    target = findTarget();
    if (pass && pass.over !== target) pass = null;
    const box = target ? readBox(target) : null;
    if (!target || !box || !showsScrollButtons(fine, window.innerWidth, box)) {
      group.hidden = true;
      return;
    }
    const rect = target.getBoundingClientRect();
    const scrollbar = scrollbarWidth(target);
    const span = visibleSpan(rect, window.innerHeight);
    const free = freeSpace(target, rect, scrollbar, span);
    const panels = [...document.querySelectorAll(`[${FLOATING_PANEL_ATTRIBUTE}]`)].map((panel) => panel.getBoundingClientRect());
    const placement = clearOfPanels(placeButtons({ right: rect.right, scrollbar, span, windowWidth: window.innerWidth, free }), span, panels);
    if (!placement) {
      group.hidden = true;
      return;
    }
    group.style.setProperty('--mv-size', `${String(placement.size)}px`);
    group.style.left = `${String(placement.left)}px`;
    group.style.top = `${String(placement.centerY)}px`;
    group.hidden = false;
    const disabled = disabledButtons(box);
    up.disabled = disabled.up;
    down.disabled = disabled.down;
  }

  function press(direction: 1 | -1): void {
    const current = target?.isConnected ? target : findTarget();
    if (!current) return;
    const distance = pressDistance(visibleSpan(current.getBoundingClientRect(), window.innerHeight));
    current.scrollBy({ top: direction * distance, behavior: 'smooth' });
    setTimeout(requestUpdate, AFTER_PRESS_MS);
  }

  up.addEventListener('click', () => { press(-1); });
  down.addEventListener('click', () => { press(1); });

  window.addEventListener(
    'pointermove',
    (event) => {
      if (event.target instanceof Node && group.contains(event.target)) return;
      lastPointer = { x: event.clientX, y: event.clientY };
      requestUpdate();
    },
    { passive: true },
  );
  document.addEventListener(
    'scroll',
    () => {
      requestUpdate();
      clearTimeout(scrollStopTimer);
      scrollStopTimer = setTimeout(() => {
        forceMeasure = true;
        requestUpdate();
      }, SCROLL_STOP_MS);
    },
    { capture: true, passive: true },
  );
  window.addEventListener('resize', requestUpdate, { passive: true });
  // A click can open or close a floating panel that the buttons must keep off.
  document.addEventListener(
    'click',
    (event) => {
      if (!(event.target instanceof Node && group.contains(event.target))) requestUpdate();
    },
    { capture: true, passive: true },
  );
  setInterval(requestUpdate, UPDATE_EVERY_MS);
  requestUpdate();
}
