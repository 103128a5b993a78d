import { beforeEach, describe, expect, it } from 'vitest';
import { authService } from '../shell/session/authService';
import { ownedKey } from '../shell/storage/owned';
import { storage } from '../shell/storage/storage';
import { resetLocalState } from '../shell/testing/localState';
import { homeData } from './homeData';
import { HIDDEN_SESSION_KEY } from './homeRules';

beforeEach(async () => {
  await resetLocalState();
});

describe('the hidden continue card', () => {
  it("is each student's: the one hidden before hiding had owners is the first student's, and another's card stays", async () => {
    await storage.setItem(HIDDEN_SESSION_KEY, '2026-01-05T09:00:00Z|3');
    await authService.saveSession({ id: 1, name: 'Ada', token: 't1' });
    expect(await homeData.readHiddenKey()).toBe('2026-01-05T09:00:00Z|3');
    await authService.saveSession({ id: 2, name: 'Bola', token: 't2' });
    expect(await homeData.readHiddenKey()).toBeNull();
    await homeData.writeHiddenKey('2026-01-06T10:00:00Z|4');
    await authService.saveSession({ id: 1, name: 'Ada', token: 't3' });
    expect(await homeData.readHiddenKey()).toBe('2026-01-05T09:00:00Z|3');
    expect(await storage.multiGet([HIDDEN_SESSION_KEY, ownedKey(HIDDEN_SESSION_KEY, '2')])).toEqual([
      [HIDDEN_SESSION_KEY, null],
      [ownedKey(HIDDEN_SESSION_KEY, '2'), '2026-01-06T10:00:00Z|4'],
    ]);
  });
});
