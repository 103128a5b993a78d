import { BASE_URL } from './config';
import { credentialStore } from './credentialStore';
import { getDeviceId } from './deviceId';
import { isRecord, nonEmptyText } from '../json';
import { SESSION_REPLACED, setSignedOutNotice } from './signedOutNotice';

export interface ApiResponse {
  status: number;
  /** The parsed JSON body; null when the answer is not JSON. */
  data: unknown;
}

/** An answer from the backend with a status outside 200-299. */
export class ApiError extends Error {
  override name = 'ApiError';
  readonly status: number;
  /** The parsed JSON body, or null; its `code` names machine-readable conditions. */
  readonly data: unknown;

  constructor(message: string, status: number, data: unknown) {
    super(message);
    this.status = status;
    this.data = data;
  }
}

export interface RequestOptions {
  /** Abort the request (and the reading of its answer) after this many milliseconds. */
  timeoutMs?: number;
  /**
   * The access token to send in place of the stored one, for a caller that read it together with
   * the account it acts for. Its 401 ends the session only while it is still the stored token.
   */
  token?: string;
  /**
   * Sent without the session's token, for calls made before or regardless of sign-in: the
   * backend's 401 to such a call is only a refusal and never ends the session or guest mode.
   */
  anonymous?: boolean;
  /**
   * Lets the request outlive the page, for a call made as the window closes or reloads (its body
   * must stay under the browser's 64 KB for such requests). It reaches fetch within the caller's
   * task, before the page is gone, once the token and the device id have been read before: both
   * are remembered, so gathering the headers then waits on nothing but already settled promises.
   */
  keepalive?: boolean;
}

type QueryValue = string | number | boolean | null | undefined;
export type QueryParams = Record<string, QueryValue | readonly QueryValue[]>;

/** "?a=1&b=2" from the parameters in their order; lists repeat the key; null and absent values are left out. */
export function buildQuery(params: QueryParams | undefined): string {
  if (!params) return '';
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) {
    const values: readonly QueryValue[] = Array.isArray(value) ? value : [value as QueryValue];
    for (const item of values) {
      if (item !== null && item !== undefined) search.append(key, String(item));
    }
  }
  const text = search.toString();
  return text ? `?${text}` : '';
}

/** The text a failed answer's body offers: its `message`, its `error`, or `data.message`. */
export function bodyMessage(data: unknown): string | undefined {
  if (!isRecord(data)) return undefined;
  const inner = isRecord(data.data) ? data.data.message : undefined;
  return nonEmptyText(data.message) ?? nonEmptyText(data.error) ?? nonEmptyText(inner);
}

/** The HTTP status a failure carries; null for one that never got an answer (no network, a time-out). */
export function errorStatus(error: unknown): number | null {
  const status = isRecord(error) || error instanceof Error ? (error as { status?: unknown }).status : undefined;
  return typeof status === 'number' && Number.isFinite(status) && status !== 0 ? status : null;
}

/** Offline, as every fall-back reads it: a failure without an HTTP status. */
export function isOfflineError(error: unknown): boolean {
  return errorStatus(error) === null;
}

type Method = 'GET' | 'POST' | 'PUT' | 'DELETE' | 'UPLOAD';
type LogoutCallback = () => unknown;

let logoutCallback: LogoutCallback | null = null;

async function requestHeaders(json: boolean, given: string | undefined, anonymous: boolean): Promise<{ headers: Record<string, string>; token: string | null }> {
  const headers: Record<string, string> = { Accept: 'application/json' };
  if (json) headers['Content-Type'] = 'application/json';
  headers['x-mv-sessions'] = '1';
  headers['x-mv-platform'] = 'web';
  const [deviceId, token] = await Promise.allSettled([getDeviceId(), anonymous ? null : given ?? credentialStore.get('userToken')]);
  if (deviceId.status === 'fulfilled') headers['x-device-id'] = deviceId.value;
  const accessToken = token.status === 'fulfilled' ? token.value : null;
  if (accessToken) headers.Authorization = `Bearer ${accessToken}`;
  const failure = deviceId.status === 'rejected' ? deviceId : token.status === 'rejected' ? token : null;
  if (failure) console.warn('[apiClient] Error fetching headers metadata:', failure.reason);
  return { headers, token: accessToken };
}

function endSession(): void {
  const callback = logoutCallback;
  if (!callback) return;
  // Not awaited: the caller gets its error at once, whatever signing out does.
  try {
    void Promise.resolve(callback()).catch((error: unknown) => {
      console.warn('[apiClient] Logout callback failed:', error);
    });
  } catch (error) {
    console.warn('[apiClient] Logout callback failed:', error);
  }
}

async function readAnswer(response: Response, carriedToken: boolean, stillCurrent: () => Promise<boolean>): Promise<ApiResponse> {
  const contentType = response.headers.get('content-type') ?? '';
  // An empty JSON body is no data, not a failure.
  const text = contentType.includes('application/json') ? await response.text() : '';
  const data: unknown = text.trim() === '' ? null : JSON.parse(text);

  // 401 means the session is over, but only for a request that had one: a wrong password at
  // sign-in is also a 401, and it must neither end guest mode nor hide the backend's reason.
  if (response.status === 401 && carriedToken) {
    if (await stillCurrent()) {
      if (isRecord(data) && data.code === SESSION_REPLACED) await setSignedOutNotice(SESSION_REPLACED);
      endSession();
    }
    throw new ApiError('Session expired', 401, data);
  }
  if (response.status < 200 || response.status > 299) {
    const message =
      bodyMessage(data) ?? nonEmptyText(response.statusText) ?? `Request failed with status ${String(response.status)}`;
    throw new ApiError(message, response.status, data);
  }
  return { status: response.status, data };
}

async function request(
  method: Method,
  path: string,
  query: string,
  body: BodyInit | undefined,
  options: RequestOptions = {},
): Promise<ApiResponse> {
  const { headers, token } = await requestHeaders(method !== 'UPLOAD', options.token, options.anonymous === true);
  const controller = typeof AbortController === 'undefined' ? null : new AbortController();
  const timer =
    controller && options.timeoutMs !== undefined
      ? setTimeout(() => {
          controller.abort(new DOMException(`The request took longer than ${String(options.timeoutMs)} ms.`, 'TimeoutError'));
        }, options.timeoutMs)
      : undefined;
  try {
    let response: Response;
    try {
      response = await fetch(BASE_URL + path + query, {
        method: method === 'UPLOAD' ? 'POST' : method,
        headers,
        body,
        signal: controller?.signal,
        keepalive: options.keepalive === true,
      });
    } catch (error) {
      console.warn(`[apiClient] ${method} ${path} failed:`, error);
      throw error;
    }
    // A token the caller gave may belong to a session that another sign-in has replaced since.
    const stillCurrent = async () =>
      options.token === undefined || (await credentialStore.get('userToken').catch(() => null)) === options.token;
    return await readAnswer(response, token !== null, stillCurrent);
  } finally {
    clearTimeout(timer);
  }
}

/** The one way to the backend. */
export const apiClient = {
  get(path: string, params?: QueryParams, options?: RequestOptions): Promise<ApiResponse> {
    return request('GET', path, buildQuery(params), undefined, options);
  },
  post(path: string, body: unknown = {}, options?: RequestOptions): Promise<ApiResponse> {
    return request('POST', path, '', JSON.stringify(body), options);
  },
  put(path: string, body: unknown = {}, options?: RequestOptions): Promise<ApiResponse> {
    return request('PUT', path, '', JSON.stringify(body), options);
  },
  delete(path: string, options?: RequestOptions): Promise<ApiResponse> {
    return request('DELETE', path, '', undefined, options);
  },
  upload(path: string, form: FormData, options?: RequestOptions): Promise<ApiResponse> {
    return request('UPLOAD', path, '', form, options);
  },
  /** The one function called when the backend ends a session; a later registration replaces it. */
  setLogoutCallback(callback: LogoutCallback | null): void {
    logoutCallback = callback;
  },
};
