// The test set-up's backend requests and its offline fall-backs: the subject list, and what the
// bank holds of each subject. Offline means a failure without an HTTP status; only then do the
// remembered subjects and the downloaded packs take over.
import { apiClient, isOfflineError } from '../shell/session/apiClient';
import { type Id, idText } from '../shell/ids';
import { normaliseSubjects } from '../shell/subjects';
import { availabilityFromBank, availabilityFromReply, EMPTY_AVAILABILITY, REQUEST_TIMEOUT_MS, type SetupSubject, type SubjectAvailability } from './examConfigRules';

/** One entry of the downloaded-pack index, as far as the set-up reads it. */
export interface PackIndexEntry {
  subjectId: unknown;
  name: unknown;
  bank: unknown;
}

/** Subject id (as text) to its pack entry. */
export type PackIndexView = Readonly<Record<string, PackIndexEntry>>;

/** The downloaded packs, as the set-up uses them. */
export interface PackSource {
  getIndex(): Promise<PackIndexView>;
  rememberSubjects(subjects: readonly SetupSubject[]): unknown;
  rememberedSubjects(): Promise<unknown[]>;
}


export type SubjectLoad =
  | { state: 'ready'; subjects: SetupSubject[]; offline: boolean; index: PackIndexView }
  | { state: 'error'; index: PackIndexView };

function asSetupSubjects(reply: unknown): SetupSubject[] {
  return normaliseSubjects(reply).map((subject) => ({ id: subject.id, name: subject.name }));
}

/** The subjects of the downloaded packs, in index order. */
export function packSubjects(index: PackIndexView): SetupSubject[] {
  const entries = Object.values(index).map((entry) => ({ id: entry.subjectId, name: entry.name }));
  return asSetupSubjects(entries);
}

async function readIndex(packs: PackSource): Promise<PackIndexView> {
  try {
    return await packs.getIndex();
  } catch {
    return {};
  }
}

/**
 * The subject list: the backend's, remembered for offline use; without a network the remembered
 * list, else the packs' subjects. An HTTP error, or no network and nothing downloaded, is an error.
 */
export async function loadSubjects(packs: PackSource): Promise<SubjectLoad> {
  const index = await readIndex(packs);
  try {
    const { data } = await apiClient.get('/subjects', undefined, { timeoutMs: REQUEST_TIMEOUT_MS });
    const subjects = asSetupSubjects(data);
    try {
      void Promise.resolve(packs.rememberSubjects(subjects)).catch(() => undefined);
    } catch {
      // Remembering is a convenience for later; the list is here now.
    }
    return { state: 'ready', subjects, offline: false, index };
  } catch (error) {
    if (!isOfflineError(error)) return { state: 'error', index };
  }
  let subjects: SetupSubject[];
  try {
    subjects = asSetupSubjects(await packs.rememberedSubjects());
  } catch {
    subjects = [];
  }
  if (subjects.length === 0) subjects = packSubjects(index);
  if (subjects.length === 0) return { state: 'error', index };
  return { state: 'ready', subjects, offline: true, index };
}

/** Each subject's pack bank, or the empty availability without a pack. */
export function availabilityFromPacks(ids: readonly Id[], index: PackIndexView): Record<string, SubjectAvailability> {
  const result: Record<string, SubjectAvailability> = {};
  for (const id of ids) {
    const entry = index[idText(id)];
    result[idText(id)] = entry ? availabilityFromBank(entry.bank) : EMPTY_AVAILABILITY;
  }
  return result;
}

/**
 * What the bank holds of each subject. Offline, and on a network failure, the pack banks answer;
 * an HTTP error answers null, so those subjects are asked for again later.
 */
export async function loadAvailability(ids: readonly string[], offline: boolean, index: PackIndexView): Promise<Record<string, SubjectAvailability> | null> {
  if (offline) return availabilityFromPacks(ids, index);
  try {
    const { data } = await apiClient.get('/questions/available-years', { subjectIds: ids.join(',') }, { timeoutMs: REQUEST_TIMEOUT_MS });
    return availabilityFromReply(data, ids);
  } catch (error) {
    return isOfflineError(error) ? availabilityFromPacks(ids, index) : null;
  }
}

/** No packs: the source used where none are kept. */
export const NO_PACKS: PackSource = {
  getIndex: () => Promise.resolve({}),
  rememberSubjects: () => undefined,
  rememberedSubjects: () => Promise.resolve([]),
};
