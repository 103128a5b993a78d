import { createHash } from 'node:crypto';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { GROUP_ID, SCROLL_STYLE, SCROLL_STYLE_HASH, STYLE_ID, installDesktopScroll } from './desktopScroll';

// jsdom does no layout: each test gives its elements the geometry it needs.
interface Geometry {
  scrollHeight?: number;
  clientHeight?: number;
  scrollWidth?: number;
  clientWidth?: number;
  offsetWidth?: number;
  rect?: { left: number; top: number; width: number; height: number };
}

function element(style: string, geometry: Geometry, parent: Element = document.body): HTMLDivElement {
  const node = document.createElement('div');
  node.setAttribute('style', style);
  const { rect, ...sizes } = geometry;
  for (const [name, value] of Object.entries(sizes)) {
    Object.defineProperty(node, name, { configurable: true, value });
  }
  if (rect) {
    const { left, top, width, height } = rect;
    node.getBoundingClientRect = () =>
      ({ left, top, width, height, x: left, y: top, right: left + width, bottom: top + height }) as DOMRect;
  }
  parent.append(node);
  return node;
}

const pointer = { matches: true };
const windowWidth = (width: number) => vi.stubGlobal('innerWidth', width);
let hit: Element | null = null;

function settle(ms = 20): void {
  window.dispatchEvent(new Event('resize'));
  vi.advanceTimersByTime(ms);
}

const group = () => document.getElementById(GROUP_ID) as HTMLDivElement;
const button = (label: string) => group().querySelector(`button[aria-label="${label}"]`) as HTMLButtonElement;

// The buttons also update on an 800 ms beat; this lands just past one of its ticks.
let installedAt = 0;
function justAfterRegularUpdate(): void {
  vi.advanceTimersByTime(800 - ((Date.now() - installedAt) % 800) + 20);
}

beforeAll(() => {
  vi.useFakeTimers();
  installedAt = Date.now();
  window.matchMedia = () => pointer as MediaQueryList;
  document.elementFromPoint = () => hit;
  document.elementsFromPoint = () => [];
  installDesktopScroll();
  installDesktopScroll();
});

beforeEach(() => {
  pointer.matches = true;
  hit = null;
  for (const child of [...document.body.children]) if (child.id !== GROUP_ID) child.remove();
  windowWidth(1280);
  vi.stubGlobal('innerHeight', 800);
  settle();
});

describe('installDesktopScroll', () => {
  it('installs once: one style element and one hidden, labelled button group', () => {
    expect(window.__mvDesktopScroll).toBe(true);
    expect(document.querySelectorAll(`#${STYLE_ID}`)).toHaveLength(1);
    // The page's content policy allows the element by the hash of its text.
    expect(document.getElementById(STYLE_ID)?.textContent).toBe(SCROLL_STYLE);
    expect(SCROLL_STYLE_HASH).toBe(`'sha256-${createHash('sha256').update(SCROLL_STYLE).digest('base64')}'`);
    expect(document.querySelectorAll(`#${GROUP_ID}`)).toHaveLength(1);
    expect(group().getAttribute('role')).toBe('group');
    expect(group().getAttribute('aria-label')).toBe('Scroll');
    expect(group().hidden).toBe(true);
    expect([...group().querySelectorAll('button')].map((b) => [b.title, b.getAttribute('aria-label')])).toEqual([
      ['Scroll up', 'Scroll up'],
      ['Scroll down', 'Scroll down'],
    ]);
  });
});

describe('wheel to horizontal', () => {
  const turn = (target: Element, init: WheelEventInit) => {
    const event = new WheelEvent('wheel', { bubbles: true, cancelable: true, ...init });
    target.dispatchEvent(event);
    return event;
  };
  const strip = () => element('overflow-x: auto; overflow-y: hidden', { scrollWidth: 500, clientWidth: 200 });

  it('scrolls a strip sideways until its end, then lets the page scroll', () => {
    const row = strip();
    const card = element('', {}, row);
    const first = turn(card, { deltaY: 120 });
    expect(first.defaultPrevented).toBe(true);
    expect(row.scrollLeft).toBe(120);

    row.scrollLeft = 300;
    const atEnd = turn(card, { deltaY: 120 });
    expect(atEnd.defaultPrevented).toBe(false);
    expect(row.scrollLeft).toBe(300);

    const back = turn(card, { deltaY: -100 });
    expect(back.defaultPrevented).toBe(true);
    expect(row.scrollLeft).toBe(200);
  });

  it.each<[string, WheelEventInit]>([
    ['Shift held', { deltaY: 120, shiftKey: true }],
    ['Ctrl held', { deltaY: 120, ctrlKey: true }],
    ['a sideways turn', { deltaY: 10, deltaX: 60 }],
  ])('does nothing special with %s', (_name, init) => {
    const row = strip();
    const event = turn(row, init);
    expect(event.defaultPrevented).toBe(false);
    expect(row.scrollLeft).toBe(0);
  });

  it('leaves a vertical scroller nearer the pointer to scroll normally', () => {
    const row = strip();
    const list = element('overflow-y: auto', { scrollHeight: 400, clientHeight: 100 }, row);
    const event = turn(list, { deltaY: 120 });
    expect(event.defaultPrevented).toBe(false);
    expect(row.scrollLeft).toBe(0);
  });

  it('does nothing for a coarse pointer', () => {
    pointer.matches = false;
    const row = strip();
    expect(turn(row, { deltaY: 120 }).defaultPrevented).toBe(false);
  });
});

describe('scroll buttons', () => {
  // A long list 900 px wide with an 11 px scroll bar, filling the window's height.
  function longList(scrollRange = 1200): HTMLDivElement {
    const list = element('overflow-y: auto', {
      scrollHeight: 800 + scrollRange,
      clientHeight: 800,
      clientWidth: 889,
      offsetWidth: 900,
      rect: { left: 0, top: 0, width: 900, height: 800 },
    });
    hit = element('', {}, list);
    return list;
  }

  it('appears beside a long list in a 1024 px window, placed in the free space outside it', () => {
    windowWidth(1024);
    longList();
    settle();
    expect(group().hidden).toBe(false);
    expect(group().style.getPropertyValue('--mv-size')).toBe('36px');
    expect(group().style.left).toBe('912px');
    expect(group().style.top).toBe('400px');
    expect(button('Scroll up').disabled).toBe(true);
    expect(button('Scroll down').disabled).toBe(false);
  });

  it.each<[string, () => void]>([
    ['the window is 1023 px wide', () => { windowWidth(1023); longList(); }],
    ['the list can scroll only 39 px', () => { longList(39); }],
    ['the pointer is coarse', () => { pointer.matches = false; longList(); }],
    ['nothing under the window middle scrolls', () => { hit = element('', {}); }],
  ])('stays hidden when %s', (_name, arrange) => {
    arrange();
    settle();
    expect(group().hidden).toBe(true);
  });

  it('moves inside the list, left of its scroll bar, when content fills the space outside', () => {
    const screen = element('background-color: rgb(238, 244, 255)', {});
    const list = longList();
    screen.append(list);
    const sidebar = element('background-color: rgb(255, 255, 255)', {}, screen);
    // What lies under the list (its own screen's background) does not cover it.
    const { body, documentElement } = document;
    document.elementsFromPoint = (x) => (x > 900 ? [sidebar, screen, body, documentElement] : [list, screen, body, documentElement]);
    try {
      settle();
    } finally {
      document.elementsFromPoint = () => [];
    }
    // 72 px free inside: 36 px buttons, 8 px from the scroll bar.
    expect(group().style.left).toBe(`${String(900 - 11 - 36 - 8)}px`);
  });

  it('does not count its own buttons as covering the space beside the list', () => {
    const list = longList();
    const { body, documentElement } = document;
    document.elementsFromPoint = () => [button('Scroll up'), group(), list, body, documentElement];
    try {
      settle();
    } finally {
      document.elementsFromPoint = () => [];
    }
    expect(group().style.left).toBe('912px');
    expect(group().style.getPropertyValue('--mv-size')).toBe('36px');
  });

  // Measuring again with unchanged geometry is spread over tasks, two milliseconds of probes each.
  it.each<[string, (list: HTMLDivElement) => void, number]>([
    ['2.5 s after the last measuring', () => undefined, 3300],
    ['when scrolling stops', (list) => list.dispatchEvent(new Event('scroll')), 400],
  ])('takes in content that came beside the list, a few probes a task: %s', (_name, trigger, within) => {
    const list = longList();
    settle();
    expect(group().style.left).toBe('912px');

    // A sidebar now fills the space outside the list; each probe takes a millisecond.
    const sidebar = element('background-color: rgb(255, 255, 255)', {});
    const { body, documentElement } = document;
    let probes = 0;
    const clock = performance.now.bind(performance);
    const now = vi.spyOn(performance, 'now').mockImplementation(() => clock() + probes);
    document.elementsFromPoint = (x) => {
      probes += 1;
      return x > 900 ? [sidebar, body, documentElement] : [list, body, documentElement];
    };
    try {
      const from = Date.now();
      trigger(list);
      while (probes === 0 && Date.now() - from < within) vi.advanceTimersToNextTimer();
      expect(probes).toBeGreaterThan(0);
      expect(probes).toBeLessThanOrEqual(3);
      expect(group().style.left).toBe('912px');

      vi.advanceTimersByTime(1000);
      expect(probes).toBeGreaterThan(20);
      expect(group().style.left).toBe(`${String(900 - 11 - 36 - 8)}px`);
    } finally {
      now.mockRestore();
      document.elementsFromPoint = () => [];
    }
  });

  it('scrolls the list by 0.8 of its visible height and updates the buttons afterwards', () => {
    const list = longList();
    const scrollBy = vi.fn((options: ScrollToOptions) => { list.scrollTop += options.top ?? 0; });
    list.scrollBy = scrollBy as typeof list.scrollBy;
    settle();

    justAfterRegularUpdate();
    button('Scroll down').click();
    expect(scrollBy).toHaveBeenCalledWith({ top: 640, behavior: 'smooth' });
    vi.advanceTimersByTime(300);
    expect(button('Scroll up').disabled).toBe(true);
    vi.advanceTimersByTime(100);
    expect(button('Scroll up').disabled).toBe(false);

    list.scrollTop = 1200;
    settle();
    expect(button('Scroll down').disabled).toBe(true);
    button('Scroll up').click();
    expect(scrollBy).toHaveBeenLastCalledWith({ top: -640, behavior: 'smooth' });
  });
});
