import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { videoService } from './videoService';
import { waitUntil } from '../../shell/testing/wait';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const LIBRARY = '/video-subjects/s%201/library';
const lesson = (id: string) => ({ id, title: `Lesson ${id}`, youtubeUrl: `https://youtu.be/${id.padEnd(11, 'x')}` });

/** A reply held until released, to see requests overlap. */
function held() {
  let release: () => void = () => undefined;
  const gate = new Promise<void>((resolve) => {
    release = resolve;
  });
  return {
    gate,
    release: () => {
      release();
    },
  };
}

describe('a subject’s topics', () => {
  it('come from the library path, each with its lessons', async () => {
    backend.on('GET', LIBRARY, { json: { topics: [{ id: 't1', title: 'Motion', videos: [lesson('a')] }] } });
    const topics = await videoService.getTopics('s 1');
    expect(topics).toMatchObject([{ id: 't1', title: 'Motion', videos: [{ id: 'a' }] }]);
    expect(backend.to('GET', '/video-topics')).toHaveLength(0);
  });

  it('are none when the library reply has no topics', async () => {
    backend.on('GET', LIBRARY, { json: { subject: 'Physics' } });
    expect(await videoService.getTopics('s 1')).toEqual([]);
  });

  it('fall back on a 404 to the topic list and every topic’s lessons at once', async () => {
    const first = held();
    const second = held();
    backend.on('GET', LIBRARY, { status: 404, json: { message: "This video library isn't available." } });
    backend.on('GET', '/video-topics', { json: [{ id: 't1', title: 'Motion' }, { id: 't2', title: 'Waves', description: 'Sound and light' }] });
    backend.on('GET', '/video-tutorials', async (request) => {
      await (request.query === 'topicId=t1' ? first : second).gate;
      return { json: request.query === 'topicId=t1' ? [lesson('a'), lesson('b')] : { not: 'a list' } };
    });
    const loading = videoService.getTopics('s 1');
    await waitUntil(() => {
      expect(backend.to('GET', '/video-tutorials')).toHaveLength(2);
    });
    // Both lesson requests are out before either answers.
    second.release();
    first.release();
    const topics = await loading;
    expect(backend.to('GET', '/video-topics').map((request) => request.query)).toEqual(['subjectId=s+1']);
    expect(topics).toMatchObject([
      { id: 't1', videos: [{ id: 'a' }, { id: 'b' }] },
      { id: 't2', description: 'Sound and light', videos: [] },
    ]);
  });

  it('fail when one lesson request of the fall-back fails', async () => {
    backend.on('GET', LIBRARY, { status: 404 });
    backend.on('GET', '/video-topics', { json: [{ id: 't1', title: 'Motion' }, { id: 't2', title: 'Waves' }] });
    backend.on('GET', '/video-tutorials', (request) => (request.query === 'topicId=t2' ? { status: 500 } : { json: [lesson('a')] }));
    await expect(videoService.getTopics('s 1')).rejects.toMatchObject({ status: 500 });
  });

  it.each([500, 401, 403])('fail on a %i from the library path without falling back', async (status) => {
    backend.on('GET', LIBRARY, { status });
    await expect(videoService.getTopics('s 1')).rejects.toMatchObject({ status });
    expect(backend.to('GET', '/video-topics')).toHaveLength(0);
  });

  it('fail without falling back when there is no network', async () => {
    backend.on('GET', LIBRARY, { networkError: 'offline' });
    await expect(videoService.getTopics('s 1')).rejects.toBeDefined();
    expect(backend.to('GET', '/video-topics')).toHaveLength(0);
  });
});
