import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { setBusy } from '../../../shell/session/presence';
import { useTheme } from '../../../shell/theme/ThemeContext';
import { useWindowWidth } from '../../../shell/useDesktop';
import { Icon } from '../../../shell/widgets/Icon';
import { LessonPlayer, type LessonStop, closingSavesSettled } from './LessonPlayer';
import { LessonThumbnail } from './LessonThumbnail';
import { openLessonOnYouTube } from './openLessonOnYouTube';
import { isAvailable, lessonItemId, lessonPosition, nextLesson, type VideoLesson, videoLength } from './videoRules';
import { clampLines } from '../../../shell/theme/clampLines';

export const MAX_COLUMN_WIDTH = 900;

export interface LessonPlayerSheetProps {
  visible: boolean;
  video: VideoLesson | null | undefined;
  playlist?: readonly VideoLesson[];
  topicTitle?: string;
  color?: string;
  progress?: Readonly<Record<string, number>>;
  onClose: () => void;
}

const EMPTY: readonly VideoLesson[] = [];

/** The current lesson's line in the list: playing, or why it is not. */
export function currentLine(stop: LessonStop): string {
  if (stop === 'offline') return 'Waiting for the internet';
  if (stop === 'unplayable') return "Can't play here";
  return 'Playing now';
}
const NO_PROGRESS: Readonly<Record<string, number>> = {};

/** The full-screen player with the rest of the topic's lessons; the student is busy with a video while it shows. */
export function LessonPlayerSheet({ visible, video, playlist = EMPTY, topicTitle, color = '#2563EB', progress = NO_PROGRESS, onClose }: LessonPlayerSheetProps) {
  useEffect(() => {
    if (!visible) return undefined;
    setBusy('video', true);
    return () => {
      setBusy('video', false);
    };
  }, [visible]);

  if (!visible || !video) return null;
  return <SheetBody key={lessonItemId(video)} video={video} playlist={playlist} topicTitle={topicTitle} color={color} progress={progress} onClose={onClose} />;
}

interface SheetBodyProps extends Omit<LessonPlayerSheetProps, 'visible' | 'video'> {
  video: VideoLesson;
  playlist: readonly VideoLesson[];
  color: string;
  progress: Readonly<Record<string, number>>;
}

function SheetBody({ video, playlist, topicTitle, color, progress, onClose }: SheetBodyProps) {
  const { theme } = useTheme();
  const windowWidth = useWindowWidth();
  const column = Math.min(windowWidth, MAX_COLUMN_WIDTH);
  const [current, setCurrent] = useState(video);
  // Why the current lesson is not playing, so the list never says it is.
  const [stop, setStop] = useState<LessonStop>(null);
  // Closing takes the player down first, then hands over once its closing save is written, so
  // the watched shares read next include this viewing.
  const [closing, setClosing] = useState(false);
  const closeRef = useRef(onClose);
  useLayoutEffect(() => {
    closeRef.current = onClose;
  });

  useEffect(() => {
    if (!closing) return undefined;
    let live = true;
    void closingSavesSettled().then(() => {
      if (live) closeRef.current();
    });
    return () => {
      live = false;
    };
  }, [closing]);

  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = panel.current;
    if (element && typeof element.animate === 'function') {
      element.animate([{ transform: 'translateY(100%)' }, { transform: 'translateY(0)' }], { duration: 240, easing: 'ease-out' });
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setClosing(true);
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  const currentKey = lessonItemId(current);
  const next = nextLesson(playlist, current);
  const position = lessonPosition(playlist, current);
  const length = videoLength(current.duration);
  const eyebrow = topicTitle ? `NOW PLAYING · ${topicTitle.toUpperCase()}` : 'NOW PLAYING';
  const chip = { padding: '3px 10px', borderRadius: 999, background: `${color}22`, color, fontFamily: 'DMSans-SemiBold', fontSize: 12 } as const;
  const button = { border: 'none', borderRadius: 12, padding: '11px 16px', fontFamily: 'DMSans-SemiBold', fontSize: 14, cursor: 'pointer' } as const;

  return (
    <div ref={panel} role="dialog" aria-modal="true" aria-label={current.title} style={{ position: 'fixed', inset: 0, zIndex: 50, background: theme.background, color: theme.text, display: 'flex', flexDirection: 'column', alignItems: 'center' }}>
      <div style={{ width: column, display: 'flex', flexDirection: 'column', height: '100%' }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '10px 12px' }}>
          <button
            type="button"
            aria-label="Close video"
            onClick={() => {
              setClosing(true);
            }}
            style={{ width: 38, height: 38, borderRadius: 19, border: 'none', background: theme.border, display: 'flex', alignItems: 'center', justifyContent: 'center', cursor: 'pointer', flexShrink: 0 }}
          >
            <Icon name="chevron-forward" size={20} color={theme.text} style={{ transform: 'rotate(90deg)' }} />
          </button>
          <div style={{ minWidth: 0 }}>
            <div style={{ fontFamily: 'DMSans-Bold', fontSize: 11, letterSpacing: 0.8, color }}>{eyebrow}</div>
            <div style={{ fontFamily: 'DMSans-SemiBold', fontSize: 15, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>{current.title}</div>
          </div>
        </div>
        {!closing && (
          <LessonPlayer
            key={currentKey}
            video={current}
            width={column}
            backLabel="Back to the lessons"
            onBack={() => {
              setClosing(true);
            }}
            onStopChange={setStop}
          />
        )}
        <div style={{ flex: 1, overflowY: 'auto', padding: 16, display: 'flex', flexDirection: 'column', gap: 12 }}>
          <div style={{ fontFamily: 'DMSans-Bold', fontSize: 18 }}>{current.title}</div>
          {(length || position) && (
            <div style={{ display: 'flex', gap: 8 }}>
              {length && <span style={chip}>{length}</span>}
              {position && <span style={chip}>{position}</span>}
            </div>
          )}
          {current.description && <div style={{ fontFamily: 'DMSans-Regular', fontSize: 14, color: theme.textSecondary }}>{current.description}</div>}
          <div style={{ display: 'flex', gap: 10, flexWrap: 'wrap' }}>
            <button type="button" onClick={() => void openLessonOnYouTube(current)} style={{ ...button, background: theme.border, color: theme.text }}>
              Watch on YouTube
            </button>
            {next && (
              <button
                type="button"
                onClick={() => {
                  setCurrent(next);
                }}
                style={{ ...button, background: color, color: '#FFFFFF' }}
              >
                Next lesson
              </button>
            )}
          </div>
          {playlist.length > 1 && (
            <>
              <div style={{ fontFamily: 'DMSans-Bold', fontSize: 15, marginTop: 8 }}>{topicTitle ? `More in ${topicTitle}` : 'More lessons'}</div>
              {playlist.map((lesson, index) => {
                const key = lessonItemId(lesson);
                const isCurrent = key === currentKey;
                const available = isAvailable(lesson);
                const playing = isCurrent && stop === null;
                const line = isCurrent ? currentLine(stop) : available ? (videoLength(lesson.duration) ?? 'Video lesson') : 'Not available yet';
                return (
                  <button
                    key={`${key}-${String(index)}`}
                    type="button"
                    aria-label={playing ? `${lesson.title}, playing` : isCurrent ? `${lesson.title}, ${line}` : `Play ${lesson.title}`}
                    onClick={() => {
                      if (!isCurrent && available) setCurrent(lesson);
                    }}
                    style={{ display: 'flex', gap: 12, alignItems: 'center', border: 'none', background: 'none', padding: 0, textAlign: 'left', color: theme.text, cursor: available && !isCurrent ? 'pointer' : 'default' }}
                  >
                    <LessonThumbnail video={lesson} width={112} color={color} progress={progress[key] ?? 0} playing={playing} unavailable={!available} />
                    <span style={{ display: 'flex', flexDirection: 'column', gap: 4, minWidth: 0 }}>
                      <span style={{ fontFamily: 'DMSans-SemiBold', fontSize: 14, ...clampLines(2) }}>{lesson.title}</span>
                      <span style={{ fontFamily: 'DMSans-Medium', fontSize: 12, color: isCurrent ? color : theme.textSecondary }}>{line}</span>
                    </span>
                  </button>
                );
              })}
            </>
          )}
        </div>
      </div>
    </div>
  );
}
