import { beforeEach, describe, expect, it, vi } from 'vitest';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../shell/testing/scriptedFetch';
import { EMPTY_AVAILABILITY } from './examConfigRules';
import { loadAvailability, loadSubjects, type PackIndexView, type PackSource } from './examSetupService';

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

const BANK = { years: [2023], papers: { '2023': [1] }, counts: { '2023': { count: 8, models: { '1': 8 } } }, total: 8 };
const INDEX: PackIndexView = { '3': { subjectId: 3, name: 'Mathematics', bank: BANK } };

function packs(remembered: unknown[], index: PackIndexView = INDEX): PackSource & { remembered: unknown[][] } {
  const saved: unknown[][] = [];
  return {
    remembered: saved,
    getIndex: () => Promise.resolve(index),
    rememberSubjects: (subjects) => {
      saved.push([...subjects]);
    },
    rememberedSubjects: () => Promise.resolve(remembered),
  };
}

const OFFLINE: ScriptedReply = { networkError: 'Failed to fetch' };

describe('loading the subjects', () => {
  it.each<[string, ScriptedReply, unknown[], PackIndexView, object]>([
    [
      'a list from the backend',
      { json: [{ id: 1, name: 'Use of English' }, { id: 3, name: 'Mathematics' }] },
      [],
      INDEX,
      { state: 'ready', offline: false, subjects: [{ id: 1, name: 'English' }, { id: 3, name: 'Mathematics' }] },
    ],
    ['a reply object holding the list', { json: { subjects: [{ id: '7', name: 'Biology' }] } }, [], INDEX, { state: 'ready', offline: false, subjects: [{ id: '7', name: 'Biology' }] }],
    ['an HTTP error, even with subjects remembered', { status: 500, json: { message: 'down' } }, [{ id: 2, name: 'Physics' }], INDEX, { state: 'error' }],
    ['no network: the remembered subjects', OFFLINE, [{ id: 2, name: 'Physics' }], INDEX, { state: 'ready', offline: true, subjects: [{ id: 2, name: 'Physics' }] }],
    ['no network, nothing remembered: the packs\' subjects', OFFLINE, [], INDEX, { state: 'ready', offline: true, subjects: [{ id: 3, name: 'Mathematics' }] }],
    ['no network, nothing remembered, no packs', OFFLINE, [], {}, { state: 'error' }],
  ])('%s', async (_case, reply, remembered, index, expected) => {
    backend.on('GET', '/subjects', reply);
    expect(await loadSubjects(packs(remembered, index))).toMatchObject(expected);
  });

  it('remembers the backend\'s list for offline use, and nothing after a failure', async () => {
    const source = packs([]);
    backend.on('GET', '/subjects', { json: [{ id: 1, name: 'English' }] }, OFFLINE);
    await loadSubjects(source);
    await loadSubjects(source);
    expect(source.remembered).toEqual([[{ id: 1, name: 'English' }]]);
  });

  it('goes on when the pack index or the remembered list cannot be read', async () => {
    const broken: PackSource = { getIndex: () => Promise.reject(new Error('disk')), rememberSubjects: () => undefined, rememberedSubjects: () => Promise.reject(new Error('disk')) };
    backend.on('GET', '/subjects', OFFLINE);
    expect(await loadSubjects(broken)).toEqual({ state: 'error', index: {} });
  });

  it('asks with a time-out of 12 seconds', async () => {
    vi.useFakeTimers();
    try {
      backend.on('GET', '/subjects', { hang: true });
      const loading = loadSubjects(packs([{ id: 2, name: 'Physics' }]));
      await vi.advanceTimersByTimeAsync(12_000);
      // A time-out carries no status, so it counts as offline.
      expect(await loading).toMatchObject({ state: 'ready', offline: true });
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('loading availability', () => {
  it('asks for the ids joined by commas', async () => {
    backend.on('GET', '/questions/available-years', { json: [{ subjectId: 3, years: [2022], total: 5 }] });
    const found = await loadAvailability(['12', '3'], false, INDEX);
    expect(backend.requests[0]?.query).toBe('subjectIds=12%2C3');
    expect(found).toEqual({ '12': EMPTY_AVAILABILITY, '3': { years: [2022], papers: {}, total: 5, counts: null } });
  });

  it.each<[string, boolean, ScriptedReply | null, unknown]>([
    ['offline: the pack banks, without a request', true, null, { '3': BANK, '4': EMPTY_AVAILABILITY }],
    ['a network failure: the pack banks', false, OFFLINE, { '3': BANK, '4': EMPTY_AVAILABILITY }],
    ['an HTTP error: nothing', false, { status: 502, json: {} }, null],
  ])('%s', async (_case, offline, reply, expected) => {
    if (reply) backend.on('GET', '/questions/available-years', reply);
    expect(await loadAvailability(['3', '4'], offline, INDEX)).toEqual(expected);
    expect(backend.requests).toHaveLength(reply ? 1 : 0);
  });
});
