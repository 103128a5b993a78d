// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  closeSpan,
  endViewing,
  lessonItemId,
  lessonPosition,
  newViewing,
  nextLesson,
  readTime,
  resumeBannerText,
  resumeStart,
  savedPosition,
  stateName,
  thumbnailUrls,
  videoLength,
  viewingVisit,
  watchUrl,
  youTubeId,
  type VideoLesson,
} from './videoRules';

const ID = 'dQw4w9WgXcQ';

describe('youTubeId', () => {
  it.each([
    [ID, ID],
    [`  ${ID}  `, ID],
    [`https://youtu.be/${ID}?t=4`, ID],
    [`https://www.youtube.com/embed/${ID}`, ID],
    [`https://www.youtube.com/shorts/${ID}`, ID],
    [`https://www.youtube.com/live/${ID}`, ID],
    [`https://www.youtube.com/v/${ID}`, ID],
    [`https://www.youtube.com/e/${ID}`, ID],
    [`https://www.youtube.com/watch?v=${ID}`, ID],
    [`https://www.youtube.com/watch?list=PL1&v=${ID}&t=3`, ID],
    [`https://youtu.be/${ID}extra`, ID],
  ])('%s gives the id', (value, id) => {
    expect(youTubeId(value)).toBe(id);
  });

  it.each<[string | null, string]>([
    ['', 'empty'],
    [null, 'null'],
    ['dQw4w9WgXc', 'ten characters'],
    ['dQw4w9WgXcQQ', 'twelve characters'],
    [`https://www.youtube.com/watch?xv=${ID}`, 'a key that only ends in v'],
    ['https://youtu.be/short', 'too few id characters after the marker'],
    ['https://example.com/video.mp4', 'no marker'],
  ])('%s gives none (%s)', (value) => {
    expect(youTubeId(value)).toBeNull();
  });
});

describe('addresses', () => {
  it('offers the medium picture before the larger one', () => {
    expect(thumbnailUrls(ID, 'https://img.test')).toEqual([`https://img.test/vi/${ID}/mqdefault.jpg`, `https://img.test/vi/${ID}/hqdefault.jpg`]);
    expect(thumbnailUrls(null)).toEqual([]);
  });

  it.each([
    [0, `https://w.test/watch?v=${ID}`],
    [5, `https://w.test/watch?v=${ID}`],
    [65.7, `https://w.test/watch?v=${ID}&t=65s`],
  ])('watch address from %s s', (start, address) => {
    expect(watchUrl(ID, start, 'https://w.test')).toBe(address);
  });

  it('has no watch address without an id', () => {
    expect(watchUrl(null, 30)).toBeNull();
  });
});

describe('videoLength', () => {
  it.each([
    [0, null],
    [-4, null],
    ['soon', null],
    [undefined, null],
    [59.9, '0:59'],
    [61, '1:01'],
    ['600', '10:00'],
    [3600, '1:00:00'],
    [3725, '1:02:05'],
  ])('%s reads %s', (seconds, text) => {
    expect(videoLength(seconds)).toBe(text);
  });
});

describe('stateName', () => {
  it.each([
    [-1, 'unstarted'],
    [0, 'ended'],
    [1, 'playing'],
    [2, 'paused'],
    [3, 'buffering'],
    [5, 'video cued'],
    [7, '7'],
  ])('%i is %s', (code, name) => {
    expect(stateName(code)).toBe(name);
  });
});

describe('lessonItemId', () => {
  it.each([
    [{ id: 42, youtubeUrl: ID }, '42'],
    [{ id: '', youtubeUrl: `https://youtu.be/${ID}` }, ID],
    [{ id: '', youtubeUrl: 'not a video' }, 'not a video'],
  ])('%o is keyed %s', (lesson, key) => {
    expect(lessonItemId(lesson)).toBe(key);
  });
});

describe('resumeStart', () => {
  it.each([
    ['10 s or less starts over', { position: 10, total: 900 }, 900, 0],
    ['600 of 900 resumes', { position: 600.8, total: 900 }, 900, 600],
    ['within the last 15 s starts over', { position: 890, total: 900 }, 900, 0],
    ['no stored total uses the lesson length', { position: 890 }, 900, 0],
    ['no length at all resumes above 10 s', { position: 890 }, undefined, 890],
    ['no point starts over', null, 900, 0],
  ])('%s', (_case, point, duration, start) => {
    expect(resumeStart(point, duration).start).toBe(start);
  });

  it('keeps the furthest share reached even when starting over', () => {
    expect(resumeStart({ position: 5, total: 900, progress: 0.5 }, 900).furthest).toBe(450);
    expect(resumeStart({ position: 600, total: 900, progress: 0.1 }, 900).furthest).toBe(600);
  });

  it('words the banner', () => {
    expect(resumeBannerText(600)).toBe('Picks up at 10:00, where you stopped.');
  });
});

const lesson: VideoLesson = { id: 7, title: 'Moles', youtubeUrl: `https://youtu.be/${ID}`, duration: 900 };

describe('viewing records', () => {
  it('counts a playing span in seconds and closes it once', () => {
    const record = closeSpan({ ...newViewing(lesson), playingSince: 1000 }, 4000);
    expect(record).toMatchObject({ watched: 3, playingSince: null });
    expect(closeSpan(record, 9000).watched).toBe(3);
  });

  it('takes only finite times and positive lengths from the player', () => {
    const record = readTime({ ...newViewing(lesson), furthest: 500 }, 300, 0);
    expect(record).toMatchObject({ position: 300, furthest: 500, duration: 900 });
    expect(readTime(record, Number.NaN, 950)).toMatchObject({ position: 300, duration: 950 });
  });

  it('saves the position in whole seconds with the share reached', () => {
    const record = { ...newViewing(lesson), position: 450.6, furthest: 450.6 };
    expect(savedPosition(lesson, record)).toEqual({
      kind: 'video',
      itemId: '7',
      title: 'Moles',
      position: 450,
      total: 900,
      progress: 450.6 / 900,
      url: lesson.youtubeUrl,
      params: { video: lesson },
    });
  });

  it('saves no total or share for an unknown length', () => {
    const unknown = { ...lesson, duration: undefined };
    expect(savedPosition(unknown, newViewing(unknown))).toMatchObject({ total: null, progress: null });
  });

  it('keeps a finished lesson complete, back at the start', () => {
    const finished = endViewing({ ...newViewing(lesson), position: 899, furthest: 899, watched: 899 });
    expect(savedPosition(lesson, finished)).toMatchObject({ position: 0, progress: 1, total: 900 });
    expect(viewingVisit(lesson, finished)).toMatchObject({ position: 0, progress: 1, seconds: 899 });
  });

  it('records nothing when nothing was watched, and a share capped at 1', () => {
    expect(viewingVisit(lesson, newViewing(lesson))).toBeNull();
    expect(viewingVisit(lesson, { ...newViewing(lesson), position: 950, furthest: 950, watched: 3 })).toMatchObject({ position: 950, progress: 1, seconds: 3 });
  });
});

describe('playlist', () => {
  const a = { id: 1, title: 'A', youtubeUrl: ID };
  const gap = { id: 2, title: 'B' };
  const c = { id: 3, title: 'C', youtubeUrl: ID };

  it.each([
    [a, c],
    [c, null],
    [gap, c],
  ])('after %o comes %o', (current, next) => {
    expect(nextLesson([a, gap, c], current)).toEqual(next);
  });

  it('numbers the lesson only in a longer playlist that holds it', () => {
    expect(lessonPosition([a, gap, c], c)).toBe('Lesson 3 of 3');
    expect(lessonPosition([a], a)).toBeNull();
    expect(lessonPosition([a, gap], c)).toBeNull();
  });
});
