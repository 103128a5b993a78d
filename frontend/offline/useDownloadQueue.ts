import { useCallback, useEffect, useRef, useState } from 'react';
import { idText } from '../shell/ids';
import type { ProgressMap } from './downloadsRules';
import type { OfflinePackEntry } from './packRules';
import type { DownloadProgress } from './packStore';

export interface QueuedDownload {
  subjectId: number;
  name: string;
}

export interface DownloadQueueOptions {
  download: (subjectId: number, onProgress: (progress: DownloadProgress) => void) => Promise<OfflinePackEntry>;
  onDone: (item: QueuedDownload, entry: OfflinePackEntry) => void;
  onFailed: (item: QueuedDownload, error: unknown) => void;
}

/**
 * Downloads one subject at a time, in the order asked. A row is "waiting" from the moment it is
 * queued; a failure does not stop the downloads behind it; a download that runs when the screen
 * closes still completes.
 */
export function useDownloadQueue({ download, onDone, onFailed }: DownloadQueueOptions) {
  const [progress, setProgress] = useState<ProgressMap>({});
  const tail = useRef<Promise<void>>(Promise.resolve());
  const queued = useRef(new Set<string>());
  const latest = useRef({ download, onDone, onFailed });
  useEffect(() => {
    latest.current = { download, onDone, onFailed };
  });

  const enqueue = useCallback((item: QueuedDownload) => {
    const key = idText(item.subjectId);
    if (queued.current.has(key)) return;
    queued.current.add(key);
    setProgress((current) => ({ ...current, [key]: { stage: 'waiting' } }));
    const run = async () => {
      try {
        const entry = await latest.current.download(item.subjectId, (report) => {
          setProgress((current) => ({ ...current, [key]: report }));
        });
        latest.current.onDone(item, entry);
      } catch (error) {
        latest.current.onFailed(item, error);
      } finally {
        queued.current.delete(key);
        setProgress((current) => Object.fromEntries(Object.entries(current).filter(([subject]) => subject !== key)));
      }
    };
    tail.current = tail.current.then(run);
  }, []);

  return { progress, enqueue };
}
