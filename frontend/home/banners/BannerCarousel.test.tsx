import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NavigationActions } from '../../shell/navigation/StackNavigator';
import type { ReducedMotionSource } from '../../shell/reducedMotion';
import { DEFAULT_WEBSITE_URL } from '../../shell/session/config';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { BannerCarousel, type BannerCarouselServices } from './BannerCarousel';
import { bannerService } from './bannerService';

const BUILT_IN_TITLES = [
  'Learn, excel and achieve with Mentorvale',
  'Study anywhere, anytime with Mentorvale',
  'A focused mind is a factory of unstoppable results',
];

const THREE = [
  { id: 1, imageUrl: 'https://cdn.example/1.jpg', title: 'Mock exam week', linkType: 'none', ratio: 2 },
  { id: 'b2', imageUrl: '/media/banner-mock.svg', title: 'Weekly challenge', linkType: 'none', ratio: 2 },
  { id: 3, imageUrl: 'https://cdn.example/3.jpg', title: 'Set texts', linkType: 'none', ratio: 2 },
];

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  useFakeClock();
});
afterEach(() => {
  vi.useRealTimers();
});

function motion(initiallyReduced = false): ReducedMotionSource & { set(reduced: boolean): void } {
  let reduced = initiallyReduced;
  const listeners = new Set<() => void>();
  return {
    isReduced: () => reduced,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      reduced = next;
      for (const listener of [...listeners]) listener();
    },
  };
}

/** Makes the strip report this width, as a laid-out page would. */
function stripWidth(width: number) {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(private readonly callback: ResizeObserverCallback) {}
      observe() {
        this.callback([{ contentRect: { width } } as ResizeObserverEntry], this);
      }
      disconnect() {}
      unobserve() {}
    },
  );
}

function setup(options: { reducedMotion?: ReducedMotionSource; pictureSize?: BannerCarouselServices['pictureSize'] } = {}) {
  const services: BannerCarouselServices = {
    ...bannerService,
    openOutside: vi.fn(() => Promise.resolve()),
    pictureSize: options.pictureSize ?? vi.fn(() => Promise.reject(new Error('no picture in tests'))),
  };
  const navigation = { navigate: vi.fn(), canOpen: vi.fn(() => true) } as unknown as Pick<NavigationActions, 'navigate' | 'canOpen'> & {
    navigate: ReturnType<typeof vi.fn>;
  };
  const onOpenTab = vi.fn();
  const reducedMotion = options.reducedMotion ?? motion();
  const element = (refreshKey: number) => (
    <BannerCarousel navigation={navigation} onOpenTab={onOpenTab} refreshKey={refreshKey} services={services} reducedMotion={reducedMotion} />
  );
  return { services, navigation, onOpenTab, element };
}

async function open(options: Parameters<typeof setup>[0] = {}) {
  const made = setup(options);
  const view = render(made.element(0));
  await act(() => flushIo());
  return { ...made, view };
}

const current = () => screen.getAllByRole('button', { name: /^Banner \d+ of \d+$/ }).find((dot) => dot.getAttribute('aria-current') === 'true')?.getAttribute('aria-label');
const strip = () => screen.getByTestId('banner-strip');
const slides = () => Array.from(strip().children) as HTMLElement[];
const seen = () => backend.to('POST', '/banners/seen').map((request) => request.body);

describe('the banners shown', () => {
  it.each<[string, ScriptedReply]>([
    ['an empty list', { json: { banners: [] } }],
    ['no list in the reply', { json: { message: 'ok' } }],
    ['a failed list', { status: 500, json: { message: 'down' } }],
    ['no network', { networkError: 'Failed to fetch' }],
  ])('%s: the three built-in banners, nothing reported as seen', async (_case, reply) => {
    backend.on('GET', '/banners', reply);
    await open();
    expect(slides().map((slide) => slide.getAttribute('aria-label'))).toEqual(BUILT_IN_TITLES);
    expect(slides().every((slide) => slide.getAttribute('role') === 'link')).toBe(true);
    expect(strip().textContent).toBe('');
    expect(seen()).toEqual([]);
  });

  it("the backend's banners in its order, all reported as seen once per load", async () => {
    backend.on('GET', '/banners', { json: { banners: THREE } }).on('POST', '/banners/seen', { json: { ok: true } });
    const { view, element } = await open();
    expect(slides().map((slide) => slide.getAttribute('aria-label'))).toEqual(['Mock exam week', 'Weekly challenge', 'Set texts']);
    expect(slides()[1]?.querySelector('img')?.getAttribute('src')).toBe('http://127.0.0.1:4780/media/banner-mock.svg');
    expect(seen()).toEqual([{ ids: [1, 'b2', 3] }]);

    view.rerender(element(0));
    await act(() => flushIo());
    expect(seen()).toHaveLength(1);

    view.rerender(element(1));
    await act(() => flushIo());
    expect(backend.to('GET', '/banners')).toHaveLength(2);
    expect(seen()).toHaveLength(2);
  });

  it('shows the caption unless showText is false', async () => {
    backend.on('GET', '/banners', {
      json: {
        banners: [
          { id: 1, title: 'Mock exam week', subtitle: 'Three full papers', linkType: 'none' },
          { id: 2, title: 'Hidden words', subtitle: 'Still labelled', linkType: 'none', showText: false },
        ],
      },
    }).on('POST', '/banners/seen', { json: {} });
    await open();
    const [first, second] = slides();
    expect(first?.textContent).toBe('Mock exam weekThree full papers');
    expect(second?.textContent).toBe('');
    expect(second?.getAttribute('aria-label')).toBe('Hidden words. Still labelled');
  });

  it('drops a list that comes after the strip is gone', async () => {
    let answer!: (reply: ScriptedReply) => void;
    backend.on('GET', '/banners', () => new Promise<ScriptedReply>((resolve) => (answer = resolve)));
    const { view, services } = await open();
    view.unmount();
    answer({ json: { banners: THREE } });
    await act(() => flushIo());
    expect(seen()).toEqual([]);
    expect(services.pictureSize).not.toHaveBeenCalled();
  });
});

describe('a tap', () => {
  const tapCases: [string, Record<string, unknown>, { opened?: string; tab?: string; screen?: string; clicked: boolean }][] = [
    ['an https store link on a banner leading nowhere opens the store page', { linkType: 'none', storeLinks: { android: 'https://play.example/app' } }, { opened: 'https://play.example/app', clicked: true }],
    ['an http address only reports the click', { linkType: 'url', linkTarget: 'http://example.org/week' }, { clicked: true }],
    ['an https address in capitals opens', { linkType: 'url', linkTarget: 'HTTPS://example.org/week' }, { opened: 'HTTPS://example.org/week', clicked: true }],
    ['a tab link switches the tab', { linkType: 'screen', linkTarget: 'notes' }, { tab: 'Study', clicked: true }],
    ['a screen link opens the screen', { linkType: 'screen', linkTarget: 'games' }, { screen: 'Games', clicked: true }],
    ['a banner without id reports no click', { id: undefined, linkType: 'url', linkTarget: 'https://example.org' }, { opened: 'https://example.org', clicked: false }],
    ['a banner leading nowhere does nothing', { linkType: 'none' }, { clicked: false }],
  ];

  it.each(tapCases)('%s', async (_case, fields, expected) => {
    backend
      .on('GET', '/banners', { json: { banners: [{ id: 'x/1', title: 'Offer', imageUrl: 'https://cdn.example/o.jpg', ratio: 2, ...fields }] } })
      .on('POST', '/banners/seen', { json: {} })
      .on('POST', '/banners/x%2F1/click', { json: {} });
    const { services, navigation, onOpenTab } = await open();
    fireEvent.click(screen.getByLabelText('Offer'));
    await act(() => flushIo());
    const reported = backend.requests.filter((request) => request.path.endsWith('/click')).map((request) => [request.path, request.body]);
    expect(reported).toEqual(expected.clicked ? [['/banners/x%2F1/click', {}]] : []);
    expect(vi.mocked(services.openOutside).mock.calls).toEqual(expected.opened ? [[expected.opened]] : []);
    expect(onOpenTab.mock.calls).toEqual(expected.tab ? [[expected.tab]] : []);
    expect(navigation.navigate.mock.calls.map(([name]) => name as unknown)).toEqual(expected.screen ? [expected.screen] : []);
  });

  it('opens the web site from a built-in banner, reporting nothing', async () => {
    backend.on('GET', '/banners', { json: { banners: [] } });
    const { services } = await open();
    fireEvent.keyDown(screen.getByRole('link', { name: BUILT_IN_TITLES[1] }), { key: 'Enter' });
    expect(services.openOutside).toHaveBeenCalledWith(DEFAULT_WEBSITE_URL);
    expect(backend.requests.map((request) => request.path)).toEqual(['/banners']);
  });
});

describe('size', () => {
  it.each<[string, number, Record<string, unknown>, number]>([
    ['a first banner at ratio 4 shows at ratio 3', 600, { ratio: 4 }, 200],
    ['a 1000-wide strip at ratio 2 is 240 high, not 500', 1000, { ratio: 2 }, 240],
    ['a measured picture gives its ratio', 500, {}, 200],
  ])('%s', async (_case, width, fields, height) => {
    stripWidth(width);
    backend.on('GET', '/banners', { json: { banners: [{ id: 1, title: 'A', imageUrl: 'https://cdn.example/a.jpg', ...fields }] } }).on('POST', '/banners/seen', { json: {} });
    await open({ pictureSize: () => Promise.resolve({ width: 750, height: 300 }) });
    const slide = slides()[0];
    expect(slide?.style.width).toBe(`${String(width)}px`);
    expect(slide?.style.height).toBe(`${String(height)}px`);
    expect(slide?.querySelector('img')?.style.objectFit).toBe('cover');
  });

  it('asks for a picture\'s size once', async () => {
    const pictureSize = vi.fn(() => Promise.resolve({ width: 0, height: 0 }));
    backend.on('GET', '/banners', { json: { banners: [{ id: 1, title: 'A', imageUrl: 'https://cdn.example/a.jpg' }, { id: 2, title: 'B', imageUrl: 'https://cdn.example/a.jpg', ratio: 2 }] } }).on('POST', '/banners/seen', { json: {} });
    stripWidth(300);
    const { view, element } = await open({ pictureSize });
    view.rerender(element(1));
    await act(() => flushIo());
    expect(pictureSize.mock.calls).toEqual([['https://cdn.example/a.jpg']]);
    // A size of nothing gives no ratio, so the default of 2 holds.
    expect(slides()[0]?.style.height).toBe('150px');
  });
});

describe('moving and turning', () => {
  async function openThree(options: Parameters<typeof setup>[0] = {}) {
    stripWidth(400);
    backend.on('GET', '/banners', { json: { banners: THREE } }).on('POST', '/banners/seen', { json: {} });
    return open(options);
  }

  it('one banner: no arrows, no dots, no turning', async () => {
    backend.on('GET', '/banners', { json: { banners: [THREE[0]] } }).on('POST', '/banners/seen', { json: {} });
    await open();
    expect(screen.queryByRole('button', { name: 'Next banner' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Previous banner' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Banner / })).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('turns every 5 s, wrapping round, and keeps the strip on the current banner', async () => {
    await openThree();
    expect(current()).toBe('Banner 1 of 3');
    await act(() => advance(4900));
    expect(current()).toBe('Banner 1 of 3');
    await act(() => advance(100));
    expect(current()).toBe('Banner 2 of 3');
    expect(strip().scrollLeft).toBe(400);
    await act(() => advance(10_000));
    expect(current()).toBe('Banner 1 of 3');
    expect(strip().scrollLeft).toBe(0);
  });

  it.each<[string, () => void, string, string]>([
    ['the next arrow', () => fireEvent.click(screen.getByRole('button', { name: 'Next banner' })), 'Banner 2 of 3', 'Banner 3 of 3'],
    ['the previous arrow, round to the last', () => fireEvent.click(screen.getByRole('button', { name: 'Previous banner' })), 'Banner 3 of 3', 'Banner 1 of 3'],
    ['a dot', () => fireEvent.click(screen.getByRole('button', { name: 'Banner 2 of 3' })), 'Banner 2 of 3', 'Banner 3 of 3'],
    [
      'a swipe that comes to rest',
      () => {
        strip().scrollLeft = 790;
        fireEvent.scroll(strip());
      },
      'Banner 3 of 3',
      'Banner 1 of 3',
    ],
  ])('%s moves, and the next turn comes 12 s after it', async (_case, move, moved, next) => {
    await openThree();
    await act(() => advance(3000));
    act(move);
    await act(() => advance(11_900));
    expect(current()).toBe(moved);
    await act(() => advance(300));
    expect(current()).toBe(next);
  });

  it('does not take the scrolling of its own turns for a move', async () => {
    await openThree();
    await act(() => advance(5000));
    expect(current()).toBe('Banner 2 of 3');
    fireEvent.scroll(strip());
    await act(() => advance(5000));
    expect(current()).toBe('Banner 3 of 3');
  });

  it('never turns by itself while reduce-motion is on, following the setting as it changes', async () => {
    const reducedMotion = motion(true);
    await openThree({ reducedMotion });
    await act(() => advance(20_000));
    expect(current()).toBe('Banner 1 of 3');
    act(() => {
      reducedMotion.set(false);
    });
    await act(() => advance(5000));
    expect(current()).toBe('Banner 2 of 3');
    act(() => {
      reducedMotion.set(true);
    });
    await act(() => advance(20_000));
    expect(current()).toBe('Banner 2 of 3');
  });
});
