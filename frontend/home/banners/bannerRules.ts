// The rules of the Home banner strip: the backend's reply read into shown banners, what a tap
// does, the slides' size and the automatic turning.
import { type Id, idText } from '../../shell/ids';
import { isRecord, nonEmptyText } from '../../shell/json';
import { resolveMediaUrl } from '../../shell/session/mediaUrl';

export type BannerLinkType = 'url' | 'screen' | 'none';

export interface StoreLinks {
  android?: string;
  ios?: string;
}

/** A banner as the strip shows it. */
export interface HomeBanner {
  /** The id as text; unique within one list. */
  key: string;
  /** The backend's id, as it came; null for a banner without one. */
  id: Id | null;
  /** The picture's absolute address, or null without one. */
  imageUrl: string | null;
  title: string;
  subtitle: string | null;
  linkType: BannerLinkType;
  linkTarget: string;
  storeLinks: StoreLinks;
  /** Width ÷ height of the picture, when the backend says. */
  ratio: number | null;
  showText: boolean;
}

function idOf(value: unknown): Id | null {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  return nonEmptyText(value) ?? null;
}

function positive(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null;
}

function linkTypeOf(value: unknown): BannerLinkType {
  return value === 'url' || value === 'screen' ? value : 'none';
}

function storeLinksOf(value: unknown): StoreLinks {
  if (!isRecord(value)) return {};
  const links: StoreLinks = {};
  if (typeof value.android === 'string') links.android = value.android;
  if (typeof value.ios === 'string') links.ios = value.ios;
  return links;
}

/** The banners of a GET "/banners" reply, in the backend's order; anything but a list under `banners` is none. */
export function normaliseBanners(reply: unknown, rootUrl?: string): HomeBanner[] {
  const items = isRecord(reply) && Array.isArray(reply.banners) ? (reply.banners as unknown[]) : [];
  const used = new Set<string>();
  const banners: HomeBanner[] = [];
  items.forEach((item, index) => {
    if (!isRecord(item)) return;
    const id = idOf(item.id);
    // Keys name slides; a missing or repeated id must not make two slides one.
    let key = id === null ? `banner-${String(index)}` : idText(id);
    if (used.has(key)) key = `${key}#${String(index)}`;
    used.add(key);
    banners.push({
      key,
      id,
      imageUrl: resolveMediaUrl(item.imageUrl, rootUrl),
      title: typeof item.title === 'string' ? item.title : '',
      subtitle: nonEmptyText(item.subtitle) ?? null,
      linkType: linkTypeOf(item.linkType),
      linkTarget: typeof item.linkTarget === 'string' ? item.linkTarget : '',
      storeLinks: storeLinksOf(item.storeLinks),
      ratio: positive(item.ratio),
      showText: item.showText !== false,
    });
  });
  return banners;
}

/** The ids to report as seen: every received banner that has one. */
export function seenIds(banners: readonly HomeBanner[]): Id[] {
  return banners.flatMap((banner) => (banner.id === null ? [] : [banner.id]));
}

/** What the strip shows: the backend's banners, or the built-in ones when it gave none. */
export function bannersToShow(received: readonly HomeBanner[], builtIn: readonly HomeBanner[]): readonly HomeBanner[] {
  return received.length > 0 ? received : builtIn;
}

const isHttps = (address: string) => address.toLowerCase().startsWith('https://');

/** The first secure store page, the android one before the ios one. */
export function storeLink(banner: HomeBanner): string | null {
  const { android, ios } = banner.storeLinks;
  if (android !== undefined && isHttps(android)) return android;
  if (ios !== undefined && isHttps(ios)) return ios;
  return null;
}

export type BannerOpening = { kind: 'outside'; url: string } | { kind: 'appLink'; key: string } | null;

export interface BannerTap {
  /** The id to report the click for; null for a banner without one. */
  report: Id | null;
  /** What opens; null when the tap only reports. */
  open: BannerOpening;
}

/** What a tap does; null for a banner that does not respond. */
export function tapAction(banner: HomeBanner): BannerTap | null {
  const store = storeLink(banner);
  if (store === null && banner.linkType === 'none') return null;
  const report = banner.id;
  if (store !== null) return { report, open: { kind: 'outside', url: store } };
  if (banner.linkType === 'screen') return { report, open: { kind: 'appLink', key: banner.linkTarget } };
  return { report, open: isHttps(banner.linkTarget) ? { kind: 'outside', url: banner.linkTarget } : null };
}

export type BannerRole = 'link' | 'button' | 'img';

export function bannerRole(banner: HomeBanner): BannerRole {
  if (storeLink(banner) !== null || banner.linkType === 'url') return 'link';
  if (banner.linkType === 'screen') return 'button';
  return 'img';
}

/** "<title>. <subtitle>", or the title alone. */
export function bannerLabel(banner: HomeBanner): string {
  return [banner.title, banner.subtitle ?? ''].filter((part) => part !== '').join('. ');
}

export const DEFAULT_RATIO = 2;
export const MIN_RATIO = 1.8;
export const MAX_RATIO = 3;
export const MAX_SLIDE_HEIGHT = 240;
/** Room the Home screen leaves beside the strip, used until the strip has been measured. */
export const WINDOW_MARGIN = 40;

/** Measured ratios by picture address; null for a picture that gave none. */
export type MeasuredRatios = Readonly<Record<string, number | null>>;

/** The pictures still to measure: those of banners without a ratio, each once. */
export function picturesToMeasure(banners: readonly HomeBanner[], measured: MeasuredRatios): string[] {
  const urls = banners.flatMap((banner) => (banner.ratio === null && banner.imageUrl !== null ? [banner.imageUrl] : []));
  return [...new Set(urls)].filter((url) => !Object.hasOwn(measured, url));
}

/** The ratio of a measured picture, or null for a size that gives none. */
export function measuredRatio(width: number, height: number): number | null {
  return Number.isFinite(width) && Number.isFinite(height) && width > 0 && height > 0 ? width / height : null;
}

/** One ratio for every slide: the first banner's own or measured ratio, or 2, held between 1.8 and 3. */
export function slideRatio(banners: readonly HomeBanner[], measured: MeasuredRatios): number {
  const first = banners[0];
  const seen = first?.imageUrl ? measured[first.imageUrl] : undefined;
  const ratio = first?.ratio ?? seen ?? DEFAULT_RATIO;
  return Math.min(MAX_RATIO, Math.max(MIN_RATIO, ratio));
}

/** The strip's own width once known, else the window's less the margin. */
export function slideWidth(stripWidth: number | null, windowWidth: number): number {
  return stripWidth !== null && stripWidth > 0 ? stripWidth : Math.max(0, windowWidth - WINDOW_MARGIN);
}

export function slideHeight(width: number, ratio: number): number {
  return Math.min(Math.round(width / ratio), MAX_SLIDE_HEIGHT);
}

export const TURN_MS = 5000;
export const PAUSE_MS = 12_000;

/** The index `step` banners on, wrapping round both ends. */
export function nextIndex(index: number, count: number, step = 1): number {
  if (count <= 0) return 0;
  return (((index + step) % count) + count) % count;
}

/** The banner a strip scrolled to `offset` rests on. */
export function restingIndex(offset: number, width: number, count: number): number {
  if (width <= 0 || count <= 0) return 0;
  return Math.min(count - 1, Math.max(0, Math.round(offset / width)));
}

export function turnsByItself(count: number, reducedMotion: boolean): boolean {
  return count >= 2 && !reducedMotion;
}

/** When the next automatic turn is due: a turn period after the last turn, and never within the pause after the student's last move. */
export function nextTurnAt(lastTurnAt: number, lastMoveAt: number | null): number {
  const afterTurn = lastTurnAt + TURN_MS;
  return lastMoveAt === null ? afterTurn : Math.max(afterTurn, lastMoveAt + PAUSE_MS);
}
