import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sendAiReport } from './aiReport';
import { flushIo, useFakeClock } from '../testing/clock';
import { resetLocalState } from '../testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../testing/scriptedFetch';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('sendAiReport', () => {
  it('cuts the content to 4,000 and the prompt to 2,000 characters, never half of one', async () => {
    backend.on('POST', '/vale/report', { json: {} });
    // One plain letter first, so that a cut by UTF-16 units would fall inside an emoji.
    const content = `a${'😀'.repeat(4500)}`;
    const prompt = `p${'𝑥'.repeat(2500)}`;
    expect(await sendAiReport({ kind: 'chat', content, prompt, reason: 'wrong' })).toBe(true);
    const body = backend.requests[0]?.body as { kind: string; reason: string; content: string; prompt: string };
    expect(body.content).toBe(`a${'😀'.repeat(3999)}`);
    expect(body.prompt).toBe(`p${'𝑥'.repeat(1999)}`);
    expect([body.kind, body.reason]).toEqual(['chat', 'wrong']);
  });

  it('sends a missing prompt and content as empty texts', async () => {
    backend.on('POST', '/vale/report', { json: {} });
    await sendAiReport({ kind: 'explain', content: null, reason: 'other' });
    expect(backend.requests[0]?.body).toEqual({ kind: 'explain', reason: 'other', content: '', prompt: '' });
  });

  it.each([
    ['an error answer', { status: 500, json: { message: 'Down' } }],
    ['no network', { networkError: 'Failed to fetch' }],
  ])('answers false on %s', async (_name, reply) => {
    backend.on('POST', '/vale/report', reply);
    expect(await sendAiReport({ kind: 'quiz', content: 'x', reason: 'offensive' })).toBe(false);
  });

  it('gives up after 15 s', async () => {
    useFakeClock();
    backend.on('POST', '/vale/report', { hang: true });
    const sent = sendAiReport({ kind: 'quiz', content: 'x', reason: 'offensive' });
    await flushIo();
    await vi.advanceTimersByTimeAsync(14_999);
    expect(backend.requests[0]?.signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await sent).toBe(false);
  });
});
