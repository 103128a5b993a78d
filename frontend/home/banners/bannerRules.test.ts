// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  bannerLabel,
  bannerRole,
  type BannerTap,
  type HomeBanner,
  nextIndex,
  nextTurnAt,
  normaliseBanners,
  picturesToMeasure,
  restingIndex,
  seenIds,
  slideHeight,
  slideRatio,
  slideWidth,
  tapAction,
  turnsByItself,
} from './bannerRules';
import { BUILT_IN_BANNERS } from './builtInBanners';

const ROOT = 'http://127.0.0.1:4780';

const banner = (extra: Partial<HomeBanner> = {}): HomeBanner => ({
  key: '1',
  id: 1,
  imageUrl: `${ROOT}/media/banner.svg`,
  title: 'Mock exam week',
  subtitle: null,
  linkType: 'none',
  linkTarget: '',
  storeLinks: {},
  ratio: null,
  showText: true,
  ...extra,
});

describe('reading the list', () => {
  it.each<[string, unknown]>([
    ['no reply', null],
    ['a bare list', [{ id: 1 }]],
    ['banners that are not a list', { banners: { id: 1 } }],
    ['an empty list', { banners: [] }],
    ['only entries that are not banners', { banners: [null, 'x', 3, [1]] }],
  ])('%s gives no banners', (_case, reply) => {
    expect(normaliseBanners(reply, ROOT)).toEqual([]);
  });

  it('reads each field, resolving backend-relative pictures and keeping the order', () => {
    const reply = {
      banners: [
        {
          id: 12,
          imageUrl: '/media/banner-mock.svg',
          title: 'Mock exam week',
          subtitle: 'Three full papers',
          linkType: 'screen',
          linkTarget: 'mock-exam',
          storeLinks: { android: 'https://play.example/app', ios: 7 },
          ratio: 2.4,
          showText: 'no',
        },
        { id: 'b-2', imageUrl: 'https://cdn.example/b.jpg', title: 'Set texts', subtitle: '  ', linkType: 'app', ratio: -1, showText: false },
      ],
    };
    expect(normaliseBanners(reply, ROOT)).toEqual([
      {
        key: '12',
        id: 12,
        imageUrl: `${ROOT}/media/banner-mock.svg`,
        title: 'Mock exam week',
        subtitle: 'Three full papers',
        linkType: 'screen',
        linkTarget: 'mock-exam',
        storeLinks: { android: 'https://play.example/app' },
        ratio: 2.4,
        showText: true,
      },
      {
        key: 'b-2',
        id: 'b-2',
        imageUrl: 'https://cdn.example/b.jpg',
        title: 'Set texts',
        subtitle: null,
        linkType: 'none',
        linkTarget: '',
        storeLinks: {},
        ratio: null,
        showText: false,
      },
    ]);
  });

  it('gives every banner its own key, even without an id or with a repeated one', () => {
    const banners = normaliseBanners({ banners: [{ id: 5 }, { id: '5' }, { title: 'no id' }, { id: '' }] }, ROOT);
    expect(banners.map((b) => b.key)).toEqual(['5', '5#1', 'banner-2', 'banner-3']);
    expect(seenIds(banners)).toEqual([5, '5']);
  });
});

describe('a tap', () => {
  it.each<[string, Partial<HomeBanner>, BannerTap | null]>([
    ['a banner that leads nowhere does not respond', {}, null],
    ['a store link that is not https does not make it respond', { storeLinks: { android: 'http://play.example/app' } }, null],
    ['an https android store link wins over "none"', { storeLinks: { android: 'https://play.example/app' } }, { report: 1, open: { kind: 'outside', url: 'https://play.example/app' } }],
    [
      'android before ios',
      { linkType: 'url', linkTarget: 'https://example.org', storeLinks: { ios: 'https://apps.example/app', android: 'https://play.example/app' } },
      { report: 1, open: { kind: 'outside', url: 'https://play.example/app' } },
    ],
    ['ios when android is not https', { linkType: 'screen', linkTarget: 'games', storeLinks: { android: 'market://app', ios: 'https://apps.example/app' } }, { report: 1, open: { kind: 'outside', url: 'https://apps.example/app' } }],
    ['a screen link opens its app link', { linkType: 'screen', linkTarget: 'notes' }, { report: 1, open: { kind: 'appLink', key: 'notes' } }],
    ['an https address opens outside', { linkType: 'url', linkTarget: 'https://example.org/week' }, { report: 1, open: { kind: 'outside', url: 'https://example.org/week' } }],
    ['https in capitals is still https', { linkType: 'url', linkTarget: 'HTTPS://example.org' }, { report: 1, open: { kind: 'outside', url: 'HTTPS://example.org' } }],
    ['an http address only reports the click', { linkType: 'url', linkTarget: 'http://example.org' }, { report: 1, open: null }],
    ['a script address only reports the click', { linkType: 'url', linkTarget: 'javascript:alert(1)' }, { report: 1, open: null }],
    ['a banner without id reports nothing', { id: null, linkType: 'url', linkTarget: 'https://example.org' }, { report: null, open: { kind: 'outside', url: 'https://example.org' } }],
  ])('%s', (_case, extra, expected) => {
    expect(tapAction(banner(extra))).toEqual(expected);
  });
});

describe('accessibility', () => {
  it.each<[Partial<HomeBanner>, string]>([
    [{ linkType: 'url' }, 'link'],
    [{ storeLinks: { ios: 'https://apps.example/app' } }, 'link'],
    [{ linkType: 'screen', storeLinks: { android: 'https://play.example/app' } }, 'link'],
    [{ linkType: 'screen' }, 'button'],
    [{}, 'img'],
  ])('%j is a %s', (extra, role) => {
    expect(bannerRole(banner(extra))).toBe(role);
  });

  it.each<[Partial<HomeBanner>, string]>([
    [{ subtitle: 'Three full papers' }, 'Mock exam week. Three full papers'],
    [{}, 'Mock exam week'],
  ])('labels %j as "%s"', (extra, label) => {
    expect(bannerLabel(banner(extra))).toBe(label);
  });
});

describe('size', () => {
  const url = `${ROOT}/media/banner.svg`;

  it.each<[string, HomeBanner[], Record<string, number | null>, number]>([
    ['a wide first banner is held at 3', [banner({ ratio: 4 })], {}, 3],
    ['a narrow first banner is held at 1.8', [banner({ ratio: 1.2 })], {}, 1.8],
    ['the built-in pictures show at 1.8', [...BUILT_IN_BANNERS], {}, 1.8],
    ['the first banner decides, not the others', [banner({ ratio: 2.5 }), banner({ key: '2', ratio: 1 })], {}, 2.5],
    ['a measured first picture', [banner()], { [url]: 2.2 }, 2.2],
    ['its own ratio before the measured one', [banner({ ratio: 2.8 })], { [url]: 2.2 }, 2.8],
    ['a picture that gave no size', [banner()], { [url]: null }, 2],
    ['nothing known', [banner()], {}, 2],
    ['no banners', [], {}, 2],
  ])('%s', (_case, banners, measured, ratio) => {
    expect(slideRatio(banners, measured)).toBe(ratio);
  });

  it.each<[number | null, number, number]>([
    [1000, 1280, 1000],
    [null, 1280, 1240],
    [0, 400, 360],
    [null, 20, 0],
  ])('strip %s in a window %i wide: slides %i wide', (strip, window, width) => {
    expect(slideWidth(strip, window)).toBe(width);
  });

  it.each<[number, number, number]>([
    [1000, 2, 240],
    [360, 1.8, 200],
    [361, 2, 181],
    [600, 3, 200],
  ])('%i wide at %f: %i high', (width, ratio, height) => {
    expect(slideHeight(width, ratio)).toBe(height);
  });

  it('measures each picture that has no ratio once', () => {
    const other = `${ROOT}/media/other.svg`;
    const banners = [banner(), banner({ key: '2' }), banner({ key: '3', imageUrl: other }), banner({ key: '4', ratio: 2, imageUrl: 'x' }), banner({ key: '5', imageUrl: null })];
    expect(picturesToMeasure(banners, {})).toEqual([url, other]);
    expect(picturesToMeasure(banners, { [url]: null })).toEqual([other]);
  });
});

describe('turning', () => {
  it.each<[number, number, number, number]>([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, 0, 1],
    [4, 3, 0, 1],
    [0, 0, 1, 0],
  ])('from %i of %i, %i on: %i', (index, count, step, expected) => {
    expect(nextIndex(index, count, step)).toBe(expected);
  });

  it.each<[number, number, number, number]>([
    [0, 300, 3, 0],
    [449, 300, 3, 1],
    [451, 300, 3, 2],
    [5000, 300, 3, 2],
    [-20, 300, 3, 0],
    [100, 0, 3, 0],
  ])('scrolled to %i with slides %i wide (%i banners): banner %i', (offset, width, count, expected) => {
    expect(restingIndex(offset, width, count)).toBe(expected);
  });

  it.each<[number, boolean, boolean]>([
    [1, false, false],
    [2, false, true],
    [3, true, false],
  ])('%i banners, reduce-motion %s: turns %s', (count, reduced, turns) => {
    expect(turnsByItself(count, reduced)).toBe(turns);
  });

  it.each<[number, number | null, number]>([
    [1000, null, 6000],
    [1000, 500, 12_500],
    [20_000, 1000, 25_000],
  ])('last turn %i, last move %s: next turn at %i', (lastTurn, lastMove, due) => {
    expect(nextTurnAt(lastTurn, lastMove)).toBe(due);
  });
});
