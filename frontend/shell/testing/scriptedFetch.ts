import { BASE_URL } from '../session/config';

/** One request as the backend would have seen it. */
export interface SeenRequest {
  method: string;
  /** The path after the base address, without the query. */
  path: string;
  query: string;
  headers: Record<string, string>;
  /** The JSON body, parsed; the FormData of an upload; undefined without a body. */
  body: unknown;
  signal: AbortSignal | undefined;
  keepalive: boolean;
}

export type ScriptedReply =
  | { status?: number; statusText?: string; json?: unknown; text?: string; contentType?: string }
  | { hang: true }
  | { networkError: string };

type Script = ScriptedReply | ((request: SeenRequest) => ScriptedReply | Promise<ScriptedReply>);

/**
 * A stand-in for fetch that answers from a script per method and path. Each request takes the next
 * reply for its route; the last one keeps answering. A request without a script fails the test.
 */
export function scriptedFetch() {
  const routes = new Map<string, Script[]>();
  const requests: SeenRequest[] = [];

  async function fetchStub(input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    if (!url.startsWith(BASE_URL)) throw new Error(`[scriptedFetch] request outside the backend: ${url}`);
    const rest = url.slice(BASE_URL.length);
    const queryAt = rest.indexOf('?');
    const body = init.body;
    const seen: SeenRequest = {
      method: init.method ?? 'GET',
      path: queryAt < 0 ? rest : rest.slice(0, queryAt),
      query: queryAt < 0 ? '' : rest.slice(queryAt + 1),
      headers: { ...(init.headers as Record<string, string> | undefined) },
      body: typeof body === 'string' ? (JSON.parse(body) as unknown) : body ?? undefined,
      signal: init.signal ?? undefined,
      keepalive: init.keepalive === true,
    };
    requests.push(seen);
    const queue = routes.get(`${seen.method} ${seen.path}`);
    if (!queue?.length) throw new Error(`[scriptedFetch] no reply scripted for ${seen.method} ${seen.path}`);
    const script = (queue.length > 1 ? queue.shift() : queue[0]) as Script;
    const reply = typeof script === 'function' ? await script(seen) : script;
    if ('networkError' in reply) throw new TypeError(reply.networkError);
    if ('hang' in reply) {
      return new Promise<Response>((_resolve, reject) => {
        seen.signal?.addEventListener('abort', () => {
          reject(seen.signal?.reason as Error);
        });
      });
    }
    const status = reply.status ?? 200;
    const text = reply.text ?? (reply.json === undefined ? '' : JSON.stringify(reply.json));
    const contentType = reply.contentType ?? (reply.json === undefined ? 'text/plain' : 'application/json; charset=utf-8');
    const nullBody = status === 204 || status === 304;
    return new Response(nullBody ? null : text, { status, statusText: reply.statusText ?? '', headers: { 'content-type': contentType } });
  }

  return {
    fetch: fetchStub,
    requests,
    /** Scripts the replies of one route, in order; the last one repeats. */
    on(method: string, path: string, ...replies: Script[]) {
      routes.set(`${method} ${path}`, replies);
      return this;
    },
    to(method: string, path: string): SeenRequest[] {
      return requests.filter((request) => request.method === method && request.path === path);
    },
  };
}

export type ScriptedFetch = ReturnType<typeof scriptedFetch>;
