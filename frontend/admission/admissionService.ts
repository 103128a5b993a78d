// Each student's admission goal on the device and on their account, universities and courses from
// the backend with the built-in tables behind them, and cut-off marks with a local copy for when
// the backend cannot be reached.
import { apiClient } from '../shell/session/apiClient';
import { accountOf, authService, hasToken, type UserSession } from '../shell/session/authService';
import { pathId } from '../shell/ids';
import { errorText, isRecord, nonEmptyText, parseJson, type JsonRecord } from '../shell/json';
import { type KeyValueStore, storage, updateItem } from '../shell/storage/storage';
import {
  type CourseRow,
  FALLBACK_UNIVERSITIES,
  fallbackUniversitiesInState,
  isLocalRow,
  type Ownership,
  searchFallbackCourses,
  searchFallbackUniversities,
  type UniversityRow,
} from './admissionTables';

/**
 * A goal is the student's: each account's is kept under its own key (`goalKey`), and this key holds
 * the goal of no account (chosen before anyone signed in, or a guest's), which is never sent and
 * goes to the next account that signs in.
 */
export const GOAL_KEY = 'admission_goal';
export const goalKey = (account: string | null): string => (account === null ? GOAL_KEY : `${GOAL_KEY}:${account}`);
export const CUTOFF_CACHE_KEY = 'admission_cutoff_cache';
/** How long a cached cut-off may stand in for the backend's answer. */
export const CUTOFF_CACHE_MAX_DAYS = 14;
/** How long the account's copy of the goal may take before the goal counts as kept on the device only. */
export const GOAL_SYNC_TIMEOUT_MS = 8000;
const DAY_MS = 86_400_000;

export interface AdmissionGoalRecord {
  /** A `name` of the state table. */
  state: string | null;
  /** The backend's id (above 0); a negative id is a built-in row. */
  universityId: number | null;
  universityName: string | null;
  courseId: number | null;
  courseName: string | null;
  targetYear: number | null;
  /** True when this goal has reached the account. */
  syncedToProfile: boolean;
}

export const EMPTY_GOAL: Readonly<AdmissionGoalRecord> = Object.freeze({
  state: null,
  universityId: null,
  universityName: null,
  courseId: null,
  courseName: null,
  targetYear: null,
  syncedToProfile: false,
});

export interface CutoffSource {
  name: string | null;
  url: string | null;
}

/** The backend's figures for one university and course. */
export interface CutoffData {
  /** The UTME mark; null when the reply had none. */
  jambCutoff: number | null;
  postUtmeCutoff: number | null;
  aggregateCutoff: number | null;
  /** The admission year of the figures. */
  year: number | null;
  courseName: string | null;
  source: CutoffSource;
  /** Set on the cached copy: when it was stored (ISO time). */
  cachedAt?: string;
}

export type CutoffStatus = 'verified' | 'unverified' | 'unavailable' | 'offline';

export interface CutoffResult {
  status: CutoffStatus;
  data: CutoffData | null;
  /** Only with "verified": whether the figures came from the backend or the local copy. */
  source?: 'api' | 'cache';
  /** The backend's `meta`, with "unverified" and "unavailable" answers. */
  meta?: JsonRecord;
  /** "local_row" when a built-in (negative) id was asked about. */
  reason?: 'local_row';
}

export interface GapAnalysis {
  /** The cut-off mark. */
  target: number;
  /** The practice average on the 400-mark scale. */
  projected: number;
  /** Cut-off minus projected; negative when ahead. */
  gap: number;
  onTrack: boolean;
  /** Marks to find in each of the four subjects. */
  perSubject: number;
  year: number | null;
}

export interface UniversityQuery {
  state?: string | null;
  q?: string | null;
  limit?: number;
}

export interface UniversityList {
  data: UniversityRow[];
  source: 'api' | 'fallback';
  meta?: JsonRecord;
}

export interface CourseQuery {
  universityId?: number | string | null;
  q?: string | null;
  limit?: number;
}

export interface CourseList {
  data: CourseRow[];
  source: 'api' | 'fallback';
  /** What the list is for: the backend's `meta.source` (e.g. "university"), or "catalogue". */
  listedFor: string;
}

export interface CutoffQuery {
  universityId?: number | string | null;
  courseId?: number | string | null;
  year?: number | null;
}

// ---- reading untrusted values ----

function finiteNumber(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const number = Number(value);
    return Number.isFinite(number) ? number : null;
  }
  return null;
}

const textOrNull = (value: unknown): string | null => nonEmptyText(value) ?? null;
const recordOrUndefined = (value: unknown): JsonRecord | undefined => (isRecord(value) ? value : undefined);

/** Any stored or received goal laid over `EMPTY_GOAL`; fields of the wrong kind read as empty. */
export function goalFrom(value: unknown): AdmissionGoalRecord {
  if (!isRecord(value)) return { ...EMPTY_GOAL };
  return {
    state: textOrNull(value.state),
    universityId: finiteNumber(value.universityId),
    universityName: textOrNull(value.universityName),
    courseId: finiteNumber(value.courseId),
    courseName: textOrNull(value.courseName),
    targetYear: finiteNumber(value.targetYear),
    syncedToProfile: value.syncedToProfile === true,
  };
}

/**
 * The goal stored under `key`, or null when none is. Under the key of no account only a goal that
 * never reached an account counts: a synced one there was left from when one goal was kept for the
 * whole device, belongs to whoever was signed in then, and is on their account already.
 */
function goalAt(key: string, value: unknown): AdmissionGoalRecord | null {
  if (!isRecord(value)) return null;
  const goal = goalFrom(value);
  return key === GOAL_KEY && goal.syncedToProfile ? null : goal;
}

const OWNERSHIPS: readonly string[] = ['federal', 'state', 'private'] satisfies Ownership[];

function universityFrom(value: unknown): UniversityRow | null {
  if (!isRecord(value)) return null;
  const id = finiteNumber(value.id);
  const name = nonEmptyText(value.name);
  if (id === null || name === undefined) return null;
  const ownership = typeof value.ownership === 'string' && OWNERSHIPS.includes(value.ownership) ? (value.ownership as Ownership) : 'federal';
  return {
    id,
    name,
    shortName: nonEmptyText(value.shortName) ?? '',
    state: nonEmptyText(value.state) ?? '',
    city: nonEmptyText(value.city) ?? '',
    ownership,
  };
}

function courseFrom(value: unknown): CourseRow | null {
  if (!isRecord(value)) return null;
  const id = finiteNumber(value.id);
  const name = nonEmptyText(value.name);
  if (id === null || name === undefined) return null;
  return { id, name, slug: nonEmptyText(value.slug) ?? '', category: nonEmptyText(value.category) ?? '' };
}

function rowsFrom<Row>(reply: unknown, read: (value: unknown) => Row | null): Row[] {
  const list = isRecord(reply) ? reply.data : undefined;
  if (!Array.isArray(list)) return [];
  return list.map(read).filter((row): row is Row => row !== null);
}

function cutoffDataFrom(value: unknown): CutoffData | null {
  if (!isRecord(value)) return null;
  const source = isRecord(value.source) ? value.source : {};
  const data: CutoffData = {
    jambCutoff: finiteNumber(value.jambCutoff),
    postUtmeCutoff: finiteNumber(value.postUtmeCutoff),
    aggregateCutoff: finiteNumber(value.aggregateCutoff),
    year: finiteNumber(value.year),
    courseName: textOrNull(value.courseName),
    source: { name: textOrNull(source.name), url: textOrNull(source.url) },
  };
  const cachedAt = nonEmptyText(value.cachedAt);
  if (cachedAt !== undefined) data.cachedAt = cachedAt;
  return data;
}

/** An id as a number, or null when there is none (absent, empty, 0 or not a number). */
function idFrom(value: unknown): number | null {
  const id = finiteNumber(value);
  return id === null || id === 0 ? null : id;
}

const positiveIdOrNull = (id: number | null): number | null => (id !== null && id > 0 ? id : null);

const queryText = (text: string | null | undefined): string | undefined => {
  const trimmed = text?.trim();
  return trimmed ? trimmed : undefined;
};

// ---- pure rules ----

/**
 * How far the practice average (per cent) stands from the cut-off, on the 400-mark scale. Null when
 * there is no usable cut-off (missing, 0 or below, or not a finite number) or no usable average.
 */
export function analyseGap({ cutoff, practiceAveragePercent }: { cutoff: CutoffData | null | undefined; practiceAveragePercent: unknown }): GapAnalysis | null {
  const target = cutoff?.jambCutoff;
  if (typeof target !== 'number' || !Number.isFinite(target) || target <= 0) return null;
  if (typeof practiceAveragePercent !== 'number' || !Number.isFinite(practiceAveragePercent)) return null;
  // percent × 4 is percent / 100 × 400 without the rounding error of the division.
  const projected = Math.round(practiceAveragePercent * 4);
  const gap = target - projected;
  const year = cutoff?.year;
  return {
    target,
    projected,
    gap,
    onTrack: gap <= 0,
    perSubject: gap > 0 ? Math.ceil(gap / 4) : 0,
    year: typeof year === 'number' && Number.isFinite(year) ? year : null,
  };
}

/** The fallback list for a university query, as the backend would have filtered it. */
export function fallbackUniversities({ state, q, limit = 60 }: UniversityQuery): UniversityRow[] {
  const place = queryText(state);
  const text = queryText(q);
  let rows: UniversityRow[];
  if (text === undefined) rows = place === undefined ? [...FALLBACK_UNIVERSITIES] : fallbackUniversitiesInState(place);
  else rows = searchFallbackUniversities(text).filter((row) => place === undefined || row.state === place);
  return rows.slice(0, Math.max(0, limit));
}

/** Whether a cached copy stored at `cachedAt` may still stand in at `now`. */
export function cacheEntryIsFresh(cachedAt: string | undefined, now: number): boolean {
  if (cachedAt === undefined) return false;
  const stored = Date.parse(cachedAt);
  return Number.isFinite(stored) && (now - stored) / DAY_MS <= CUTOFF_CACHE_MAX_DAYS;
}

const sameGoal = (a: AdmissionGoalRecord, b: AdmissionGoalRecord): boolean =>
  a.state === b.state &&
  a.universityId === b.universityId &&
  a.universityName === b.universityName &&
  a.courseId === b.courseId &&
  a.courseName === b.courseName &&
  a.targetYear === b.targetYear;

// ---- the service ----

export interface AdmissionServiceOptions {
  /** The clock, in milliseconds since 1970. */
  now?: () => number;
  store?: KeyValueStore;
  syncTimeoutMs?: number;
  /** The stored session, profile and tokens from one moment. */
  session?: () => Promise<UserSession | null>;
}

/** The account a goal belongs to, with the token read together with it (null when it cannot be had). */
interface Owner {
  account: string;
  token: string | null;
}

type Sender = Owner & { token: string };

export function createAdmissionService({
  now = Date.now,
  store = storage,
  syncTimeoutMs = GOAL_SYNC_TIMEOUT_MS,
  session = () => authService.getSession(),
}: AdmissionServiceOptions = {}) {
  async function getUniversities(query: UniversityQuery = {}): Promise<UniversityList> {
    const limit = query.limit ?? 60;
    try {
      const { data } = await apiClient.get('/admission/universities', { state: queryText(query.state), q: queryText(query.q), limit });
      const rows = rowsFrom(data, universityFrom);
      if (rows.length > 0) return { data: rows, source: 'api', meta: isRecord(data) ? recordOrUndefined(data.meta) : undefined };
    } catch (error) {
      console.warn('[admission] Could not list universities:', errorText(error));
    }
    return { data: fallbackUniversities({ ...query, limit }), source: 'fallback' };
  }

  async function getCourses(query: CourseQuery = {}): Promise<CourseList> {
    const limit = query.limit ?? 300;
    const universityId = idFrom(query.universityId);
    if (universityId !== null && universityId > 0) {
      try {
        const { data } = await apiClient.get(`/admission/universities/${pathId(universityId)}/courses`, { q: queryText(query.q), limit });
        const rows = rowsFrom(data, courseFrom);
        if (rows.length > 0) {
          const meta = isRecord(data) ? recordOrUndefined(data.meta) : undefined;
          return { data: rows, source: 'api', listedFor: nonEmptyText(meta?.source) ?? 'catalogue' };
        }
      } catch (error) {
        console.warn('[admission] Could not list courses:', errorText(error));
      }
    }
    return { data: searchFallbackCourses(query.q).slice(0, Math.max(0, limit)), source: 'fallback', listedFor: 'catalogue' };
  }

  async function readCutoffCache(): Promise<JsonRecord> {
    const cache = parseJson(await store.getItem(CUTOFF_CACHE_KEY));
    return isRecord(cache) ? cache : {};
  }

  async function cacheCutoff(key: string, data: CutoffData): Promise<void> {
    try {
      await updateItem(
        CUTOFF_CACHE_KEY,
        (text) => {
          const cache = parseJson(text);
          return JSON.stringify({ ...(isRecord(cache) ? cache : {}), [key]: { ...data, cachedAt: new Date(now()).toISOString() } });
        },
        store,
      );
    } catch (error) {
      console.warn('[admission] Could not cache cutoff:', errorText(error));
    }
  }

  async function getCutoff(query: CutoffQuery = {}): Promise<CutoffResult> {
    const universityId = idFrom(query.universityId);
    const courseId = idFrom(query.courseId);
    if (universityId === null || courseId === null) return { status: 'unavailable', data: null };
    if (universityId < 0 || courseId < 0) return { status: 'unavailable', data: null, reason: 'local_row' };
    const key = `${String(universityId)}:${String(courseId)}`;
    let reply: unknown;
    try {
      const year = finiteNumber(query.year);
      ({ data: reply } = await apiClient.get('/admission/cutoff', { universityId, courseId, year: year ?? undefined }));
    } catch (error) {
      console.warn('[admission] Could not fetch cutoff:', errorText(error));
      try {
        const cached = cutoffDataFrom((await readCutoffCache())[key]);
        if (cached && cacheEntryIsFresh(cached.cachedAt, now())) return { status: 'verified', data: cached, source: 'cache' };
      } catch (cacheError) {
        console.warn('[admission] Could not read cached cutoff:', errorText(cacheError));
      }
      return { status: 'offline', data: null };
    }
    const answer = isRecord(reply) ? reply : {};
    const meta = recordOrUndefined(answer.meta);
    const data = cutoffDataFrom(answer.data);
    if (answer.status === 'verified' && data) {
      await cacheCutoff(key, data);
      return { status: 'verified', data, source: 'api' };
    }
    if (answer.status === 'unverified') return { status: 'unverified', data: null, meta };
    return { status: 'unavailable', data: null, meta };
  }

  /** Whose goal an operation is about, from one read of the session: the account and its token. */
  async function owner(): Promise<Owner | null> {
    let current: UserSession | null;
    try {
      current = await session();
    } catch (error) {
      console.warn('[admission] Could not read the session:', errorText(error));
      return null;
    }
    const account = accountOf(current);
    return account === null ? null : { account, token: hasToken(current) ? current.token : null };
  }

  /**
   * Hands the goal of no account to the account now signed in. It was chosen while nobody was
   * signed in, so after anything stored for this account: it replaces that and waits to be sent.
   */
  async function claimGoal(account: string): Promise<void> {
    try {
      if ((await store.getItem(GOAL_KEY)) === null) return;
      await updateItem(
        GOAL_KEY,
        async (text) => {
          const goal = goalAt(GOAL_KEY, parseJson(text));
          if (goal) await updateItem(goalKey(account), () => JSON.stringify({ ...goal, syncedToProfile: false }), store);
          return null;
        },
        store,
      );
    } catch (error) {
      console.warn('[admission] Could not save goal:', errorText(error));
    }
  }

  async function loadGoalAt(key: string): Promise<AdmissionGoalRecord> {
    try {
      const text = await store.getItem(key);
      if (text === null) return { ...EMPTY_GOAL };
      return goalAt(key, JSON.parse(text)) ?? { ...EMPTY_GOAL };
    } catch (error) {
      console.warn('[admission] Could not read saved goal:', errorText(error));
      return { ...EMPTY_GOAL };
    }
  }

  /** The goal of whoever is signed in, or of no account (a guest) when nobody is. */
  async function loadGoal(): Promise<AdmissionGoalRecord> {
    const who = await owner();
    if (who) await claimGoal(who.account);
    return loadGoalAt(goalKey(who?.account ?? null));
  }

  async function saveGoalLocally(goal: AdmissionGoalRecord): Promise<boolean> {
    const account = (await owner())?.account ?? null;
    try {
      const clean = goalFrom(goal);
      // A goal of no account has never reached one, whatever it says.
      if (account === null) clean.syncedToProfile = false;
      await store.setItem(goalKey(account), JSON.stringify(clean));
      return true;
    } catch (error) {
      console.warn('[admission] Could not save goal:', errorText(error));
      return false;
    }
  }

  /** Puts the goal on the account whose token is given; true when the account accepted it. */
  async function send(goal: AdmissionGoalRecord, token: string): Promise<boolean> {
    const clean = goalFrom(goal);
    try {
      await apiClient.put(
        '/admission/goal',
        {
          state: clean.state,
          courseName: clean.courseName,
          universityName: clean.universityName,
          targetYear: clean.targetYear,
          // Built-in rows are unknown to the backend: only their names travel.
          universityId: positiveIdOrNull(clean.universityId),
          courseId: positiveIdOrNull(clean.courseId),
        },
        // A backend that never answers must not hold the goal (and the screen saving it) forever.
        { timeoutMs: syncTimeoutMs, token },
      );
      return true;
    } catch (error) {
      console.warn('[admission] Could not sync goal:', errorText(error));
      return false;
    }
  }

  /** Sends a goal to the signed-in account; false with nobody signed in (a guest's goal is never sent). */
  async function syncGoal(goal: AdmissionGoalRecord | null | undefined): Promise<boolean> {
    if (!isRecord(goal)) return false;
    const who = await owner();
    return who?.token ? send(goal, who.token) : false;
  }

  /**
   * Marks the goal stored under `key` as on the account unless it was changed meanwhile; answers
   * the newer stored goal in that case (null when the store cannot be read or changed).
   */
  async function markSynced(key: string, goal: AdmissionGoalRecord): Promise<AdmissionGoalRecord | null> {
    const synced = { ...goalFrom(goal), syncedToProfile: true };
    let newer: AdmissionGoalRecord | null = null;
    try {
      await updateItem(
        key,
        (text) => {
          const current = goalFrom(parseJson(text));
          if (sameGoal(current, synced)) return JSON.stringify(synced);
          newer = current;
          return text;
        },
        store,
      );
    } catch (error) {
      console.warn('[admission] Could not save goal:', errorText(error));
    }
    return newer;
  }

  async function readStoredGoal(key: string): Promise<AdmissionGoalRecord | null> {
    try {
      return goalAt(key, parseJson(await store.getItem(key)));
    } catch (error) {
      console.warn('[admission] Could not read saved goal:', errorText(error));
      return null;
    }
  }

  // The account's copy follows the device's one request at a time, so a slow earlier request can
  // never land after a later one and leave the account on the older choice.
  let sending: Promise<unknown> = Promise.resolve();

  /**
   * Sends the account's goal stored when its turn comes (the newest choice, even for an older
   * save), or `fallback` when the store cannot be read, and marks it synced once the account has
   * it. A change stored while the request ran is sent straight after. Everything here is the
   * account read at the start: a sign-in landing meanwhile neither gets this goal nor has its own
   * marked synced.
   */
  function sendStoredGoal(who: Sender, fallback: AdmissionGoalRecord): Promise<AdmissionGoalRecord> {
    const key = goalKey(who.account);
    const turn = sending.then(async () => {
      let goal = (await readStoredGoal(key)) ?? fallback;
      for (let round = 0; round < 5 && !goal.syncedToProfile; round += 1) {
        if (!(await send(goal, who.token))) return (await readStoredGoal(key)) ?? goal;
        const newer = await markSynced(key, goal);
        if (newer === null) return { ...goal, syncedToProfile: true };
        goal = newer;
      }
      return goal;
    });
    sending = turn.catch(() => undefined);
    return turn;
  }

  async function saveGoal(changes: Partial<AdmissionGoalRecord>): Promise<AdmissionGoalRecord> {
    const who = await owner();
    const account = who?.account ?? null;
    if (account !== null) await claimGoal(account);
    const key = goalKey(account);
    let merged: AdmissionGoalRecord;
    try {
      // One read-modify-write, so two quick changes (a state, then a university) both stay.
      const written = await updateItem(key, (text) => JSON.stringify(goalFrom({ ...(goalAt(key, parseJson(text)) ?? EMPTY_GOAL), ...changes, syncedToProfile: false })), store);
      merged = goalFrom(parseJson(written));
    } catch (error) {
      console.warn('[admission] Could not save goal:', errorText(error));
      merged = goalFrom({ ...EMPTY_GOAL, ...changes, syncedToProfile: false });
    }
    // Without an account (or its token) the goal waits on the device.
    return who?.token ? sendStoredGoal({ account: who.account, token: who.token }, merged) : merged;
  }

  /**
   * The signed-in account's goal brought up to date: a goal of no account is taken over, one that
   * has not reached the account is sent, else the account's copy is fetched. With nobody signed in,
   * the goal of no account as stored; nothing is asked of the backend.
   */
  async function fetchGoal(): Promise<AdmissionGoalRecord> {
    const who = await owner();
    if (!who) return loadGoalAt(GOAL_KEY);
    await claimGoal(who.account);
    const key = goalKey(who.account);
    if (!who.token) return loadGoalAt(key);
    const local = await readStoredGoal(key);
    // A goal that has not reached the account is sent first, never replaced by the account's copy.
    if (local && !local.syncedToProfile) return sendStoredGoal({ account: who.account, token: who.token }, local);
    try {
      const { data: reply } = await apiClient.get('/admission/goal', undefined, { token: who.token });
      const remote = isRecord(reply) && isRecord(reply.data) ? reply.data : null;
      if (remote) {
        const goal = goalFrom({ ...remote, syncedToProfile: true });
        let kept = goal;
        try {
          await updateItem(
            key,
            (text) => {
              // A change made on this device while the request ran wins over the account's copy.
              const current = parseJson(text);
              if (isRecord(current) && current.syncedToProfile !== true) {
                kept = goalFrom(current);
                return text;
              }
              return JSON.stringify(goal);
            },
            store,
          );
        } catch (error) {
          console.warn('[admission] Could not save goal:', errorText(error));
        }
        return kept;
      }
    } catch (error) {
      console.warn('[admission] Could not fetch goal:', errorText(error));
    }
    return loadGoalAt(key);
  }

  return {
    getUniversities,
    getCourses,
    getCutoff,
    loadGoal,
    saveGoal,
    saveGoalLocally,
    syncGoal,
    fetchGoal,
    analyseGap,
    isLocalRow,
  };
}

export type AdmissionService = ReturnType<typeof createAdmissionService>;

export const admissionService: AdmissionService = createAdmissionService();

export const { getUniversities, getCourses, getCutoff, loadGoal, saveGoal, saveGoalLocally, syncGoal, fetchGoal } = admissionService;
export { isLocalRow };

export default admissionService;
