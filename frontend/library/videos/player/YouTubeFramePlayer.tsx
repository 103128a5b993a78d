import { type Ref, useEffect, useImperativeHandle, useMemo, useRef } from 'react';
import { WebView, type WebViewHandle, type WebViewMessageEvent } from '../../../shell/widgets/WebView';
import { buildPlayerPage, parsePlayerMessage, playerCall } from './playerPage';
import { stateName } from './videoRules';

/** A read the page has not answered by then counts as failed. */
export const READ_TIMEOUT_MS = 3000;

export interface PlayerReading {
  time: number;
  duration: number;
  url: string;
  muted: boolean;
  volume: number;
  rate: number;
}

const BEFORE_READY: PlayerReading = { time: 0, duration: 0, url: '', muted: false, volume: 100, rate: 1 };

export interface YouTubeFramePlayerHandle {
  getCurrentTime: () => Promise<number>;
  getDuration: () => Promise<number>;
  seekTo: (seconds: number, allowSeekAhead?: boolean) => void;
  getVideoUrl: () => Promise<string>;
  isMuted: () => Promise<boolean>;
  getVolume: () => Promise<number>;
  getPlaybackRate: () => Promise<number>;
}

export interface YouTubeFramePlayerProps {
  videoId: string;
  play?: boolean;
  width?: number | string;
  height?: number;
  initialPlayerParams?: { start?: number; [param: string]: unknown };
  onReady?: () => void;
  onChangeState?: (state: string) => void;
  onError?: (code: string) => void;
  /** The video site's player interface could not be fetched (offline, or refused). */
  onUnreachable?: () => void;
  ref?: Ref<YouTubeFramePlayerHandle>;
}

interface PendingRead {
  resolve: (reading: PlayerReading) => void;
  reject: (error: Error) => void;
  timer: ReturnType<typeof setTimeout>;
}

/** The video site's player, in a sandboxed frame of its own; a new video id makes a new frame. */
export function YouTubeFramePlayer({ videoId, play = false, width = '100%', height = 225, initialPlayerParams, onReady, onChangeState, onError, onUnreachable, ref }: YouTubeFramePlayerProps) {
  const frame = useRef<WebViewHandle>(null);
  const ready = useRef(false);
  const reads = useRef(new Map<number, PendingRead>());
  const nextRead = useRef(0);
  const start = initialPlayerParams?.start;
  // The start is read once per video: a later change of it must not reload the frame.
  const html = useMemo(() => buildPlayerPage({ videoId, start: typeof start === 'number' ? start : 0 }), [videoId]); // eslint-disable-line react-hooks/exhaustive-deps
  const latest = useRef({ play, onReady, onChangeState, onError, onUnreachable });
  useEffect(() => {
    latest.current = { play, onReady, onChangeState, onError, onUnreachable };
  });

  useEffect(() => {
    const pending = reads.current;
    ready.current = false;
    return () => {
      ready.current = false;
      for (const read of pending.values()) {
        clearTimeout(read.timer);
        read.reject(new Error('The player is gone.'));
      }
      pending.clear();
    };
  }, [videoId]);

  useEffect(() => {
    if (ready.current) frame.current?.callPage(playerCall(play ? 'play' : 'pause'));
  }, [play]);

  const readPlayer = (): Promise<PlayerReading> => {
    if (!ready.current || !frame.current) return Promise.resolve(BEFORE_READY);
    const id = ++nextRead.current;
    const handle = frame.current;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        reads.current.delete(id);
        reject(new Error('The player did not answer.'));
      }, READ_TIMEOUT_MS);
      reads.current.set(id, { resolve, reject, timer });
      handle.callPage(playerCall('read', id));
    });
  };

  useImperativeHandle(ref, () => ({
    getCurrentTime: async () => (await readPlayer()).time,
    getDuration: async () => (await readPlayer()).duration,
    seekTo: (seconds, allowSeekAhead = true) => {
      if (ready.current) frame.current?.callPage(playerCall('seek', seconds, allowSeekAhead));
    },
    getVideoUrl: async () => (await readPlayer()).url,
    isMuted: async () => (await readPlayer()).muted,
    getVolume: async () => (await readPlayer()).volume,
    getPlaybackRate: async () => (await readPlayer()).rate,
  }));

  const received = (event: WebViewMessageEvent) => {
    const message = parsePlayerMessage(event.nativeEvent.data);
    if (!message) return;
    if (message.type === 'ready') {
      ready.current = true;
      latest.current.onReady?.();
      if (latest.current.play) frame.current?.callPage(playerCall('play'));
    } else if (message.type === 'unreachable') {
      latest.current.onUnreachable?.();
    } else if (message.type === 'state') {
      latest.current.onChangeState?.(stateName(message.code));
    } else if (message.type === 'error') {
      latest.current.onError?.(message.code);
    } else {
      const read = reads.current.get(message.id);
      if (!read) return;
      reads.current.delete(message.id);
      clearTimeout(read.timer);
      read.resolve(message);
    }
  };

  return <WebView key={videoId} ref={frame} source={{ html }} onMessage={received} scrollEnabled={false} style={{ width, height, background: '#000000' }} />;
}
