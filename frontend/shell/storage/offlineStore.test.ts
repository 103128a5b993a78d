import { beforeEach, describe, expect, it } from 'vitest';
import offlineStore from './offlineStore';
import { storage } from './storage';
import { failStorage, resetLocalState } from '../testing/localState';

beforeEach(async () => {
  await resetLocalState();
});

describe('offlineStore', () => {
  it('keeps each file as one entry under its name and reads it back', async () => {
    expect(await offlineStore.readJSON('index.json')).toBeNull();
    expect(await offlineStore.writeJSON('index.json', {})).toBe(2);
    expect(await offlineStore.readJSON('index.json')).toEqual({});
    expect(await offlineStore.writeJSON('packs/12.json', [{}])).toBe(4);
    expect(await storage.getItem('offline.file.packs/12.json')).toBe('[{}]');
    await offlineStore.remove('packs/12.json');
    expect(await offlineStore.readJSON('packs/12.json')).toBeNull();
  });

  it.each([
    ['empty', ''],
    ['not JSON', '{"questions": ['],
  ])('reads an entry that is %s as null', async (_name, text) => {
    await storage.setItem('offline.file.index.json', text);
    expect(await offlineStore.readJSON('index.json')).toBeNull();
  });

  it('passes a failed write on, and swallows failed reads and removals', async () => {
    failStorage('getItem', 'setItem', 'removeItem');
    await expect(offlineStore.writeJSON('index.json', { packs: [] })).rejects.toThrow('disk says no');
    expect(await offlineStore.readJSON('index.json')).toBeNull();
    await expect(offlineStore.remove('index.json')).resolves.toBeUndefined();
  });

  const cycle: Record<string, unknown> = { packs: [] };
  cycle.self = cycle;
  it.each<[string, unknown]>([
    ['a cycle', cycle],
    ['a BigInt', { bytes: 10n }],
    ['undefined', undefined],
    ['a function', () => 1],
    ['a value whose toJSON answers nothing', { toJSON: () => undefined }],
  ])('refuses a value without a JSON form (%s) and keeps the old file', async (_name, value) => {
    await offlineStore.writeJSON('index.json', { packs: [12] });
    await expect(offlineStore.writeJSON('index.json', value)).rejects.toThrow(TypeError);
    expect(await storage.getItem('offline.file.index.json')).toBe('{"packs":[12]}');
  });

  it('keeps no pictures in the desktop page', async () => {
    expect(await offlineStore.saveImage('https://cdn.example.ng/q1.png', 'q1.png')).toBeNull();
    await expect(offlineStore.removeImages(['q1.png'])).resolves.toBeUndefined();
  });
});
