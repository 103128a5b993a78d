import { useCallback, useEffect, useRef } from 'react';
import type { PageCall } from '../../shell/widgets/frameBridge';
import { PAGE_TEXT_TIMEOUT_MS, pageTextCall } from './readerRules';

interface Waiting {
  resolve: (text: string) => void;
  timer: ReturnType<typeof setTimeout>;
}

export interface PageText {
  /** The text of page n, or the empty text when it cannot be had within the time-out. */
  getPageText: (page: number) => Promise<string>;
  /** Answers the request with that id; an id that is not waiting (answered, timed out) is ignored. */
  answer: (id: unknown, text: string) => void;
}

/**
 * Page-text requests to the viewer page, each under its own id (1, 2, … for this reader) and
 * answered by whichever comes first: its "text" message or the time-out. `call` calls a function
 * of the viewer page; while `readable` is false the empty text is answered at once.
 */
export function usePageText(call: (pageCall: PageCall) => void, readable: boolean, timeoutMs = PAGE_TEXT_TIMEOUT_MS): PageText {
  const waiting = useRef(new Map<number, Waiting>());
  const lastId = useRef(0);
  const latest = useRef({ call, readable });
  useEffect(() => {
    latest.current = { call, readable };
  });

  useEffect(() => {
    const requests = waiting.current;
    return () => {
      for (const { resolve, timer } of requests.values()) {
        clearTimeout(timer);
        resolve('');
      }
      requests.clear();
    };
  }, []);

  const getPageText = useCallback(
    (page: number) =>
      new Promise<string>((resolve) => {
        if (!latest.current.readable) {
          resolve('');
          return;
        }
        lastId.current += 1;
        const id = lastId.current;
        const timer = setTimeout(() => {
          if (waiting.current.delete(id)) resolve('');
        }, timeoutMs);
        waiting.current.set(id, { resolve, timer });
        latest.current.call(pageTextCall(page, id));
      }),
    [timeoutMs],
  );

  const answer = useCallback((id: unknown, text: string) => {
    if (typeof id !== 'number') return;
    const request = waiting.current.get(id);
    if (!request) return;
    waiting.current.delete(id);
    clearTimeout(request.timer);
    request.resolve(text);
  }, []);

  return { getPageText, answer };
}
