// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type Owner, ownedKey } from '../shell/storage/owned';
import { CAMEO_OFF_KEY, createCameoSetting } from './cameoSetting';

function memoryStore(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  return {
    values,
    getItem: vi.fn((key: string) => Promise.resolve(values.get(key) ?? null)),
    setItem: vi.fn((key: string, value: string) => {
      values.set(key, value);
      return Promise.resolve();
    }),
    removeItem: vi.fn((key: string) => {
      values.delete(key);
      return Promise.resolve();
    }),
  };
}

// Who is signed in; each test starts with Ada.
let signedIn: Owner;
const owner = () => Promise.resolve(signedIn);
const ADA = ownedKey(CAMEO_OFF_KEY, '1');
const BOLA = ownedKey(CAMEO_OFF_KEY, '2');
const reads = (store: ReturnType<typeof memoryStore>, key: string) => store.getItem.mock.calls.filter(([read]) => read === key).length;

beforeEach(() => {
  signedIn = '1';
});

describe('cameo setting', () => {
  it.each<[string, Record<string, string>, boolean]>([
    ['switched off', { [ADA]: '1' }, false],
    ['never set', {}, true],
    ['holding something else', { [ADA]: 'yes' }, true],
  ])('reads %s once and remembers it', async (_case, stored, on) => {
    const store = memoryStore(stored);
    const setting = createCameoSetting(store, owner);
    expect(setting.isCameoEnabled()).toBe(true);
    const [first, second] = await Promise.all([setting.loadCameoSetting(), setting.loadCameoSetting()]);
    expect([first, second, await setting.loadCameoSetting(), setting.isCameoEnabled()]).toEqual([on, on, on, on]);
    expect(reads(store, ADA)).toBe(1);
  });

  it('counts a failed read as on', async () => {
    const store = { ...memoryStore(), getItem: vi.fn(() => Promise.reject(new Error('disk says no'))) };
    await expect(createCameoSetting(store, owner).loadCameoSetting()).resolves.toBe(true);
  });

  it("tells listeners at once, stores the choice as the student's, and keeps it over a read still under way", async () => {
    const store = memoryStore({ [ADA]: '1' });
    const setting = createCameoSetting(store, owner);
    const heard: boolean[] = [];
    const stop = setting.onCameoSetting((on) => heard.push(on));
    const reading = setting.loadCameoSetting();
    setting.setCameoEnabled(true);
    expect(heard).toEqual([true]);
    await expect(reading).resolves.toBe(true);
    expect(store.values.has(ADA)).toBe(false);

    setting.setCameoEnabled(false);
    await setting.loadCameoSetting();
    expect(store.values.get(ADA)).toBe('1');
    stop();
    setting.setCameoEnabled(true);
    expect(heard).toEqual([true, false]);
  });

  it('ignores a failed write', async () => {
    const store = { ...memoryStore(), setItem: vi.fn(() => Promise.reject(new Error('disk full'))) };
    const setting = createCameoSetting(store, owner);
    setting.setCameoEnabled(false);
    await Promise.resolve();
    expect(setting.isCameoEnabled()).toBe(false);
    await expect(setting.loadCameoSetting()).resolves.toBe(false);
  });

  it("is each student's own: the choice kept before choices had owners goes to the first account, never to the guest", async () => {
    const store = memoryStore({ [CAMEO_OFF_KEY]: '1' });
    const setting = createCameoSetting(store, owner);
    signedIn = null;
    await expect(setting.loadCameoSetting()).resolves.toBe(true);
    signedIn = '1';
    await expect(setting.loadCameoSetting()).resolves.toBe(false);
    expect(setting.isCameoEnabled()).toBe(false);

    signedIn = '2';
    await expect(setting.loadCameoSetting()).resolves.toBe(true);
    expect(setting.isCameoEnabled()).toBe(true);
    setting.setCameoEnabled(false);
    setting.setCameoEnabled(true);
    await setting.loadCameoSetting();

    signedIn = '1';
    await expect(setting.loadCameoSetting()).resolves.toBe(false);
    expect(Object.fromEntries(store.values)).toEqual({ [ADA]: '1' });
    expect(store.values.has(BOLA)).toBe(false);
  });
});
