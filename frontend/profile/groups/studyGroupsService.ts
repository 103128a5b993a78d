import { pathId } from '../../shell/ids';
import { parseJson } from '../../shell/json';
import { apiClient } from '../../shell/session/apiClient';
import { storage } from '../../shell/storage/storage';
import { type StudyGroupList, studyGroupListFrom } from './studyGroupsRules';

/** The last list fetched, as JSON. */
export const STUDY_GROUPS_KEY = 'studyGroups.v1';

/** The stored copy, or null when there is none or it cannot be read. */
async function readStored(): Promise<StudyGroupList | null> {
  try {
    const parsed = parseJson(await storage.getItem(STUDY_GROUPS_KEY));
    return parsed === undefined ? null : studyGroupListFrom(parsed);
  } catch (error) {
    console.warn('[studyGroupsService] Could not read the stored groups:', error);
    return null;
  }
}

async function store(list: StudyGroupList): Promise<void> {
  try {
    await storage.setItem(STUDY_GROUPS_KEY, JSON.stringify(list));
  } catch (error) {
    console.warn('[studyGroupsService] Could not store the groups:', error);
  }
}

/** The fresh list, kept as the stored copy too. Fails with the client's error. */
async function fetchGroups(): Promise<StudyGroupList> {
  const { data } = await apiClient.get('/study-groups');
  const list = studyGroupListFrom(data);
  // Not awaited: the list shows without waiting for the disk.
  void store(list);
  return list;
}

/** Tells the backend a group was opened. Nobody waits for the answer, and a failure goes no further. */
function recordOpen(id: string): void {
  apiClient.post(`/study-groups/${pathId(id)}/open`, {}).catch((error: unknown) => {
    console.warn('[studyGroupsService] Could not record the opening:', error);
  });
}

export const studyGroupsService = { readStored, fetchGroups, recordOpen };

export type StudyGroupsService = typeof studyGroupsService;
