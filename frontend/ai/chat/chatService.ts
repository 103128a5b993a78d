// The conversation's requests. Each has a time-out, so a stalled one fails like any other; each
// rejects with the request's own error, so the chat can tell an answer from no answer.
import { type ChatMessage, VALE_ENDPOINTS, type ValeConversation } from '../../shell/ai/valeService';
import { apiClient } from '../../shell/session/apiClient';
import { CLEAR_TIMEOUT_MS, conversationOf, LOAD_TIMEOUT_MS, MESSAGE_TIMEOUT_MS, replyOf } from './chatRules';

export type { ChatMessage };

export const chatService = {
  /** The stored conversation, its greeting and its suggested first questions. */
  async load(): Promise<ValeConversation> {
    const { data } = await apiClient.get(VALE_ENDPOINTS.conversation, undefined, { timeoutMs: LOAD_TIMEOUT_MS });
    return conversationOf(data);
  },

  /** The bot's answer to one trimmed, non-empty message. */
  async send(message: string): Promise<string> {
    const { data } = await apiClient.post(VALE_ENDPOINTS.message, { message }, { timeoutMs: MESSAGE_TIMEOUT_MS });
    return replyOf(data);
  },

  /** The bot forgets the conversation. */
  async clear(): Promise<void> {
    await apiClient.delete(VALE_ENDPOINTS.conversation, { timeoutMs: CLEAR_TIMEOUT_MS });
  },
};
