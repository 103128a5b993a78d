import { openLink } from '../../../shell/outsideLinks';
import { type VideoLesson, watchUrl, youTubeId } from './videoRules';

/** Opens the lesson's watch page outside the application, from `start` seconds; failures are ignored. */
export async function openLessonOnYouTube(lesson: Pick<VideoLesson, 'youtubeUrl'>, start = 0, open: (url: string) => Promise<unknown> = (url) => openLink(url, 'web')): Promise<void> {
  const address = watchUrl(youTubeId(lesson.youtubeUrl), start);
  if (address === null) return;
  try {
    await open(address);
  } catch {
    // The link helper reports its own failures; nothing here can do better.
  }
}
