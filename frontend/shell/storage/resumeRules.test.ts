// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { type MediaEntries, type MediaResumePoint, keepNewest, mediaProgress, mergeMediaPoint, resumableMedia, snapshotExpired } from './resumeRules';

const point = (overrides: Partial<MediaResumePoint>): MediaResumePoint => ({
  kind: 'pdf',
  itemId: '1',
  title: 'Organic chemistry notes',
  position: 3,
  total: 20,
  progress: 0.5,
  url: 'https://files.example.ng/a.pdf',
  params: { url: 'https://files.example.ng/a.pdf', title: 'Organic chemistry notes' },
  updatedAt: 1000,
  ...overrides,
});

describe('merging a saved position', () => {
  const old = point({ position: 12, progress: 0.6 });

  it.each<[string, Parameters<typeof mergeMediaPoint>[1], Partial<MediaResumePoint>]>([
    ['a lower progress keeps the higher one and takes the new page', { kind: 'pdf', itemId: 1, position: 4, progress: 0.2 }, { position: 4, progress: 0.6 }],
    ['only kind, id and position keep title, total, url and params', { kind: 'pdf', itemId: '1', position: 5 }, { ...old, position: 5 }],
    ['position 0 counts as given', { kind: 'pdf', itemId: 1, position: 0 }, { position: 0 }],
    ['an empty title keeps the old one', { kind: 'pdf', itemId: 1, title: '' }, { title: old.title }],
    ['unreadable progress counts as 0', { kind: 'pdf', itemId: 1, progress: 'lots' }, { progress: 0.6 }],
    ['a higher progress wins', { kind: 'pdf', itemId: 1, progress: '0.8' }, { progress: 0.8 }],
  ])('%s', (_name, input, expected) => {
    expect(mergeMediaPoint(old, input, 5000)).toEqual({ ...old, ...expected, itemId: '1', updatedAt: 5000 });
  });

  it('fills a first save with defaults', () => {
    expect(mergeMediaPoint(undefined, { kind: 'video', itemId: 0 }, 7)).toEqual({
      kind: 'video',
      itemId: '0',
      title: '',
      position: 0,
      total: null,
      progress: 0,
      url: null,
      params: null,
      updatedAt: 7,
    });
  });
});

describe('keeping the newest', () => {
  it('drops the entries with the oldest save time beyond the limit', () => {
    const entries: MediaEntries = {};
    for (let n = 1; n <= 31; n += 1) entries[`pdf:${String(n)}`] = point({ itemId: String(n), updatedAt: n === 7 ? 1 : 100 + n });
    const kept = keepNewest(entries);
    expect(Object.keys(kept)).toHaveLength(30);
    expect(kept).not.toHaveProperty('pdf:7');
  });
});

describe('progress per item', () => {
  it.each<[string, Partial<MediaResumePoint>, number]>([
    ['position over total when further', { position: 300, total: 600, progress: 0.3 }, 0.5],
    ['stored progress without a total', { position: 300, total: null, progress: 0.3 }, 0.3],
    ['stored progress when further', { position: 60, total: 600, progress: 0.4 }, 0.4],
    ['capped at 1', { position: 700, total: 600, progress: 0 }, 1],
    ['a total of 0', { position: 5, total: 0, progress: 0.1 }, 0.1],
  ])('%s', (_name, overrides, share) => {
    const entries = { 'video:a': point({ kind: 'video', itemId: 'a', ...overrides }), 'pdf:1': point({}) };
    expect(mediaProgress(entries, 'video')).toEqual({ a: share });
  });
});

describe('listing resumable media', () => {
  it('lists a device entry once, over the account position for the same item', () => {
    const entries = { 'pdf:1234': point({ itemId: '1234', position: 3, progress: 0.5 }) };
    const listed = resumableMedia(entries, [{ kind: 'pdf', itemId: 1234, position: 40, url: 'https://x.example/a.pdf', updatedAt: '2030-01-01T00:00:00Z' }]);
    expect(listed).toHaveLength(1);
    expect(listed[0]?.position).toBe(3);
  });

  it.each<[string, Partial<MediaResumePoint>]>([
    ['position 0', { position: 0 }],
    ['progress 0.97', { progress: 0.97 }],
    ['neither params nor url', { params: null, url: null }],
  ])('leaves out a device entry at %s', (_name, overrides) => {
    expect(resumableMedia({ 'pdf:1': point(overrides) }, [])).toEqual([]);
  });

  it('adds account positions with a url, newest first, and never one without', () => {
    const listed = resumableMedia({ 'pdf:1': point({ updatedAt: Date.parse('2026-01-02T00:00:00Z') }) }, [
      { kind: 'video', itemId: 'v1', position: 90, progress: 0.2, url: 'https://video.example/v1', updatedAt: '2026-01-03T00:00:00Z' },
      { kind: 'video', itemId: 'v2', position: 90, url: null, updatedAt: '2026-01-04T00:00:00Z' },
      { kind: 'pdf', itemId: 9, position: 2, url: 'https://x.example/9.pdf' },
    ]);
    expect(listed.map((entry) => `${entry.kind}:${entry.itemId}`)).toEqual(['video:v1', 'pdf:1', 'pdf:9']);
    expect(listed[0]).toMatchObject({ title: '', total: null, params: null, updatedAt: Date.parse('2026-01-03T00:00:00Z') });
    expect(listed[2]?.updatedAt).toBe(0);
  });
});

describe('snapshot expiry', () => {
  const week = 604_800_000;
  it.each<[string, unknown, number, boolean]>([
    ['saved exactly 7 days ago', 1000, 1000 + week, false],
    ['one millisecond later', 1000, 1001 + week, true],
    ['without a save time', undefined, week + 1, true],
  ])('%s', (_name, savedAt, now, expired) => {
    expect(snapshotExpired(savedAt, now)).toBe(expired);
  });
});
