import type { VideoLesson } from './player/videoRules';

/** The params of the video routes; each narrows the application's open params. */
export interface VideoRouteParams {
  VideoTopics: { subjectId?: string; subjectName?: string } | undefined;
  VideoList: { topicId?: string; topicTitle?: string } | undefined;
  VideoPlayer: { video?: VideoLesson } | undefined;
  SubjectVideos: { subjectId?: string; subjectName?: string } | undefined;
}
