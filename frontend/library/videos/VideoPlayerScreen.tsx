import type { Navigation, RouteProp } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useWindowWidth } from '../../shell/useDesktop';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { LessonPlayer } from './player/LessonPlayer';
import { MAX_COLUMN_WIDTH } from './player/LessonPlayerSheet';
import { openLessonOnYouTube } from './player/openLessonOnYouTube';
import { lessonItemId, type VideoLesson, videoLength } from './player/videoRules';

export interface VideoPlayerScreenProps {
  navigation: Navigation;
  route: RouteProp<'VideoPlayer'>;
}

const NO_LESSON: VideoLesson = { id: '', title: '' };

/** One lesson on a screen of its own, as Home's resume list reopens it. */
export function VideoPlayerScreen({ navigation, route }: VideoPlayerScreenProps) {
  const { theme } = useTheme();
  const column = Math.min(useWindowWidth(), MAX_COLUMN_WIDTH);
  const video = route.params?.video ?? NO_LESSON;
  const length = videoLength(video.duration);

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title={video.title}
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', display: 'flex', justifyContent: 'center' }}>
        <div style={{ width: column, display: 'flex', flexDirection: 'column' }}>
          <LessonPlayer
            key={lessonItemId(video)}
            video={video}
            width={column}
            onBack={() => {
              navigation.goBack();
            }}
          />
          <div style={{ padding: 16, display: 'flex', flexDirection: 'column', gap: 12, alignItems: 'flex-start' }}>
            <div style={{ fontFamily: FONT.bold, fontSize: 18, color: theme.text }}>{video.title}</div>
            {length && (
              <span style={{ padding: '3px 10px', borderRadius: 999, background: `${theme.primary}22`, color: theme.primary, fontFamily: FONT.semiBold, fontSize: 12 }}>{length}</span>
            )}
            {video.description && <div style={{ fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary }}>{video.description}</div>}
            <button
              type="button"
              onClick={() => void openLessonOnYouTube(video)}
              style={{ border: 'none', borderRadius: 12, padding: '11px 16px', background: theme.border, color: theme.text, fontFamily: FONT.semiBold, fontSize: 14, cursor: 'pointer' }}
            >
              Watch on YouTube
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}
