import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LessonThumbnail } from './LessonThumbnail';
import { openLessonOnYouTube } from './openLessonOnYouTube';

const ID = 'dQw4w9WgXcQ';
const lesson = { youtubeUrl: `https://youtu.be/${ID}`, duration: 61 };

afterEach(cleanup);

const picture = (container: HTMLElement) => container.querySelector('img');

describe('LessonThumbnail', () => {
  it('tries the medium picture, then the larger one, then shows an icon', () => {
    const { container } = render(<LessonThumbnail video={lesson} width={160} />);
    expect(picture(container)?.getAttribute('src')).toMatch(/\/vi\/dQw4w9WgXcQ\/mqdefault\.jpg$/);
    fireEvent.error(picture(container) as HTMLImageElement);
    expect(picture(container)?.getAttribute('src')).toMatch(/hqdefault\.jpg$/);
    fireEvent.error(picture(container) as HTMLImageElement);
    expect(picture(container)).toBeNull();
    expect(screen.getByTestId('thumbnail-icon')).toBeTruthy();
  });

  it('is 16:9 and shows length, play state and watched share', () => {
    const { container } = render(<LessonThumbnail video={lesson} width={160} progress={0.5} playing />);
    expect((container.firstChild as HTMLElement).style.height).toBe('90px');
    expect(screen.getByText('1:01')).toBeTruthy();
    expect(screen.getByTestId('thumbnail-pause')).toBeTruthy();
    expect(screen.getByTestId('thumbnail-progress').style.width).toBe('50%');
  });

  it.each([
    [0.02, false],
    [1.4, true],
  ])('a share of %s shows a bar: %s', (progress, shown) => {
    render(<LessonThumbnail video={lesson} progress={progress} />);
    const bar = screen.queryByTestId('thumbnail-progress');
    expect(bar !== null).toBe(shown);
    if (bar) expect(bar.style.width).toBe('100%');
  });

  it('shows an unavailable lesson as an icon with no play button or length', () => {
    const { container } = render(<LessonThumbnail video={lesson} unavailable />);
    expect(picture(container)).toBeNull();
    expect(screen.queryByTestId('thumbnail-play')).toBeNull();
    expect(screen.queryByText('1:01')).toBeNull();
  });
});

describe('openLessonOnYouTube', () => {
  it('opens the watch page from the given start', async () => {
    const open = vi.fn().mockResolvedValue(true);
    await openLessonOnYouTube(lesson, 65.7, open);
    expect(open).toHaveBeenCalledWith(expect.stringMatching(/\/watch\?v=dQw4w9WgXcQ&t=65s$/));
  });

  it('does nothing without a video id and ignores an opener failure', async () => {
    const open = vi.fn().mockRejectedValue(new Error('blocked'));
    await openLessonOnYouTube({ youtubeUrl: 'https://example.com/a.mp4' }, 0, open);
    expect(open).not.toHaveBeenCalled();
    await expect(openLessonOnYouTube(lesson, 0, open)).resolves.toBeUndefined();
  });
});
