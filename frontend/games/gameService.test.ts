import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError, type ApiResponse } from '../shell/session/apiClient';
import { storage } from '../shell/storage/storage';
import { resetLocalState } from '../shell/testing/localState';
import { KNOWN_STATS_KEY, PENDING_RESULTS_KEY, type SignedIn, createGameService, pendingFrom } from './gameService';
import { defaultStats } from './gameTypes';
import { waitUntil } from '../shell/testing/wait';

const offline = () => new TypeError('Failed to fetch');
const answer = (data: unknown): ApiResponse => ({ status: 200, data });

function setUp(account: SignedIn | null = { account: 'ada', token: 't-ada' }) {
  let who = account;
  const get = vi.fn<(path: string, params?: unknown, options?: unknown) => Promise<ApiResponse>>();
  const post = vi.fn<(path: string, body?: unknown, options?: unknown) => Promise<ApiResponse>>().mockResolvedValue(answer({}));
  const track = vi.fn().mockResolvedValue(undefined);
  const reconnected: (() => void)[] = [];
  const reconnect = { subscribe: (listener: () => void) => { reconnected.push(listener); return () => undefined; } };
  const service = createGameService({ api: { get, post }, store: storage, session: () => Promise.resolve(who), track, reconnect, random: () => 0.999999 });
  return { service, get, post, track, reconnected, signIn: (next: SignedIn | null) => { who = next; } };
}

const pending = async () => pendingFrom(await storage.getItem(PENDING_RESULTS_KEY));
const result = { gameType: 'survival', score: 4, totalQuestions: 5, won: true } as const;

beforeEach(async () => {
  await resetLocalState();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('gameService questions', () => {
  it('asks for a bank round of a subject and keeps the usable questions', async () => {
    const { service, get } = setUp();
    get.mockResolvedValue(answer({ questions: [{ id: 1, question: 'Q', options: [{ text: 'x' }, { text: 'y' }], correctOption: 'b' }, { id: 2, question: 'Q' }] }));
    expect((await service.getBankRound(7)).map((question) => question.id)).toEqual([1]);
    expect(get).toHaveBeenCalledWith('/games/questions', { subjectId: '7', count: 60 });
  });

  it('picks a ladder easiest first with its random source, and passes a failure on', async () => {
    const { service, get } = setUp();
    const entries = ['hard', 'easy', 'medium', 'easy'].map((difficulty, at) => ({ id: at, question: 'Q', options: '["x","y"]', answer: 'y', difficulty }));
    get.mockResolvedValueOnce(answer(entries));
    expect((await service.getMillionaireRound(3)).map((question) => question.id)).toEqual([1, 3, 2]);
    expect(get).toHaveBeenCalledWith('/games/millionaire');
    get.mockRejectedValueOnce(new ApiError('down', 503, null));
    await expect(service.getMillionaireRound()).rejects.toMatchObject({ status: 503 });
  });
});

describe('gameService.recordResult', () => {
  it.each([
    ['Beat the Clock with its minute', { gameType: 'beat-the-clock', score: 14, totalQuestions: 17, won: false, durationSeconds: 60 }, { gameType: 'beat-the-clock', score: 14, totalQuestions: 17, won: false, durationSeconds: 60 }, 'Beat the Clock', 60],
    ['a duration of 0', { gameType: 'millionaire', score: 3, totalQuestions: 10, won: false, durationSeconds: 0 }, { gameType: 'millionaire', score: 3, totalQuestions: 10, won: false }, 'Brain Ladder', 0],
    ['an unknown game', { gameType: 'quiz-race', score: 1, totalQuestions: 2, won: true }, { gameType: 'quiz-race', score: 1, totalQuestions: 2, won: true }, 'quiz-race', 0],
  ])('sends %s and queues its activity event', async (_, sent, body, title, seconds) => {
    const { service, post, track } = setUp();
    await expect(service.recordResult(sent)).resolves.toBe(true);
    expect(post).toHaveBeenCalledWith('/games/results', { ...body, clientResultId: expect.stringMatching(/^[0-9]+-1-[0-9a-z]{6}$/) as unknown }, { token: 't-ada' });
    expect(track).toHaveBeenCalledWith({ kind: 'game', itemId: sent.gameType, title, seconds, count: sent.totalQuestions });
  });

  it('tells its listeners at once, before the backend answers', () => {
    const { service, post } = setUp();
    post.mockReturnValue(new Promise(() => undefined));
    const heard = vi.fn();
    const stop = service.onResult(heard);
    void service.recordResult(result);
    expect(heard).toHaveBeenCalledWith(result);
    stop();
    void service.recordResult(result);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['offline', offline(), 1],
    ['a session to renew', new ApiError('expired', 401, null), 1],
    ['a backend fault', new ApiError('down', 502, null), 1],
    ['a refusal', new ApiError('bad', 400, null), 0],
  ])('on %s gives false and keeps the result for later as needed', async (_, error, kept) => {
    const { service, post } = setUp();
    post.mockRejectedValueOnce(error);
    await expect(service.recordResult(result)).resolves.toBe(false);
    expect(await pending()).toHaveLength(kept);
  });

  it('sends kept results later, once each, only for the account that played them', async () => {
    const { service, post, get, signIn } = setUp();
    post.mockRejectedValue(offline());
    await service.recordResult(result);
    await service.recordResult({ ...result, score: 2, won: false });
    expect(await pending()).toEqual([expect.objectContaining({ account: 'ada' }), expect.objectContaining({ account: 'ada' })]);
    const firstIds = post.mock.calls.map(([, body]) => (body as { clientResultId: string }).clientResultId);

    post.mockReset().mockResolvedValue(answer({}));
    get.mockResolvedValue(answer({ games: {} }));
    signIn({ account: 'bola', token: 't-bola' });
    await service.getStats();
    expect(post).not.toHaveBeenCalled();

    signIn({ account: 'ada', token: 't-ada2' });
    await Promise.all([service.flushPendingResults(), service.flushPendingResults()]);
    await service.flushPendingResults();
    expect(post.mock.calls).toEqual([
      ['/games/results', { gameType: 'survival', score: 4, totalQuestions: 5, won: true, clientResultId: firstIds[0] }, { token: 't-ada2' }],
      ['/games/results', { gameType: 'survival', score: 2, totalQuestions: 5, won: false, clientResultId: firstIds[1] }, { token: 't-ada2' }],
    ]);
    expect(await pending()).toEqual([]);
  });

  it('sends a result under one id on every try, and gives one kept without an id its queue id', async () => {
    const { service, post } = setUp();
    const sentIds = () => post.mock.calls.map(([, body]) => (body as { clientResultId: string }).clientResultId);
    post.mockRejectedValueOnce(new ApiError('down', 502, null));
    await service.recordResult(result);
    const [first] = sentIds();
    expect(await pending()).toEqual([expect.objectContaining({ id: first })]);
    // A result taken sends the kept ones after it: the kept one goes again under its first id.
    await service.recordResult(result);
    await service.flushPendingResults();
    const [, second, again] = sentIds();
    expect(second).not.toBe(first);
    expect(again).toBe(first);
    expect(await pending()).toEqual([]);

    const old = { id: '1700000000000-1-abc123', account: 'ada', body: { gameType: 'survival', score: 1, totalQuestions: 2, won: false }, at: '2023-11-14T22:13:20.000Z' };
    await storage.setItem(PENDING_RESULTS_KEY, JSON.stringify([old]));
    post.mockClear();
    await service.flushPendingResults();
    expect(post).toHaveBeenCalledWith('/games/results', { ...old.body, clientResultId: old.id }, { token: 't-ada' });
  });

  it('stops sending kept results when the network goes again, and keeps the rest', async () => {
    const { service, post } = setUp();
    post.mockRejectedValue(offline());
    await service.recordResult(result);
    await service.recordResult(result);
    post.mockReset().mockResolvedValueOnce(answer({})).mockRejectedValue(offline());
    expect(await service.flushPendingResults()).toBe(1);
    expect(post).toHaveBeenCalledTimes(2);
    expect(await pending()).toHaveLength(1);
  });

  it('sends a kept result when the network comes back', async () => {
    const { service, post, reconnected } = setUp();
    await service.recordResult(result);
    expect(reconnected).toEqual([]);
    post.mockRejectedValueOnce(offline());
    await service.recordResult(result);
    expect(reconnected).toHaveLength(1);
    post.mockClear();
    reconnected[0]?.();
    await waitUntil(async () => { expect(await pending()).toEqual([]); });
    expect(post).toHaveBeenCalledTimes(1);
  });

  it('without a signed-in account sends nothing and says so', async () => {
    const { service, post } = setUp(null);
    await expect(service.recordResult(result)).resolves.toBe(false);
    expect(post).not.toHaveBeenCalled();
    expect(console.warn).toHaveBeenCalled();
  });
});

describe('gameService.getStats', () => {
  it('lays the reply over the defaults, record by record, and passes other keys through', async () => {
    const { service, get } = setUp();
    get.mockResolvedValue(answer({ games: { survival: { played: 3, wins: 1, bestScore: 6 }, duel: { played: 2, wins: 1 } } }));
    const stats = await service.getStats();
    expect(stats).toMatchObject({ survival: { played: 3, wins: 1, bestScore: 6 }, millionaire: { played: 0, wins: 0, bestScore: 0 }, duel: { played: 2, wins: 1 } });
  });

  it('never goes below a round this device counted that the backend has not taken yet', async () => {
    const { service, get, post } = setUp();
    get.mockResolvedValue(answer({ games: { survival: { played: 2, wins: 0, bestScore: 3 } } }));
    await service.getStats();
    post.mockRejectedValue(offline());
    await service.recordResult({ gameType: 'survival', score: 9, totalQuestions: 10, won: true });
    const stats = await service.getStats();
    expect(stats?.survival).toEqual({ played: 3, wins: 1, bestScore: 9 });
  });

  it('on a failure answers the last statistics known for the account, else nothing', async () => {
    const { service, get, signIn } = setUp();
    get.mockRejectedValueOnce(offline());
    await expect(service.getStats()).resolves.toBeNull();
    get.mockResolvedValueOnce(answer({ games: { millionaire: { played: 4, wins: 2, bestScore: 10 } } }));
    await service.getStats();
    get.mockRejectedValue(offline());
    expect((await service.getStats())?.millionaire).toEqual({ played: 4, wins: 2, bestScore: 10 });
    signIn({ account: 'bola', token: 't-bola' });
    await expect(service.getStats()).resolves.toBeNull();
    expect(JSON.parse((await storage.getItem(KNOWN_STATS_KEY)) ?? '{}')).toHaveProperty('ada');
  });

  it('sends kept results before reading, so the reply counts them', async () => {
    const { service, get, post } = setUp();
    post.mockRejectedValueOnce(offline());
    await service.recordResult(result);
    const order: string[] = [];
    post.mockImplementation((path) => { order.push(`post ${path}`); return Promise.resolve(answer({})); });
    get.mockImplementation((path) => { order.push(`get ${path}`); return Promise.resolve(answer({ games: defaultStats() })); });
    await service.getStats();
    expect(order).toEqual(['post /games/results', 'get /games/stats']);
  });
});
