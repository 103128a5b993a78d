// The chat's rules: reading the stored conversation, the local message ids, the banners, what a
// send and a report carry, and how a load that lands after a send keeps that send.
import type { AiReport } from '../../shell/ai/aiReport';
import type { ChatMessage, ValeConversation } from '../../shell/ai/valeService';
import type { AuthAction, NoticeTone } from '../../accounts/authErrors';
import { errorStatus } from '../../shell/session/apiClient';
import { getErrorMessage } from '../../shell/session/errorMessage';
import { isRecord, nonEmptyText } from '../../shell/json';

export const CHAT_TITLE = 'Vale';
export const SUBTITLE_IDLE = 'Your study companion';
export const SUBTITLE_WAITING = 'Thinking…';
export const EMPTY_TITLE = "Hi, I'm Vale";
export const DEFAULT_OPENER = 'Ask me anything you are stuck on.';
export const COMPOSER_PLACEHOLDER = 'Ask Vale anything…';
export const MAX_MESSAGE_LENGTH = 4000;

export const CLEAR_TITLE = 'Clear this conversation?';
export const CLEAR_MESSAGE = 'Vale will forget what you have talked about.';

/** A reply that has not come by then counts as failed, so the chat is never left waiting. */
export const MESSAGE_TIMEOUT_MS = 30_000;
export const LOAD_TIMEOUT_MS = 15_000;
export const CLEAR_TIMEOUT_MS = 15_000;

export const SEND_FALLBACK = 'Please try again in a moment.';

export interface ChatBanner {
  tone: Extract<NoticeTone, 'warning' | 'error'>;
  title: string;
  message?: string;
  actions?: AuthAction[];
}

export const LOAD_FAILED_BANNER: ChatBanner = {
  tone: 'warning',
  title: "Couldn't load your conversation",
  message: 'Vale is still here — send a message and we will try again.',
};

export const CLEAR_FAILED_BANNER: ChatBanner = { tone: 'error', title: "Couldn't clear the conversation" };

export const RETRY_ACTION: AuthAction = { id: 'retry', label: 'Try again', kind: 'secondary' };

/**
 * The text of a failed send: the backend's own message when it answered, else the fallback. A
 * failure that got no answer (no network, a time-out, an unreadable body) never shows the web
 * engine's words.
 */
export function sendFailureText(error: unknown): string {
  if (errorStatus(error) === null) return SEND_FALLBACK;
  return getErrorMessage(error, SEND_FALLBACK);
}

export function sendFailedBanner(error: unknown): ChatBanner {
  return { tone: 'error', title: 'Vale could not answer', message: sendFailureText(error), actions: [RETRY_ACTION] };
}

function messageOf(entry: unknown): ChatMessage | null {
  if (!isRecord(entry) || (entry.role !== 'user' && entry.role !== 'model') || typeof entry.content !== 'string') return null;
  const id = typeof entry.id === 'string' || typeof entry.id === 'number' ? String(entry.id) : '';
  return { id, role: entry.role, content: entry.content };
}

/** GET "/vale/conversation" read once: entries that are not messages are left out. */
export function conversationOf(data: unknown): ValeConversation {
  const reply = isRecord(data) ? data : {};
  const messages = Array.isArray(reply.messages) ? reply.messages.map(messageOf).filter((message) => message !== null) : [];
  return {
    // Stored messages keep their ids; one without an id gets one from its place, so keys stay unique.
    messages: messages.map((message, index) => (message.id === '' ? { ...message, id: `stored-${String(index)}` } : message)),
    opener: nonEmptyText(reply.opener) ?? DEFAULT_OPENER,
    suggestions: Array.isArray(reply.suggestions) ? reply.suggestions.filter((item): item is string => nonEmptyText(item) !== undefined) : [],
  };
}

/** The bot's answer from a reply of POST "/vale/message"; empty when missing. */
export function replyOf(data: unknown): string {
  return isRecord(data) && typeof data.reply === 'string' ? data.reply : '';
}

let lastStamp = 0;

/**
 * "pending-<ms>" for the student's message, "reply-<ms>" for the bot's answer. The number never
 * repeats, so withdrawing a failed message never takes another with it.
 */
export function localId(kind: 'pending' | 'reply', now: number = Date.now()): string {
  lastStamp = Math.max(now, lastStamp + 1);
  return `${kind}-${String(lastStamp)}`;
}

const isLocal = (message: ChatMessage) => message.id.startsWith('pending-') || message.id.startsWith('reply-');

/**
 * The list once the stored conversation arrives. Messages made on this screen while it loaded
 * come after the stored ones instead of being replaced by them.
 */
export function withLoaded(loaded: readonly ChatMessage[], shown: readonly ChatMessage[]): ChatMessage[] {
  const known = new Set(loaded.map((message) => message.id));
  return [...loaded, ...shown.filter((message) => isLocal(message) && !known.has(message.id))];
}

/** The text a send would carry, or null when nothing may be sent. */
export function sendableText(text: string, waiting: boolean): string | null {
  const trimmed = text.trim();
  return trimmed === '' || waiting ? null : trimmed;
}

/**
 * The report of a bot message: its text, and as the prompt the message just before it when the
 * student wrote that one.
 */
export function reportFor(messages: readonly ChatMessage[], index: number): Omit<AiReport, 'reason'> {
  const before = index > 0 ? messages[index - 1] : undefined;
  return { kind: 'chat', content: messages[index]?.content ?? '', prompt: before?.role === 'user' ? before.content : '' };
}

/** Whether a message shows the "Report" link. */
export const canReport = (message: ChatMessage) => message.role === 'model' && message.content !== '';
