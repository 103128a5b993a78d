// The admission service against the real stand-in backend started here: the backend's lists must
// match the built-in tables row for row (ids 1..n against -1..-n), its cut-off answers must read as
// the service expects, and a goal must travel to the account and back.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signUp, startBackend } from './support.mjs';

let backend;
let admission;
let tables;
let shell;

beforeAll(async () => {
  backend = await startBackend('admission');
  process.env.MV_BASE_URL = backend.url;
  const [service, table, auth, storage] = await Promise.all([
    import('../../frontend/admission/admissionService.ts'),
    import('../../frontend/admission/admissionTables.ts'),
    import('../../frontend/shell/session/authService.ts'),
    import('../../frontend/shell/storage/storage.ts'),
  ]);
  admission = service;
  tables = table;
  shell = { ...auth, ...storage };
});

afterAll(async () => {
  await backend?.stop();
});

/** A built-in row as the backend numbers it. */
const asBackendRow = (row) => ({ ...row, id: -row.id });

describe('the backend’s admission lists', () => {
  it('lists the same 99 universities as the built-in table, in the same order', async () => {
    const list = await admission.getUniversities({ limit: 500 });
    expect(list.source).toBe('api');
    expect(list.data).toEqual(tables.FALLBACK_UNIVERSITIES.map(asBackendRow));
  });

  it('filters by state and text as the built-in search does', async () => {
    for (const query of [{ state: 'Lagos', q: 'uni' }, { state: 'Federal Capital Territory' }, { q: 'technology' }, { q: 'UNI' }]) {
      const list = await admission.getUniversities(query);
      expect(list.source, JSON.stringify(query)).toBe('api');
      expect(list.data, JSON.stringify(query)).toEqual(admission.fallbackUniversities(query).map(asBackendRow));
    }
  });

  it('lists courses of the built-in catalogue, and every catalogue course somewhere', async () => {
    const seen = new Map();
    for (const university of tables.FALLBACK_UNIVERSITIES.slice(0, 20)) {
      const list = await admission.getCourses({ universityId: -university.id });
      expect(list.source).toBe('api');
      expect(list.listedFor).toBe('university');
      for (const course of list.data) seen.set(course.id, course);
    }
    expect([...seen.values()].sort((a, b) => a.id - b.id)).toEqual(tables.FALLBACK_COURSES.map(asBackendRow));
  });

  it('answers a course search within a university', async () => {
    const list = await admission.getCourses({ universityId: 61, q: 'engineering' });
    expect(list.source).toBe('api');
    expect(list.data.length).toBeGreaterThan(0);
    expect(list.data.every((course) => course.name.toLowerCase().includes('engineering'))).toBe(true);
  });
});

describe('cut-off marks', () => {
  it('passes on every mark the stand-in makes up as unverified, with its reason, and caches none', async () => {
    // The stand-in's marks are illustrative: no screen may present one as published.
    const { data } = await admission.getCourses({ universityId: 1 });
    expect(data.length).toBeGreaterThan(0);
    for (const course of data.slice(0, 5)) {
      const result = await admission.getCutoff({ universityId: 1, courseId: course.id });
      expect(result).toMatchObject({ status: 'unverified', data: null, meta: { reason: expect.any(String) } });
    }
    expect(await shell.storage.getItem(admission.CUTOFF_CACHE_KEY)).toBeNull();
  });

  it('answers "unavailable" for a pair the backend holds no mark for', async () => {
    // The backend checks ids only for range: an id it does not know has no mark.
    expect(await admission.getCutoff({ universityId: 999, courseId: 1 })).toMatchObject({ status: 'unavailable', data: null, meta: { reason: expect.any(String) } });
  });
});

describe('the goal on the account', () => {
  const email = `admission.${Date.now()}@example.ng`;
  /** Leaves the account's goal on the backend only, as on a new device. */
  const forgetOnDevice = async () => shell.storage.removeItem(admission.goalKey(shell.accountOf(await shell.authService.getSession())));

  beforeAll(async () => {
    await signUp(shell.authService, backend, 'Amaka Obi', email);
  });

  it('saves a goal to the account, which a new device then reads', async () => {
    const goal = await admission.saveGoal({ state: 'Lagos', universityId: 61, universityName: 'University of Lagos', courseId: 52, courseName: 'Law', targetYear: 2027 });
    expect(goal.syncedToProfile).toBe(true);
    await forgetOnDevice();
    expect(await admission.fetchGoal()).toEqual(goal);
  });

  it('sends a goal on built-in rows by name, without their ids', async () => {
    const goal = await admission.saveGoal({ universityId: -62, universityName: 'Lagos State University', courseId: -52, courseName: 'Law' });
    expect(goal.syncedToProfile).toBe(true);
    await forgetOnDevice();
    expect(await admission.fetchGoal()).toEqual({ ...goal, universityId: null, courseId: null });
  });
});
