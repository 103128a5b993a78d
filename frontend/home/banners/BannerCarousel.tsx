import { type CSSProperties, type KeyboardEvent, useEffect, useRef, useState } from 'react';
import { openExternalUrl } from '../../desktop/openExternalUrl';
import type { NavigationActions } from '../../shell/navigation/StackNavigator';
import type { TabName } from '../../shell/navigation/routes';
import { type ReducedMotionSource, systemReducedMotion, useReducedMotion } from '../../shell/reducedMotion';
import { openAppLink } from '../../shell/root/appLinks';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useWindowWidth } from '../../shell/useDesktop';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import {
  bannerLabel,
  bannerRole,
  bannersToShow,
  type HomeBanner,
  type MeasuredRatios,
  measuredRatio,
  nextIndex,
  picturesToMeasure,
  restingIndex,
  seenIds,
  slideHeight,
  slideRatio,
  slideWidth,
  tapAction,
  turnsByItself,
} from './bannerRules';
import { type BannerService, bannerService } from './bannerService';
import { BUILT_IN_BANNERS } from './builtInBanners';
import { type PictureSize, pictureSize } from './pictureSize';
import { useAutoTurn } from './useAutoTurn';

export interface BannerCarouselServices extends BannerService {
  openOutside: (url: string) => Promise<void>;
  pictureSize: (url: string) => Promise<PictureSize>;
}

const SERVICES: BannerCarouselServices = { ...bannerService, openOutside: openExternalUrl, pictureSize };

/** How long the strip must stay still before a swipe counts as come to rest. */
const REST_MS = 150;

const systemNow = () => Date.now();

const { regular: REGULAR, bold: BOLD } = FONT;

export interface BannerCarouselProps {
  navigation: Pick<NavigationActions, 'navigate' | 'canOpen'>;
  /** Switches the main tabs, for app links that name a tab. */
  onOpenTab?: (tab: TabName) => void;
  /** The banners are loaded again whenever this changes. */
  refreshKey?: unknown;
  services?: BannerCarouselServices;
  reducedMotion?: ReducedMotionSource;
  now?: () => number;
}

async function measureAll(urls: readonly string[], measure: BannerCarouselServices['pictureSize']): Promise<Record<string, number | null>> {
  const sizes = await Promise.allSettled(urls.map((url) => measure(url)));
  return Object.fromEntries(
    urls.map((url, at) => {
      const size = sizes[at];
      return [url, size?.status === 'fulfilled' ? measuredRatio(size.value.width, size.value.height) : null];
    }),
  );
}

export function BannerCarousel({
  navigation,
  onOpenTab,
  refreshKey,
  services = SERVICES,
  reducedMotion = systemReducedMotion,
  now = systemNow,
}: BannerCarouselProps) {
  const { theme } = useTheme();
  const reduced = useReducedMotion(reducedMotion);
  const windowWidth = useWindowWidth();
  const load = useLatestRequest();
  const measure = useLatestRequest();
  const [received, setReceived] = useState<readonly HomeBanner[] | null>(null);
  const [measured, setMeasured] = useState<MeasuredRatios>({});
  const [index, setIndex] = useState(0);
  const [stripWidth, setStripWidth] = useState<number | null>(null);
  const frame = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const restTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    void load(
      () => services.fetchBanners(),
      (list) => {
        setReceived(list);
        if (list.length > 0) void services.reportSeen(seenIds(list));
      },
      () => {
        setReceived([]);
      },
    );
  }, [load, services, refreshKey]);

  const banners = received === null ? null : bannersToShow(received, BUILT_IN_BANNERS);
  const shown = banners ?? [];
  const count = shown.length;
  const current = Math.min(index, Math.max(0, count - 1));
  const width = slideWidth(stripWidth, windowWidth);
  const height = slideHeight(width, slideRatio(shown, measured));

  useEffect(() => {
    if (!banners) return;
    const urls = picturesToMeasure(banners, measured);
    if (urls.length === 0) return;
    void measure(
      () => measureAll(urls, services.pictureSize),
      (ratios) => {
        setMeasured((known) => ({ ...known, ...ratios }));
      },
    );
  }, [banners, measured, measure, services]);

  useEffect(() => {
    const element = frame.current;
    if (!element) return;
    const take = (known: number) => {
      if (known > 0) setStripWidth(known);
    };
    take(element.clientWidth);
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver((entries) => {
      for (const entry of entries) take(entry.contentRect.width);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
    };
  }, []);

  const noteMove = useAutoTurn(
    turnsByItself(count, reduced),
    () => {
      setIndex((at) => nextIndex(at, count));
    },
    now,
  );

  // Keeps the strip on the current banner when it changes for any reason but a swipe.
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const left = current * width;
    if (Math.abs(element.scrollLeft - left) < 1) return;
    if (typeof element.scrollTo === 'function') element.scrollTo({ left, behavior: reduced ? 'auto' : 'smooth' });
    else element.scrollLeft = left;
  }, [current, width, reduced, banners]);

  // What a scroll coming to rest is measured against, as of the latest render.
  const view = useRef({ current, width, count, noteMove });
  useEffect(() => {
    view.current = { current, width, count, noteMove };
  });
  useEffect(
    () => () => {
      clearTimeout(restTimer.current);
    },
    [],
  );

  const onScroll = () => {
    clearTimeout(restTimer.current);
    restTimer.current = setTimeout(() => {
      const element = scroller.current;
      if (!element) return;
      const latest = view.current;
      // The strip's own turns end on the current banner; resting anywhere else is the student's swipe.
      const at = restingIndex(element.scrollLeft, latest.width, latest.count);
      if (at === latest.current) return;
      latest.noteMove();
      setIndex(at);
    }, REST_MS);
  };

  const moveTo = (target: number) => {
    noteMove();
    setIndex(nextIndex(target, count, 0));
  };

  const tap = (banner: HomeBanner) => {
    const action = tapAction(banner);
    if (!action) return;
    if (action.report !== null) void services.reportClick(action.report);
    const open = action.open;
    if (open?.kind === 'outside') {
      services.openOutside(open.url).catch(() => undefined);
    } else if (open?.kind === 'appLink') {
      openAppLink(navigation, open.key, { onOpenTab });
    }
  };

  const radius = 16;
  const several = count >= 2;

  // The arrows sit in the row under the pictures, beside the dots: over a picture they would hide
  // its words, which a narrow side column brings right to its edges.
  const arrow: CSSProperties = {
    flexShrink: 0,
    width: 32,
    height: 32,
    borderRadius: 16,
    border: `1px solid ${theme.border}`,
    padding: 0,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    background: theme.card,
    cursor: 'pointer',
  };

  // The frame stays while its content changes, so the strip's width is measured on one element.
  if (!banners) {
    return (
      <div ref={frame}>
        <div aria-hidden="true" style={{ height, borderRadius: radius, background: theme.tint }} />
      </div>
    );
  }
  return (
    <div ref={frame}>
      <div
        ref={scroller}
        data-testid="banner-strip"
        onScroll={onScroll}
        style={{
          display: 'flex',
          overflowX: 'auto',
          overflowY: 'hidden',
          scrollSnapType: 'x mandatory',
          scrollbarWidth: 'none',
          overscrollBehaviorX: 'contain',
          borderRadius: radius,
        }}
      >
        {shown.map((banner) => (
          <Slide key={banner.key} banner={banner} width={width} height={height} background={theme.tint} onTap={tap} />
        ))}
      </div>
      {several ? (
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 6, marginTop: 8 }}>
          <button
            type="button"
            aria-label="Previous banner"
            style={{ ...arrow, marginRight: 6 }}
            onClick={() => {
              moveTo(current - 1);
            }}
          >
            <Icon name="chevron-back" size={18} color={theme.text} />
          </button>
          {shown.map((banner, at) => (
            <button
              key={banner.key}
              type="button"
              aria-label={`Banner ${String(at + 1)} of ${String(count)}`}
              aria-current={at === current ? 'true' : undefined}
              onClick={() => {
                moveTo(at);
              }}
              style={{
                width: at === current ? 20 : 8,
                height: 8,
                borderRadius: 4,
                border: 'none',
                padding: 0,
                background: at === current ? theme.primary : theme.border,
                cursor: 'pointer',
                transition: reduced ? undefined : 'width 200ms ease',
              }}
            />
          ))}
          <button
            type="button"
            aria-label="Next banner"
            style={{ ...arrow, marginLeft: 6 }}
            onClick={() => {
              moveTo(current + 1);
            }}
          >
            <Icon name="chevron-forward" size={18} color={theme.text} />
          </button>
        </div>
      ) : null}
    </div>
  );
}

interface SlideProps {
  banner: HomeBanner;
  width: number;
  height: number;
  background: string;
  onTap: (banner: HomeBanner) => void;
}

function Slide({ banner, width, height, background, onTap }: SlideProps) {
  const role = bannerRole(banner);
  const responds = tapAction(banner) !== null;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter' || (role === 'button' && event.key === ' ')) {
      event.preventDefault();
      onTap(banner);
    }
  };
  return (
    <div
      role={role}
      aria-label={bannerLabel(banner)}
      tabIndex={responds ? 0 : undefined}
      onClick={
        responds
          ? () => {
              onTap(banner);
            }
          : undefined
      }
      onKeyDown={responds ? onKeyDown : undefined}
      style={{
        position: 'relative',
        flex: `0 0 ${String(width)}px`,
        width,
        height,
        overflow: 'hidden',
        scrollSnapAlign: 'start',
        background,
        cursor: responds ? 'pointer' : 'default',
      }}
    >
      {banner.imageUrl ? (
        <img
          src={banner.imageUrl}
          alt=""
          draggable={false}
          style={{ display: 'block', width: '100%', height: '100%', objectFit: 'cover' }}
        />
      ) : null}
      {banner.showText && (banner.title !== '' || banner.subtitle) ? (
        <div
          style={{
            position: 'absolute',
            left: 0,
            right: 0,
            bottom: 0,
            padding: '24px 16px 12px',
            background: 'linear-gradient(to bottom, rgba(15, 23, 42, 0), rgba(15, 23, 42, 0.72))',
            color: '#FFFFFF',
          }}
        >
          {banner.title !== '' ? (
            <div style={{ fontFamily: BOLD, fontSize: 16, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>{banner.title}</div>
          ) : null}
          {banner.subtitle ? (
            <div style={{ fontFamily: REGULAR, fontSize: 13, marginTop: 2, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', opacity: 0.9 }}>
              {banner.subtitle}
            </div>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
