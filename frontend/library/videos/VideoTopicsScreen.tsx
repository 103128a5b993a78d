import { useCallback, useState } from 'react';
import type { Navigation, RouteProp } from '../../shell/navigation/StackNavigator';
import { resumeStore } from '../../shell/storage/resumeStore';
import { subjectLook } from '../../shell/subjects';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { tintOf } from '../libraryRules';
import { LessonPlayerSheet } from './player/LessonPlayerSheet';
import { LessonThumbnail } from './player/LessonThumbnail';
import { isAvailable, lessonItemId, type VideoLesson } from './player/videoRules';
import { useShownLoad } from './useShownLoad';
import { VideoEmpty, VideoLoadFailed } from './VideoLoadFailed';
import { firstPlayable, lessonLabel, rowState, shareOf, someUnavailable, topicLine, topicsHeadLine, type VideoTopic } from './videoLibraryRules';
import { videoService } from './videoService';
import { clampLines } from '../../shell/theme/clampLines';

export interface VideoTopicsScreenProps {
  navigation: Navigation;
  route: RouteProp<'VideoTopics'>;
}

type Shares = Readonly<Record<string, number>>;

const NO_SHARES: Shares = {};

// The watched shares never fail the screen: without them the rows show no progress.
const readShares = (): Promise<Shares> => resumeStore.getMediaProgress('video').catch(() => NO_SHARES);

interface Loaded {
  topics: VideoTopic[];
  shares: Shares;
}

const warnNotLoaded = (error: unknown) => {
  console.warn('[VideoTopicsScreen] Could not load the topics:', error);
};

interface Playing {
  lesson: VideoLesson;
  topic: VideoTopic;
}

/** A subject's lessons by topic, each with its watched share; a lesson plays in the player sheet. */
export function VideoTopicsScreen({ navigation, route }: VideoTopicsScreenProps) {
  const { theme } = useTheme();
  const subjectId = route.params?.subjectId ?? '';
  const subjectName = route.params?.subjectName ?? '';
  const look = subjectLook(subjectName);
  const [playing, setPlaying] = useState<Playing | null>(null);
  const runShares = useLatestRequest();

  const load = useCallback(async (): Promise<Loaded> => {
    const [topics, shares] = await Promise.all([subjectId === '' ? Promise.resolve([]) : videoService.getTopics(subjectId), readShares()]);
    return { topics, shares };
  }, [subjectId]);
  const { shown, refreshing, retry, refresh } = useShownLoad(load, warnNotLoaded);
  // Shares read again after the sheet closes belong to the list they were read over; a reload
  // brings its own.
  const [reread, setReread] = useState<{ over: Loaded; shares: Shares } | null>(null);
  const loaded = shown.state === 'ready' ? shown.value : null;
  const shares = loaded === null ? NO_SHARES : reread?.over === loaded ? reread.shares : loaded.shares;

  const open = (lesson: VideoLesson, topic: VideoTopic) => {
    if (!isAvailable(lesson)) {
      showToast({ type: 'info', text1: "This lesson isn't available yet", text2: 'Pull down to refresh, or try another one.' });
      return;
    }
    setPlaying({ lesson, topic });
  };

  const closeSheet = () => {
    setPlaying(null);
    if (loaded === null) return;
    void runShares(readShares, (read) => {
      setReread({ over: loaded, shares: read });
    });
  };

  const topics = loaded?.topics ?? [];
  const first = firstPlayable(topics);

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title={subjectName || 'Videos'}
        subtitle="Video lessons"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <PullToRefresh
          refreshing={refreshing}
          onRefresh={() => void refresh()}
          style={{ maxWidth: 960, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 14 }}
        >
          {shown.state === 'loading' && (
            <div style={{ display: 'flex', justifyContent: 'center', padding: '64px 0' }}>
              <Spinner label="Loading the lessons" color={look.color} size={40} />
            </div>
          )}
          {shown.state === 'error' && <VideoLoadFailed onRetry={retry} color={look.color} />}
          {shown.state === 'ready' &&
            (topics.length === 0 ? (
              <VideoEmpty title="No lessons here yet" line="Pull down to check again later." />
            ) : (
              <>
                <div style={{ display: 'flex', alignItems: 'center', gap: 14, padding: 16, borderRadius: 16, background: tintOf(look.color) }}>
                  <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 48, height: 48, borderRadius: 14, background: look.color, flexShrink: 0 }}>
                    <Icon name={look.icon} size={26} color="#FFFFFF" />
                  </span>
                  <span style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
                    <span style={{ fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{topicsHeadLine(topics)}</span>
                    <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>Free on YouTube. Tap a lesson to play it here.</span>
                  </span>
                </div>
                {first && (
                  <button
                    type="button"
                    onClick={() => {
                      open(first.lesson, first.topic);
                    }}
                    style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, border: 'none', borderRadius: 12, padding: '13px 18px', background: look.color, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' }}
                  >
                    <Icon name="play" size={18} color="#FFFFFF" />
                    Play the first lesson
                  </button>
                )}
                {someUnavailable(topics) && (
                  <div role="note" style={{ padding: '10px 14px', borderRadius: 12, border: `1px solid ${theme.border}`, fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>
                    Some lessons aren&apos;t available right now. Pull down to refresh.
                  </div>
                )}
                {topics.map((topic, at) => (
                  <TopicCard key={`${String(topic.id)}:${String(at)}`} topic={topic} number={at + 1} color={look.color} shares={shares} onOpen={open} />
                ))}
              </>
            ))}
        </PullToRefresh>
      </div>
      <LessonPlayerSheet
        visible={playing !== null}
        video={playing?.lesson}
        playlist={playing?.topic.videos}
        topicTitle={playing?.topic.title}
        color={look.color}
        progress={shares}
        onClose={closeSheet}
      />
    </div>
  );
}

interface TopicCardProps {
  topic: VideoTopic;
  number: number;
  color: string;
  shares: Shares;
  onOpen: (lesson: VideoLesson, topic: VideoTopic) => void;
}

function TopicCard({ topic, number, color, shares, onOpen }: TopicCardProps) {
  const { theme } = useTheme();
  return (
    <section aria-label={topic.title} style={{ padding: 16, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card, display: 'flex', flexDirection: 'column', gap: 12 }}>
      <div style={{ display: 'flex', gap: 12, alignItems: 'flex-start' }}>
        <span style={{ fontFamily: FONT.bold, fontSize: 22, color, minWidth: 24 }}>{number}</span>
        <span style={{ display: 'flex', flexDirection: 'column', gap: 4, minWidth: 0 }}>
          <span style={{ fontFamily: FONT.semiBold, fontSize: 16, color: theme.text }}>{topic.title}</span>
          <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary, ...clampLines(2) }}>{topicLine(topic)}</span>
        </span>
      </div>
      {topic.videos.map((lesson, at) => {
        const available = isAvailable(lesson);
        const share = shareOf(shares, lesson);
        const state = rowState(available, share);
        return (
          <button
            key={`${lessonItemId(lesson)}:${String(at)}`}
            type="button"
            aria-label={lessonLabel(lesson)}
            onClick={() => {
              onOpen(lesson, topic);
            }}
            style={{ display: 'flex', gap: 12, alignItems: 'center', border: 'none', background: 'none', padding: 0, textAlign: 'left', cursor: 'pointer', color: theme.text }}
          >
            <LessonThumbnail video={lesson} width={132} color={color} progress={share} unavailable={!available} />
            <span style={{ display: 'flex', flexDirection: 'column', gap: 3, minWidth: 0 }}>
              <span style={{ fontFamily: FONT.semiBold, fontSize: 14, ...clampLines(2) }}>{lesson.title}</span>
              {lesson.description && <span style={{ fontFamily: FONT.regular, fontSize: 12, color: theme.textSecondary, ...clampLines(1) }}>{lesson.description}</span>}
              <span style={{ fontFamily: FONT.medium, fontSize: 12, color: state.coloured ? color : theme.textSecondary }}>{state.text}</span>
            </span>
          </button>
        );
      })}
    </section>
  );
}
