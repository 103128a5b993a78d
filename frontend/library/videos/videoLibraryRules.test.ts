// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  blanksAfter,
  embedPageUrl,
  gridColumns,
  lessonLabel,
  lessonsFrom,
  librarySubtitle,
  rowState,
  searchCards,
  searchSubjects,
  subjectMeta,
  subjectVideoCards,
  subjectVideoId,
  topicLine,
  topicsFromLibrary,
  videoSubjectsFrom,
} from './videoLibraryRules';

describe('video subjects', () => {
  it.each([
    ['one lesson', [{ id: 1, name: 'Physics', videoCount: 1 }], '1 free lesson on YouTube'],
    ['counts summed, unreadable ones as 0', [{ id: 1, name: 'A', videoCount: 4 }, { id: 2, name: 'B', videoCount: '8' }, { id: 3, name: 'C', videoCount: 'many' }, { id: 4, name: 'D' }], '12 free lessons on YouTube'],
    ['no lessons', [{ id: 1, name: 'A', videoCount: 0 }], 'Free lessons, subject by subject'],
    ['no subjects', [], 'Free lessons, subject by subject'],
  ])('subtitle with %s', (_, reply, subtitle) => {
    expect(librarySubtitle(videoSubjectsFrom(reply))).toBe(subtitle);
  });

  it('reads anything but a list as no subjects', () => {
    expect(videoSubjectsFrom({ subjects: [{ id: 1, name: 'A' }] })).toEqual([]);
    expect(videoSubjectsFrom(null)).toEqual([]);
  });

  it.each([
    ['topics and lessons', { topicCount: 3, videoCount: 8 }, '3 topics · 8 videos'],
    ['one of each', { topicCount: 1, videoCount: 1 }, '1 topic · 1 video'],
    ['topics without lessons', { topicCount: 2, videoCount: 0 }, 'Videos coming soon'],
    ['no topic count, a description', { videoCount: 5, description: 'Past-question walkthroughs' }, 'Past-question walkthroughs'],
    ['no topic count, no description', { videoCount: 5 }, 'Video lessons'],
  ])('meta line with %s', (_, fields, meta) => {
    const [subject] = videoSubjectsFrom([{ id: 1, name: 'Physics', ...fields }]);
    expect(subject && subjectMeta(subject)).toBe(meta);
  });

  it.each([
    [759, 2],
    [760, 3],
    [1099, 3],
    [1100, 4],
  ])('a %i px window lays the grid out in %i columns', (width, columns) => {
    expect(gridColumns(width)).toBe(columns);
  });

  it.each([
    [5, 2, 1],
    [6, 3, 0],
    [5, 4, 3],
    [0, 4, 0],
  ])('%i cards in %i columns leave %i blanks', (cards, columns, blanks) => {
    expect(blanksAfter(cards, columns)).toBe(blanks);
  });

  it('finds a subject by a trimmed query in any case', () => {
    const subjects = videoSubjectsFrom(['Use of English', 'Mathematics', 'Further Mathematics', 'Physics'].map((name, id) => ({ id, name })));
    expect(searchSubjects(subjects, '  MATH ').map((subject) => subject.name)).toEqual(['Mathematics', 'Further Mathematics']);
    expect(searchSubjects(subjects, '   ')).toHaveLength(4);
  });
});

describe('topics and lesson rows', () => {
  it('takes the library reply’s topics with their lessons, and nothing from other shapes', () => {
    const topics = topicsFromLibrary({
      topics: [
        { id: 't1', title: 'Motion', videos: [{ id: 'v1', title: 'Speed', youtubeUrl: 'https://youtu.be/abcdefghijk', duration: 400, description: { html: 'x' } }, 'junk'] },
        { id: 't2', title: 'Waves', videos: 'none' },
      ],
    });
    expect(topics).toEqual([
      { id: 't1', title: 'Motion', videos: [{ id: 'v1', title: 'Speed', youtubeUrl: 'https://youtu.be/abcdefghijk', duration: 400 }] },
      { id: 't2', title: 'Waves', videos: [] },
    ]);
    expect(topicsFromLibrary({ subject: 'Physics' })).toEqual([]);
    expect(topicsFromLibrary([{ id: 't1', title: 'Motion' }])).toEqual([]);
  });

  it.each([
    ['unavailable', false, 0.5, 'Not available yet', false],
    ['watched to 97 %', true, 0.97, 'Watched', true],
    ['half watched', true, 0.5, '50% watched', true],
    ['just above the floor', true, 0.021, '2% watched', true],
    ['watched to 1 %', true, 0.01, 'Tap to play', false],
    ['never opened', true, undefined, 'Tap to play', false],
  ])('a lesson %s reads its state line', (_, available, share, text, coloured) => {
    expect(rowState(available, share)).toEqual({ text, coloured });
  });

  it('labels a lesson with its length when it has one', () => {
    const [long, unknown] = lessonsFrom([
      { id: 1, title: 'Speed', duration: 125 },
      { id: 2, title: 'Velocity', duration: 0 },
    ]);
    expect(long && lessonLabel(long)).toBe('Play Speed, 2:05');
    expect(unknown && lessonLabel(unknown)).toBe('Play Velocity');
  });

  it.each([
    ['lessons and a description', { videos: [{ id: 1 }, { id: 2 }], description: 'Vectors and scalars' }, '2 lessons · Vectors and scalars'],
    ['one lesson', { videos: [{ id: 1 }] }, '1 lesson'],
    ['no lessons', { videos: [] }, 'Lessons coming soon'],
  ])('a topic with %s', (_, fields, line) => {
    const [topic] = topicsFromLibrary({ topics: [{ id: 't', title: 'Motion', ...fields }] });
    expect(topic && topicLine(topic)).toBe(line);
  });
});

describe('subject topic videos', () => {
  it.each([
    ['a short link', 'https://youtu.be/abcdefghijk?t=30', 'abcdefghijk'],
    ['"v=" after other keys', 'https://www.youtube.com/watch?feature=share&v=abcdefghijk&t=1', 'abcdefghijk'],
    ['the embed path', 'https://www.youtube.com/embed/abcdefghijk?rel=0', 'abcdefghijk'],
    ['"v=" not after "?" or "&"', 'https://www.youtube.com/watch?xv=abcdefghijk', null],
    ['an embed path on another site', 'https://example.com/embed/abcdefghijk', null],
    ['an id that would change the embed address', 'https://youtu.be/abc"><x', null],
    ['a path segment smuggled through "v="', 'https://www.youtube.com/watch?v=../../x/abc', null],
    ['no address', undefined, null],
  ])('takes the id from %s', (_, url, id) => {
    expect(subjectVideoId(url)).toBe(id);
  });

  it('makes a card of every topic with a video, in order, with its defaults', () => {
    const cards = subjectVideoCards(
      [
        { _id: 'a', title: 'Motion', content: 'Speed and velocity', videoUrl: 'https://youtu.be/abcdefghijk' },
        { _id: 'b', title: 'Waves', videoUrl: 'not a video' },
        { _id: 'c', description: 'Light and lenses', videoUrl: 'https://www.youtube.com/watch?v=ABCDEFGHIJK' },
        { _id: 'd', videoUrl: 'https://www.youtube.com/embed/12345678901' },
      ],
      'https://img.test',
    );
    expect(cards).toEqual([
      { id: 'a', title: 'Motion', description: 'Speed and velocity', url: 'https://youtu.be/abcdefghijk', videoId: 'abcdefghijk', thumbnail: 'https://img.test/vi/abcdefghijk/mqdefault.jpg' },
      { id: 'c', title: 'Untitled Topic', description: 'Light and lenses', url: 'https://www.youtube.com/watch?v=ABCDEFGHIJK', videoId: 'ABCDEFGHIJK', thumbnail: 'https://img.test/vi/ABCDEFGHIJK/mqdefault.jpg' },
      { id: 'd', title: 'Untitled Topic', description: 'No description available.', url: 'https://www.youtube.com/embed/12345678901', videoId: '12345678901', thumbnail: 'https://img.test/vi/12345678901/mqdefault.jpg' },
    ]);
    expect(searchCards(cards, 'MOT').map((card) => card.id)).toEqual(['a']);
    expect(searchCards(cards, '')).toHaveLength(3);
  });

  it('plays in the embed page with its fixed query', () => {
    expect(embedPageUrl('abcdefghijk', 'https://embed.test')).toBe('https://embed.test/embed/abcdefghijk?autoplay=1&rel=0&modestbranding=1&controls=1&showinfo=0&fs=1&playsinline=1');
  });
});
