// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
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

describe('cameo setting', () => {
  it.each<[string, Record<string, string>, boolean]>([
    ['switched off', { [CAMEO_OFF_KEY]: '1' }, false],
    ['never set', {}, true],
    ['holding something else', { [CAMEO_OFF_KEY]: 'yes' }, true],
  ])('reads %s once and remembers it', async (_case, stored, on) => {
    const store = memoryStore(stored);
    const setting = createCameoSetting(store);
    expect(setting.isCameoEnabled()).toBe(true);
    const [first, second] = await Promise.all([setting.loadCameoSetting(), setting.loadCameoSetting()]);
    expect([first, second, await setting.loadCameoSetting(), setting.isCameoEnabled()]).toEqual([on, on, on, on]);
    expect(store.getItem).toHaveBeenCalledTimes(1);
  });

  it('counts a failed read as on', async () => {
    const store = { ...memoryStore(), getItem: vi.fn(() => Promise.reject(new Error('disk says no'))) };
    await expect(createCameoSetting(store).loadCameoSetting()).resolves.toBe(true);
  });

  it('tells listeners at once, stores the choice, and keeps it over a read still under way', async () => {
    const store = memoryStore({ [CAMEO_OFF_KEY]: '1' });
    const setting = createCameoSetting(store);
    const heard: boolean[] = [];
    const stop = setting.onCameoSetting((on) => heard.push(on));
    const reading = setting.loadCameoSetting();
    setting.setCameoEnabled(true);
    expect(heard).toEqual([true]);
    await expect(reading).resolves.toBe(true);
    expect(store.values.has(CAMEO_OFF_KEY)).toBe(false);

    setting.setCameoEnabled(false);
    expect(store.values.get(CAMEO_OFF_KEY)).toBe('1');
    stop();
    setting.setCameoEnabled(true);
    expect(heard).toEqual([true, false]);
  });

  it('ignores a failed write', async () => {
    const store = { ...memoryStore(), setItem: vi.fn(() => Promise.reject(new Error('disk full'))) };
    const setting = createCameoSetting(store);
    setting.setCameoEnabled(false);
    await Promise.resolve();
    expect(setting.isCameoEnabled()).toBe(false);
    await expect(setting.loadCameoSetting()).resolves.toBe(false);
  });
});
