import { pathId } from '../../shell/ids';
import { apiClient, errorStatus } from '../../shell/session/apiClient';
import type { VideoLesson } from './player/videoRules';
import { lessonsFrom, type SubjectVideoCard, subjectVideoCards, topicsFromLibrary, topicsFromList, type VideoSubject, videoSubjectsFrom, type VideoTopic } from './videoLibraryRules';

// The video library's requests; each fails with the client's error and reads its reply once.

async function getSubjects(): Promise<VideoSubject[]> {
  const { data } = await apiClient.get('/video-subjects');
  return videoSubjectsFrom(data);
}

async function getTutorials(topicId: string): Promise<VideoLesson[]> {
  const { data } = await apiClient.get('/video-tutorials', { topicId });
  return lessonsFrom(data);
}

/**
 * A subject's topics with their lessons: the subject's library in one request, or, where the
 * backend has no library path (404), its topics and then every topic's lessons at once.
 */
async function getTopics(subjectId: string): Promise<VideoTopic[]> {
  try {
    const { data } = await apiClient.get(`/video-subjects/${pathId(subjectId)}/library`);
    return topicsFromLibrary(data);
  } catch (error) {
    if (errorStatus(error) !== 404) throw error;
  }
  const { data } = await apiClient.get('/video-topics', { subjectId });
  const topics = topicsFromList(data);
  const lessons = await Promise.all(topics.map((topic) => getTutorials(String(topic.id))));
  return topics.map((topic, at) => ({ ...topic, videos: lessons[at] ?? [] }));
}

async function getSubjectTopicVideos(subjectId: string): Promise<SubjectVideoCard[]> {
  const { data } = await apiClient.get(`/subjects/${pathId(subjectId)}/topics`);
  return subjectVideoCards(data);
}

export const videoService = { getSubjects, getTopics, getTutorials, getSubjectTopicVideos };
