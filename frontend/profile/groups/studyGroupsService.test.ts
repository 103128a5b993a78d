import { beforeEach, describe, expect, it, vi } from 'vitest';
import { storage } from '../../shell/storage/storage';
import { failStorage, resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { STUDY_GROUPS_KEY, studyGroupsService } from './studyGroupsService';

const REPLY = {
  categories: [{ key: 'science', label: 'Science' }],
  groups: [{ id: 1, name: 'Physics Club', description: '', category: 'science', link: 'https://chat.whatsapp.com/P1' }],
};

let backend: ScriptedFetch;

beforeEach(async () => {
  vi.restoreAllMocks();
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('studyGroupsService', () => {
  it.each([
    ['nothing stored', null, null],
    ['a copy that is not JSON', '{"groups": [', null],
    ['a stored copy', JSON.stringify(REPLY), { categories: REPLY.categories, groups: [{ ...REPLY.groups[0], id: '1' }] }],
  ])('reads %s', async (_case, stored, expected) => {
    if (stored !== null) await storage.setItem(STUDY_GROUPS_KEY, stored);
    expect(await studyGroupsService.readStored()).toEqual(expected);
  });

  it('answers with the list when the disk can be neither read nor written', async () => {
    failStorage('getItem', 'setItem');
    backend.on('GET', '/study-groups', { json: REPLY });
    expect(await studyGroupsService.readStored()).toBeNull();
    expect((await studyGroupsService.fetchGroups()).groups.map((group) => group.name)).toEqual(['Physics Club']);
  });
});
