import { useEffect, useState } from 'react';
import type { Navigation, RouteProp } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { plural } from '../../shell/words';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { LessonPlayerSheet } from './player/LessonPlayerSheet';
import { LessonThumbnail } from './player/LessonThumbnail';
import { isAvailable, lessonItemId, type VideoLesson } from './player/videoRules';
import { videoService } from './videoService';
import { clampLines } from '../../shell/theme/clampLines';

export interface VideoListScreenProps {
  navigation: Navigation;
  route: RouteProp<'VideoList'>;
}

/** One topic's lessons as a two-column grid; a lesson plays in the player sheet. */
export function VideoListScreen({ navigation, route }: VideoListScreenProps) {
  const { theme } = useTheme();
  const topicId = route.params?.topicId ?? '';
  const topicTitle = route.params?.topicTitle ?? '';
  const [lessons, setLessons] = useState<VideoLesson[] | null>(null);
  const [playing, setPlaying] = useState<VideoLesson | null>(null);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const run = useLatestRequest();

  useEffect(() => {
    void run(
      () => videoService.getTutorials(topicId),
      (list) => {
        setLessons(list);
        setFailed(false);
      },
      (error: unknown) => {
        console.warn('[VideoListScreen] Could not load the lessons:', error);
        showToast({ type: 'error', text1: 'Connection Error', text2: 'Could not load videos.' });
        setLessons([]);
        setFailed(true);
      },
    );
  }, [run, topicId, attempt]);

  const open = (lesson: VideoLesson) => {
    if (isAvailable(lesson)) setPlaying(lesson);
    else showToast({ type: 'info', text1: "This lesson isn't available yet" });
  };

  if (lessons === null) {
    return (
      <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.background }}>
        <Spinner label="Loading the lessons" color={theme.primary} size={40} />
      </div>
    );
  }

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title={topicTitle}
        subtitle={failed ? undefined : plural(lessons.length, 'video')}
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <div style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box' }}>
          {failed ? (
            <LoadFailed
              title="Could not load videos."
              onRetry={() => {
                setLessons(null);
                setAttempt((count) => count + 1);
              }}
            />
          ) : lessons.length === 0 ? (
            <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: '56px 0' }}>
              <Icon name="videocam-off-outline" size={48} color={theme.textSecondary} />
              <div style={{ fontFamily: FONT.medium, fontSize: 15, color: theme.textSecondary }}>No videos available.</div>
            </div>
          ) : (
            <div role="list" style={{ display: 'grid', gridTemplateColumns: 'repeat(2, minmax(0, 1fr))', gap: 12 }}>
              {lessons.map((lesson, at) => (
                <div role="listitem" key={`${lessonItemId(lesson)}:${String(at)}`} style={{ display: 'flex' }}>
                  <button
                    type="button"
                    aria-label={lesson.title}
                    onClick={() => {
                      open(lesson);
                    }}
                    style={{ flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 8, padding: 12, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.card, textAlign: 'left', cursor: 'pointer', color: theme.text }}
                  >
                    <LessonThumbnail video={lesson} width={160} color={theme.primary} unavailable={!isAvailable(lesson)} />
                    <span style={{ alignSelf: 'stretch', fontFamily: FONT.semiBold, fontSize: 14, ...clampLines(2) }}>{lesson.title}</span>
                    {lesson.description && <span style={{ alignSelf: 'stretch', fontFamily: FONT.regular, fontSize: 12, color: theme.textSecondary, ...clampLines(2) }}>{lesson.description}</span>}
                  </button>
                </div>
              ))}
            </div>
          )}
        </div>
      </div>
      <LessonPlayerSheet
        visible={playing !== null}
        video={playing}
        playlist={lessons}
        topicTitle={topicTitle}
        onClose={() => {
          setPlaying(null);
        }}
      />
    </div>
  );
}
