import { type ReactNode, useCallback, useEffect, useRef, useState } from 'react';
import { useLatestRequest } from '../../../shell/useLatestRequest';
import { backendReachable } from '../../../shell/session/reachability';
import { trackActivity } from '../../../shell/storage/activityTracker';
import { resumeStore } from '../../../shell/storage/resumeStore';
import { Icon } from '../../../shell/widgets/Icon';
import { Spinner } from '../../../shell/widgets/Spinner';
import { openLessonOnYouTube } from './openLessonOnYouTube';
import {
  closeSpan,
  endViewing,
  lessonItemId,
  newViewing,
  PLAYER_STATES,
  readTime,
  resumeBannerText,
  resumeStart,
  savedPosition,
  type VideoLesson,
  viewingRecordOf,
  viewingVisit,
  type ViewingRecord,
  youTubeId,
} from './videoRules';
import { YouTubeFramePlayer, type YouTubeFramePlayerHandle } from './YouTubeFramePlayer';

export const SAVE_EVERY_MS = 5000;
export const SLOW_START_MS = 15000;
/** How often a lesson held up by the connection, while the browser calls itself online, looks again. */
export const RECHECK_MS = 5000;
export const SLOW_NOTICE = 'Taking a while? Watch it on YouTube instead';
export const EMBED_REFUSED = 'This video only plays on YouTube.';
export const NOT_A_VIDEO = "This lesson's link is not a YouTube video.";
export const OFFLINE_TITLE = 'This lesson needs the internet';
export const OFFLINE_LINE = "You're offline. Connect to the internet and the lesson starts.";
export const STILL_OFFLINE_LINE = 'Still offline. Connect to the internet, then try again.';
export const REFUSED_TITLE = 'The video site would not play this lesson';
export const REFUSED_LINE = 'It may be down or blocked on this network. Try again in a while, or watch it on YouTube.';

/** Why the player cannot show the lesson: no connection, or the video site would not load. */
type Trouble = 'offline' | 'site';

/** Why the lesson is not playing here, for what is drawn around the player: none while it plays or loads. */
export type LessonStop = 'offline' | 'unplayable' | null;

const isOffline = () => typeof navigator !== 'undefined' && !navigator.onLine;

// Saves written as players close, so whoever reads the watched shares next can wait for them.
const closingSaves = new Set<Promise<unknown>>();

/** Settles once every closing save begun so far has been written (or has failed). */
export async function closingSavesSettled(): Promise<void> {
  await Promise.allSettled([...closingSaves]);
}

function keepSafe(work: () => Promise<unknown>): Promise<unknown> {
  try {
    return work().catch(() => undefined);
  } catch {
    return Promise.resolve();
  }
}

export interface LessonPlayerProps {
  video: VideoLesson;
  width: number;
  autoPlay?: boolean;
  /** The way back from a lesson that cannot play, with its label. */
  onBack?: () => void;
  backLabel?: string;
  /** Told whenever the lesson stops or starts being one that cannot play here. */
  onStopChange?: (stop: LessonStop) => void;
  /** Whether the connection works, asked when the video site cannot be reached. */
  connectionWorks?: () => Promise<boolean>;
}

/** One lesson in the video site's player: resumes, saves its place, records the watching. */
export function LessonPlayer({ video, width, autoPlay = true, onBack, backLabel = 'Go back', onStopChange, connectionWorks = backendReachable }: LessonPlayerProps) {
  const itemId = lessonItemId(video);
  const videoId = youTubeId(video.youtubeUrl);
  const height = Math.round((9 * width) / 16);
  const player = useRef<YouTubeFramePlayerHandle>(null);
  const record = useRef<ViewingRecord>(newViewing(video));
  const lesson = useRef(video);
  const closed = useRef(false);
  // Until the stored point is read, closing must not write over it.
  const resumed = useRef(false);
  const run = useLatestRequest();
  // The start second belongs to the lesson and length it was read for; another one waits afresh.
  const resumeKey = `${itemId}|${String(video.duration ?? '')}`;
  const [loaded, setLoaded] = useState<{ key: string; start: number; banner: boolean } | null>(null);
  const start = loaded?.key === resumeKey ? loaded.start : null;
  const banner = loaded?.key === resumeKey && loaded.banner;
  const [playing, setPlaying] = useState(false);
  const [ready, setReady] = useState(false);
  const [failed, setFailed] = useState(false);
  const [slow, setSlow] = useState(false);
  // Offline from the start is said at once; a player is made only once there is a connection.
  const [trouble, setTrouble] = useState<Trouble | null>(() => (isOffline() ? 'offline' : null));
  const [attempt, setAttempt] = useState(0);
  const attemptNow = useRef(attempt);
  useEffect(() => {
    attemptNow.current = attempt;
  });
  const readyNow = useRef(false);
  const troubleNow = useRef(trouble);
  const retry = useRef<() => void>(() => undefined);
  useEffect(() => {
    troubleNow.current = trouble;
  });

  useEffect(() => {
    lesson.current = video;
  });

  const save = useCallback(() => {
    if (record.current.ended) return;
    const input = savedPosition(lesson.current, record.current);
    void keepSafe(() => resumeStore.saveMediaPosition(input));
  }, []);

  useEffect(() => {
    void run(
      () => resumeStore.getMediaPosition('video', itemId).catch(() => null),
      (point) => {
        const resume = resumeStart(point, video.duration);
        record.current = viewingRecordOf(record.current, video, resume);
        resumed.current = true;
        setLoaded({ key: resumeKey, start: resume.start, banner: resume.start > 0 });
      },
    );
  }, [resumeKey]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const timer = setTimeout(() => {
      // Offline, the video site's page cannot help: say what is wrong instead.
      if (isOffline()) setTrouble((was) => was ?? 'offline');
      else setSlow(true);
    }, SLOW_START_MS);
    return () => {
      clearTimeout(timer);
    };
  }, [attempt]);

  // Offline while the browser calls itself online: no "online" event will come, so look again now
  // and then, and start the lesson once the connection answers.
  const works = useRef(connectionWorks);
  useEffect(() => {
    works.current = connectionWorks;
  });
  useEffect(() => {
    if (trouble !== 'offline') return undefined;
    let live = true;
    const timer = setInterval(() => {
      if (isOffline()) return;
      void works.current().then((answered) => {
        if (answered && live) retry.current();
      });
    }, RECHECK_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [trouble]);

  const stop: LessonStop = trouble === 'offline' ? 'offline' : trouble === 'site' || failed || videoId === null ? 'unplayable' : null;
  const stopChange = useRef(onStopChange);
  useEffect(() => {
    stopChange.current = onStopChange;
  });
  useEffect(() => {
    stopChange.current?.(stop);
  }, [stop]);

  useEffect(() => {
    // The connection gone is the reason, even for a lesson the video site had not loaded.
    const lost = () => {
      if (!readyNow.current) setTrouble('offline');
    };
    // Back online, a lesson held up by the connection (or by a site that could not be reached
    // while it was going) starts by itself.
    const back = () => {
      if (troubleNow.current !== null) retry.current();
    };
    window.addEventListener('offline', lost);
    window.addEventListener('online', back);
    return () => {
      window.removeEventListener('offline', lost);
      window.removeEventListener('online', back);
    };
  }, []);

  useEffect(() => {
    if (!playing) return undefined;
    const timer = setInterval(() => {
      const handle = player.current;
      if (!handle) return;
      Promise.all([handle.getCurrentTime(), handle.getDuration()]).then(
        ([time, duration]) => {
          // A reading that comes after the end or after closing is about a lesson already settled.
          if (closed.current || record.current.ended) return;
          record.current = readTime(record.current, time, duration);
          save();
        },
        () => undefined,
      );
    }, SAVE_EVERY_MS);
    return () => {
      clearInterval(timer);
    };
  }, [playing, save]);

  useEffect(() => {
    closed.current = false;
    return () => {
      closed.current = true;
      const current = lesson.current;
      const closing = closeSpan(record.current, Date.now());
      record.current = closing;
      const written = closing.ended || !resumed.current ? Promise.resolve() : keepSafe(() => resumeStore.saveMediaPosition(savedPosition(current, closing)));
      const entry = written.finally(() => {
        closingSaves.delete(entry);
      });
      closingSaves.add(entry);
      const visit = viewingVisit(current, closing);
      if (visit) void keepSafe(() => trackActivity(visit));
    };
  }, []);

  const markReady = () => {
    readyNow.current = true;
    setReady(true);
    setTrouble(null);
  };

  const tryAgain = () => {
    readyNow.current = false;
    setReady(false);
    setFailed(false);
    setSlow(false);
    setPlaying(false);
    setAttempt((count) => count + 1);
    setTrouble(isOffline() ? 'offline' : null);
  };
  useEffect(() => {
    retry.current = tryAgain;
  });

  const changed = (state: string) => {
    if (state === PLAYER_STATES.PLAYING) {
      setPlaying(true);
      markReady();
      if (record.current.playingSince === null) record.current = { ...record.current, playingSince: Date.now() };
      return;
    }
    record.current = closeSpan(record.current, Date.now());
    if (state === PLAYER_STATES.PAUSED || state === PLAYER_STATES.ENDED) setPlaying(false);
    if (state === PLAYER_STATES.PAUSED) save();
    if (state === PLAYER_STATES.ENDED && !record.current.ended) {
      // A finished lesson keeps its point, complete and back at the start, rather than vanishing
      // from the watched shares.
      record.current = endViewing(record.current);
      const input = savedPosition(lesson.current, record.current);
      void keepSafe(() => resumeStore.saveMediaPosition(input));
    }
  };

  const watchOnYouTube = () => {
    setPlaying(false);
    void openLessonOnYouTube(lesson.current, record.current.position);
  };

  const startOver = () => {
    player.current?.seekTo(0, true);
    record.current = { ...record.current, position: 0 };
    setLoaded((current) => (current ? { ...current, banner: false } : current));
  };

  const centred = { position: 'absolute', inset: 0, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 10, padding: 16, color: '#FFFFFF', textAlign: 'center' } as const;

  const roundButton = { border: 'none', borderRadius: 999, padding: '8px 16px', fontFamily: 'DMSans-SemiBold', fontSize: 14, cursor: 'pointer' } as const;
  const tryAgainButton = (
    <button type="button" onClick={tryAgain} style={{ ...roundButton, background: '#FFFFFF', color: '#111827' }}>
      Try again
    </button>
  );
  const backButton = onBack && (
    <button type="button" onClick={onBack} style={{ ...roundButton, background: 'rgba(255, 255, 255, 0.16)', color: '#FFFFFF' }}>
      {backLabel}
    </button>
  );
  const youTubeButton = (
    <button type="button" onClick={watchOnYouTube} style={{ ...roundButton, background: '#FF0000', color: '#FFFFFF' }}>
      Watch on YouTube
    </button>
  );
  const buttons = (children: ReactNode) => <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 8 }}>{children}</div>;

  let inside;
  if (videoId === null) {
    inside = (
      <div style={centred}>
        <Icon name="alert-circle" size={32} color="#FCA5A5" />
        <span style={{ fontFamily: 'DMSans-Medium', fontSize: 14 }}>{NOT_A_VIDEO}</span>
      </div>
    );
  } else if (trouble === 'offline') {
    inside = (
      <div role="alert" style={centred}>
        <Icon name="cloud-offline-outline" size={36} color="#FFFFFF" />
        <span style={{ fontFamily: 'DMSans-SemiBold', fontSize: 16 }}>{OFFLINE_TITLE}</span>
        <span style={{ fontFamily: 'DMSans-Regular', fontSize: 14, opacity: 0.85 }}>{attempt > 0 ? STILL_OFFLINE_LINE : OFFLINE_LINE}</span>
        {buttons(
          <>
            {tryAgainButton}
            {backButton}
          </>,
        )}
      </div>
    );
  } else if (trouble === 'site') {
    inside = (
      <div role="alert" style={centred}>
        <Icon name="alert-circle" size={36} color="#FCA5A5" />
        <span style={{ fontFamily: 'DMSans-SemiBold', fontSize: 16 }}>{REFUSED_TITLE}</span>
        <span style={{ fontFamily: 'DMSans-Regular', fontSize: 14, opacity: 0.85 }}>{REFUSED_LINE}</span>
        {buttons(
          <>
            {tryAgainButton}
            {youTubeButton}
            {backButton}
          </>,
        )}
      </div>
    );
  } else if (failed) {
    inside = (
      <div role="alert" style={centred}>
        <Icon name="play-circle" size={40} color="#FF0000" label="YouTube" />
        <span style={{ fontFamily: 'DMSans-Medium', fontSize: 14 }}>{EMBED_REFUSED}</span>
        {buttons(
          <>
            {youTubeButton}
            {tryAgainButton}
            {backButton}
          </>,
        )}
      </div>
    );
  } else if (start === null) {
    inside = (
      <div style={centred}>
        <Spinner label="Loading the lesson" size={28} />
      </div>
    );
  } else {
    inside = (
      <YouTubeFramePlayer
        key={attempt}
        ref={player}
        videoId={videoId}
        play={playing}
        width={width}
        height={height}
        initialPlayerParams={{ rel: false, modestbranding: true, ...(start > 0 ? { start } : {}) }}
        onReady={() => {
          markReady();
          if (autoPlay) setPlaying(true);
        }}
        onChangeState={changed}
        onError={() => {
          setFailed(true);
        }}
        onUnreachable={() => {
          if (isOffline()) {
            setTrouble('offline');
            return;
          }
          // The browser says online whenever a network is plugged in; the backend not answering
          // either says the connection, not the video site, is what fails.
          const shown = attempt;
          void connectionWorks().then((works) => {
            if (attemptNow.current === shown) setTrouble((was) => was ?? (works ? 'site' : 'offline'));
          });
        }}
      />
    );
  }

  const linkLook = { border: 'none', background: 'none', padding: 0, color: '#2563EB', fontFamily: 'DMSans-SemiBold', fontSize: 13, cursor: 'pointer' } as const;

  return (
    <div style={{ width }}>
      <div style={{ position: 'relative', width, height, background: '#000000', overflow: 'hidden' }}>{inside}</div>
      {slow && !ready && !failed && trouble === null && videoId !== null && (
        <button type="button" onClick={watchOnYouTube} style={{ ...linkLook, display: 'block', margin: '10px 12px' }}>
          {SLOW_NOTICE}
        </button>
      )}
      {banner && start !== null && start > 0 && (
        <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: 12, padding: '10px 12px' }}>
          <span style={{ fontFamily: 'DMSans-Regular', fontSize: 13 }}>{resumeBannerText(start)}</span>
          <button type="button" onClick={startOver} style={{ ...linkLook, padding: 10, margin: -10 }}>
            Start over
          </button>
        </div>
      )}
    </div>
  );
}
