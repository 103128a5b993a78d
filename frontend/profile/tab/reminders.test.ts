import { beforeEach, describe, expect, it, vi } from 'vitest';
import { authService, USER_KEY } from '../../shell/session/authService';
import { ownedKey } from '../../shell/storage/owned';
import { storage } from '../../shell/storage/storage';
import { failStorage, resetLocalState, storedEntries } from '../../shell/testing/localState';
import { formatTime, getReminderSettings, refreshReminders, REMINDERS_KEY, setReminderSettings } from './reminders';

// Ada is signed in for every test; her settings are kept under her own key.
const ADA = ownedKey(REMINDERS_KEY, '1');

beforeEach(async () => {
  await resetLocalState();
  await authService.saveSession({ id: 1, name: 'Ada', token: 't1' });
});

describe('formatTime', () => {
  it.each([
    [0, 5, '12:05 am'],
    [0, 0, '12:00 am'],
    [9, 30, '9:30 am'],
    [11, 59, '11:59 am'],
    [12, 0, '12:00 pm'],
    [19, 0, '7:00 pm'],
    [23, 59, '11:59 pm'],
  ])('%i:%i → %s', (hour, minute, text) => {
    expect(formatTime({ hour, minute })).toBe(text);
  });
});

describe('getReminderSettings', () => {
  const DEFAULTS = { enabled: true, hour: 19, minute: 0 };

  it.each<[string, string | null, object]>([
    ['nothing stored', null, DEFAULTS],
    ['a value that is not JSON', '{"enabled": fal', DEFAULTS],
    ['a list', '[false, 7, 30]', DEFAULTS],
    ['a partial value', '{"enabled": false}', { enabled: false, hour: 19, minute: 0 }],
    ['a full value', '{"enabled": false, "hour": 6, "minute": 45}', { enabled: false, hour: 6, minute: 45 }],
    ['fields of the wrong kind or out of range', '{"enabled": "no", "hour": 24, "minute": 7.5}', DEFAULTS],
  ])('%s', async (_case, stored, settings) => {
    if (stored !== null) await storage.setItem(ADA, stored);
    expect(await getReminderSettings()).toEqual(settings);
  });

  it('gives the defaults when the store cannot be read', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    failStorage('getItem');
    expect(await getReminderSettings()).toEqual(DEFAULTS);
  });
});

describe('saving and refreshing', () => {
  it('stores the settings as JSON and reports that nothing can be scheduled here', async () => {
    expect(await setReminderSettings({ enabled: false, hour: 7, minute: 15 })).toBe('unavailable');
    expect(JSON.parse((await storage.getItem(ADA)) ?? 'null')).toEqual({ enabled: false, hour: 7, minute: 15 });
  });

  it('refreshing changes nothing stored, and a failing store is no error', async () => {
    await storage.setItem(ADA, '{"hour": 6}');
    await refreshReminders();
    expect(await storedEntries()).toEqual({ [USER_KEY]: expect.any(String) as unknown, [ADA]: '{"hour": 6}' });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    failStorage('getItem');
    await expect(refreshReminders()).resolves.toBeUndefined();
  });

  it("are each student's: the ones kept before settings had owners go to the first student, and another has the defaults", async () => {
    await storage.setItem(REMINDERS_KEY, '{"hour": 6}');
    expect(await getReminderSettings()).toEqual({ enabled: true, hour: 6, minute: 0 });
    await authService.saveSession({ id: 2, name: 'Bola', token: 't2' });
    expect(await getReminderSettings()).toEqual({ enabled: true, hour: 19, minute: 0 });
    await setReminderSettings({ enabled: false, hour: 8, minute: 0 });
    await authService.saveSession({ id: 1, name: 'Ada', token: 't3' });
    expect(await getReminderSettings()).toEqual({ enabled: true, hour: 6, minute: 0 });
    expect(await storage.getItem(REMINDERS_KEY)).toBeNull();
  });
});
