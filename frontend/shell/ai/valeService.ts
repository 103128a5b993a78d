import { ApiError, type ApiResponse, apiClient, type RequestOptions } from '../session/apiClient';
import { getErrorMessage } from '../session/errorMessage';
import { type Id } from '../ids';
import { isRecord, nonEmptyText } from '../json';

/**
 * The backend's study-bot endpoints. Every AI feature uses these paths and shapes, so the chat, the
 * answer review, the page panel, the voice screens and the settings switch agree on one format.
 */
export const VALE_ENDPOINTS = {
  /** GET: `ValeConversation`. DELETE: the bot forgets the conversation. */
  conversation: '/vale/conversation',
  /** POST `ValeMessageBody`: `{ reply }`. */
  message: '/vale/message',
  /** POST `{ questionId, chosenAnswer }`: `{ text }`. */
  explain: '/vale/explain',
  /** POST `{ kind, reason, content, prompt }`. */
  report: '/vale/report',
  /** GET: `{ characters, selected }`. */
  characters: '/vale/characters',
  /** PUT `{ character }`. */
  character: '/vale/character',
  /** GET: `{ characters }`, for the onboarding voice picker. */
  charactersList: '/vale/characters/list',
  /** GET: `{ text }`. */
  weeklySummary: '/vale/weekly-summary',
  /** GET: `{ text }`. */
  studyToday: '/vale/study-today',
} as const;

/** One message of the stored conversation. */
export interface ChatMessage {
  id: string;
  role: 'user' | 'model';
  content: string;
}

/** The reply of GET "/vale/conversation". */
export interface ValeConversation {
  messages: ChatMessage[];
  opener: string;
  suggestions: string[];
}

/** The body of POST "/vale/message"; `reading` only from the page panel with the page's text. */
export interface ValeMessageBody {
  /** The student's text, trimmed and never empty. */
  message: string;
  reading?: { title: string; page: number; text: string };
}

/** One voice of the study bot as the backend lists it. */
export interface VoiceCharacter {
  key: string;
  name: string;
  blurb: string;
  sample: string;
}

export interface ValeTextResult {
  ok: boolean;
  /** The bot's text; empty on failure. */
  text: string;
  /** On failure: the `code` of the error reply's body, when the backend gave one. */
  code?: string;
}

export interface ValeReplyResult {
  ok: boolean;
  /** The bot's answer; empty on failure. */
  reply: string;
  /** On failure: the failure's own text for the student, when it has one (never the web engine's words). */
  message?: string;
}

export interface ValeCharacters {
  ok: boolean;
  characters: VoiceCharacter[];
  selected: string;
}

export const DEFAULT_VOICE = 'friendly';

async function textResult(request: Promise<ApiResponse>): Promise<ValeTextResult> {
  try {
    const { data } = await request;
    return { ok: true, text: (isRecord(data) && typeof data.text === 'string' ? data.text : '') };
  } catch (error) {
    const code = error instanceof ApiError && isRecord(error.data) ? nonEmptyText(error.data.code) : undefined;
    return code ? { ok: false, text: '', code } : { ok: false, text: '' };
  }
}

/** The study-bot client; no member throws. */
export const valeService = {
  explain: (questionId: Id, chosenAnswer: string): Promise<ValeTextResult> =>
    textResult(apiClient.post(VALE_ENDPOINTS.explain, { questionId, chosenAnswer })),

  /** One message to the bot; `options.timeoutMs` frees a caller whose reply stalls. */
  async sendMessage(body: ValeMessageBody, options?: RequestOptions): Promise<ValeReplyResult> {
    try {
      const { data } = await apiClient.post(VALE_ENDPOINTS.message, body, options);
      return { ok: true, reply: isRecord(data) && typeof data.reply === 'string' ? data.reply : '' };
    } catch (error) {
      const message = nonEmptyText(getErrorMessage(error, ''));
      return message ? { ok: false, reply: '', message } : { ok: false, reply: '' };
    }
  },

  async getCharacters(): Promise<ValeCharacters> {
    try {
      const { data } = await apiClient.get(VALE_ENDPOINTS.characters);
      const reply = isRecord(data) ? data : {};
      return {
        ok: true,
        characters: Array.isArray(reply.characters) ? (reply.characters as VoiceCharacter[]) : [],
        selected: nonEmptyText(reply.selected) ?? DEFAULT_VOICE,
      };
    } catch {
      return { ok: false, characters: [], selected: DEFAULT_VOICE };
    }
  },

  async setCharacter(character: string): Promise<boolean> {
    try {
      await apiClient.put(VALE_ENDPOINTS.character, { character });
      return true;
    } catch {
      return false;
    }
  },

  weeklySummary: (): Promise<ValeTextResult> => textResult(apiClient.get(VALE_ENDPOINTS.weeklySummary)),
  studyToday: (): Promise<ValeTextResult> => textResult(apiClient.get(VALE_ENDPOINTS.studyToday)),
};
