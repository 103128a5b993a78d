import { isRecord } from '../json';
import { apiClient } from '../session/apiClient';

/** Where the backend says who answers the study bot. */
export const AI_SERVICE_PATH = '/settings/ai-service';
/** The consent dialog waits this long for the answer, then shows what holds for any backend. */
export const AI_SERVICE_TIMEOUT_MS = 4000;

/**
 * Who works out Vale's answers, as the backend tells it: the server alone, an AI service that the
 * server passes the chat's messages to, or not known (no reply, or one this app cannot read).
 */
export type AiAnswerer = { kind: 'server' } | { kind: 'service'; host: string; model: string | null } | { kind: 'unknown' };

export const UNKNOWN_ANSWERER: AiAnswerer = { kind: 'unknown' };

// The host goes into the consent's words: anything but a plain host name (and port) could make
// the dialog say something the backend never meant, so it is not shown at all.
const HOST = /^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?(?::\d{1,5})?$/;
const MODEL = /^[\w.:/@+-]{1,100}$/;

/** The reply of the backend's AI-service setting, read once. */
export function answererOf(reply: unknown): AiAnswerer {
  if (!isRecord(reply) || !('chatService' in reply)) return UNKNOWN_ANSWERER;
  const service = reply.chatService;
  if (service === null) return { kind: 'server' };
  if (!isRecord(service) || typeof service.host !== 'string' || !HOST.test(service.host)) return UNKNOWN_ANSWERER;
  const model = typeof service.model === 'string' && MODEL.test(service.model) ? service.model : null;
  return { kind: 'service', host: service.host, model };
}

/** Asked afresh each time the consent is asked for, so it names the backend in use now. Never rejects. */
export async function fetchAiAnswerer(): Promise<AiAnswerer> {
  try {
    const { data } = await apiClient.get(AI_SERVICE_PATH, undefined, { anonymous: true, timeoutMs: AI_SERVICE_TIMEOUT_MS });
    return answererOf(data);
  } catch {
    return UNKNOWN_ANSWERER;
  }
}
