import { useState } from 'react';
import { Icon } from '../../../shell/widgets/Icon';
import { thumbnailUrls, type VideoLesson, videoLength, youTubeId } from './videoRules';

export interface LessonThumbnailProps {
  video: Pick<VideoLesson, 'youtubeUrl' | 'duration'>;
  width?: number;
  color?: string;
  progress?: number;
  playing?: boolean;
  unavailable?: boolean;
}

/** A 16:9 picture of a lesson with its play button, length and watched share. */
export function LessonThumbnail({ video, width = 136, color = '#2563EB', progress = 0, playing = false, unavailable = false }: LessonThumbnailProps) {
  const sources = thumbnailUrls(youTubeId(video.youtubeUrl));
  const [failed, setFailed] = useState<{ key: string; count: number }>({ key: '', count: 0 });
  const key = sources.join(' ');
  const tried = failed.key === key ? failed.count : 0;
  const source = unavailable ? undefined : sources[tried];
  const height = Math.round((9 * width) / 16);
  const length = videoLength(video.duration);
  const button = width / 4.4;

  return (
    <div style={{ position: 'relative', width, height, borderRadius: 10, overflow: 'hidden', flexShrink: 0, background: `${color}22` }}>
      {source ? (
        <img
          src={source}
          alt=""
          onError={() => {
            setFailed({ key, count: tried + 1 });
          }}
          style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'cover' }}
        />
      ) : (
        <div data-testid="thumbnail-icon" style={{ position: 'absolute', inset: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Icon name={unavailable ? 'timer-outline' : 'camera-outline'} size={Math.round(width / 6)} color={color} />
        </div>
      )}
      {!unavailable && (
        <>
          <div
            data-testid={playing ? 'thumbnail-pause' : 'thumbnail-play'}
            style={{
              position: 'absolute',
              left: '50%',
              top: '50%',
              width: button,
              height: button,
              marginLeft: -button / 2,
              marginTop: -button / 2,
              borderRadius: '50%',
              border: '1.5px solid rgba(255, 255, 255, 0.85)',
              background: playing ? 'rgba(37, 99, 235, 0.9)' : 'rgba(15, 23, 42, 0.55)',
              color: '#FFFFFF',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              fontSize: button * 0.42,
              boxSizing: 'border-box',
            }}
          >
            {playing ? '❚❚' : '▶'}
          </div>
          {length && (
            <span style={{ position: 'absolute', right: 6, bottom: 6, padding: '1px 5px', borderRadius: 4, background: 'rgba(15, 23, 42, 0.8)', color: '#FFFFFF', fontFamily: 'DMSans-SemiBold', fontSize: 11 }}>
              {length}
            </span>
          )}
        </>
      )}
      {progress > 0.02 && (
        <div style={{ position: 'absolute', left: 0, right: 0, bottom: 0, height: 3, background: 'rgba(255, 255, 255, 0.45)' }}>
          <div data-testid="thumbnail-progress" style={{ width: `${String(Math.min(100, Math.round(100 * progress)))}%`, height: '100%', background: '#EF4444' }} />
        </div>
      )}
    </div>
  );
}
