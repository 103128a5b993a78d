// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ChatMessage } from '../../shell/ai/valeService';
import { ApiError } from '../../shell/session/apiClient';
import { canReport, conversationOf, DEFAULT_OPENER, localId, replyOf, reportFor, SEND_FALLBACK, sendableText, sendFailureText, withLoaded } from './chatRules';

const user = (id: string, content: string): ChatMessage => ({ id, role: 'user', content });
const bot = (id: string, content: string): ChatMessage => ({ id, role: 'model', content });

describe('conversationOf', () => {
  it.each<[string, unknown, ReturnType<typeof conversationOf>]>([
    [
      'a full reply',
      { messages: [{ id: 1, role: 'user', content: 'Hi' }, { id: 'b', role: 'model', content: 'Hello' }], opener: 'Ask away.', suggestions: ['One', 'Two'] },
      { messages: [user('1', 'Hi'), bot('b', 'Hello')], opener: 'Ask away.', suggestions: ['One', 'Two'] },
    ],
    ['no opener and no suggestions', { messages: [] }, { messages: [], opener: DEFAULT_OPENER, suggestions: [] }],
    ['a blank opener', { opener: '   ', suggestions: 'Try me' }, { messages: [], opener: DEFAULT_OPENER, suggestions: [] }],
    ['messages that are not a list', { messages: { id: 'x' }, opener: 'Hi' }, { messages: [], opener: 'Hi', suggestions: [] }],
    ['no body at all', null, { messages: [], opener: DEFAULT_OPENER, suggestions: [] }],
    [
      'entries that are not messages, and blank suggestions',
      { messages: [null, 'text', { role: 'system', content: 'x' }, { role: 'model', content: 3 }, { role: 'model', content: 'Kept' }], suggestions: ['', 4, 'Real'] },
      { messages: [bot('stored-0', 'Kept')], opener: DEFAULT_OPENER, suggestions: ['Real'] },
    ],
  ])('reads %s', (_name, data, expected) => {
    expect(conversationOf(data)).toEqual(expected);
  });

  it.each([
    [{ reply: 'Answer' }, 'Answer'],
    [{ reply: 7 }, ''],
    [{}, ''],
    [null, ''],
  ])('reads the answer of %j as %j', (data, expected) => {
    expect(replyOf(data)).toBe(expected);
  });
});

describe('sendFailureText', () => {
  it.each<[string, unknown, string]>([
    ["the backend's message", new ApiError('Vale is resting', 503, { message: 'Vale is resting' }), 'Vale is resting'],
    ["a status without a body, not the client's own words", new ApiError('Request failed with status 500', 500, null), SEND_FALLBACK],
    ['no network', new TypeError('Failed to fetch'), SEND_FALLBACK],
    ['a time-out', new DOMException('The request took longer than 30000 ms.', 'TimeoutError'), SEND_FALLBACK],
    ['an unreadable answer', new SyntaxError('Unexpected token < in JSON at position 0'), SEND_FALLBACK],
    ['nothing at all', undefined, SEND_FALLBACK],
  ])('shows %s', (_name, error, expected) => {
    expect(sendFailureText(error)).toBe(expected);
  });
});

describe('sendableText', () => {
  it.each([
    ['  What is osmosis?\n', false, 'What is osmosis?'],
    [' \n\t ', false, null],
    ['', false, null],
    ['Hello', true, null],
  ])('%j while waiting %s gives %j', (text, waiting, expected) => {
    expect(sendableText(text, waiting)).toBe(expected);
  });
});

describe('reportFor', () => {
  const messages = [bot('1', 'Welcome back.'), user('2', 'What is a mole?'), bot('3', 'An amount of substance.'), bot('4', 'Want an example?'), bot('5', '')];

  it.each([
    ['the first message, a bot one', 0, ''],
    ["an answer to the student's question", 2, 'What is a mole?'],
    ['a bot message after another bot message', 3, ''],
  ])('gives %s its prompt', (_name, index, prompt) => {
    expect(reportFor(messages, index)).toEqual({ kind: 'chat', content: messages[index]?.content, prompt });
  });

  it('offers a report only on a bot message with text', () => {
    expect(messages.map(canReport)).toEqual([true, false, true, true, false]);
  });
});

describe('withLoaded', () => {
  const stored = [user('10', 'Earlier'), bot('11', 'Earlier answer')];

  it.each<[string, ChatMessage[], ChatMessage[]]>([
    ['nothing sent yet', [], stored],
    ['a message on its way', [user('pending-5', 'Now')], [...stored, user('pending-5', 'Now')]],
    ['a message answered', [user('pending-5', 'Now'), bot('reply-6', 'Answer')], [...stored, user('pending-5', 'Now'), bot('reply-6', 'Answer')]],
  ])('keeps what was made on the screen: %s', (_name, shown, expected) => {
    expect(withLoaded(stored, shown)).toEqual(expected);
  });
});

describe('localId', () => {
  it('stamps the time and never repeats, even within one millisecond', () => {
    const now = 1_900_000_000_000;
    const ids = [localId('pending', now), localId('reply', now), localId('pending', now)];
    expect(ids[0]).toBe(`pending-${String(now)}`);
    expect(ids[1]).toMatch(/^reply-\d+$/);
    expect(new Set(ids.map((id) => id.split('-')[1])).size).toBe(3);
  });
});
