// The admission service against the real stand-in backend started here: the backend's lists must
// match the built-in tables row for row (ids 1..n against -1..-n), its cut-off answers must read as
// the service expects, and a goal must travel to the account and back.
import 'fake-indexeddb/auto';
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const ROOT = process.env.CONTRACT_REPO_ROOT ?? process.cwd();
const BUILD_DIR = process.env.MV_BUILD_DIR ?? path.join(ROOT, 'build');
const BACKEND = path.join(BUILD_DIR, 'backend', 'mentorvale-backend');

let server;
let folder;
let mailbox;
let admission;
let tables;
let shell;

async function startBackend() {
  folder = await mkdtemp(path.join(tmpdir(), 'mentorvale-admission-'));
  mailbox = path.join(folder, 'mailbox');
  server = spawn(BACKEND, ['--port', '0', '--db', path.join(folder, 'test.db'), '--mailbox', mailbox, '--fast-hashing'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`the backend did not start:\n${output}`)), 20_000);
    const read = (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    server.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the backend stopped with ${code}:\n${output}`));
    });
  });
}

async function codeFor(address) {
  for (let attempt = 0; attempt < 50; attempt += 1) {
    const names = (await readdir(mailbox).catch(() => [])).filter((name) => name.endsWith('.eml')).sort().reverse();
    for (const name of names) {
      const text = await readFile(path.join(mailbox, name), 'utf8');
      if (!text.includes(`To: ${address}\r\n`)) continue;
      const code = /^ {4}(\S+)\r?$/m.exec(text)?.[1];
      if (code) return code;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`no code was mailed to ${address}`);
}

beforeAll(async () => {
  process.env.MV_BASE_URL = await startBackend();
  const [service, table, auth, storage] = await Promise.all([
    import('../../frontend/admission/admissionService.ts'),
    import('../../frontend/admission/admissionTables.ts'),
    import('../../frontend/shell/authService.ts'),
    import('../../frontend/shell/storage.ts'),
  ]);
  admission = service;
  tables = table;
  shell = { ...auth, ...storage };
});

afterAll(async () => {
  if (server && server.exitCode === null) {
    const stopped = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    await stopped;
  }
  if (folder) await rm(folder, { recursive: true, force: true });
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
  /** The first courses of the university for which the backend answers each status. */
  async function pairsByStatus(universityId) {
    const found = {};
    const { data } = await admission.getCourses({ universityId });
    for (const course of data) {
      const result = await admission.getCutoff({ universityId, courseId: course.id });
      found[result.status] ??= { courseId: course.id, result };
      if (found.verified && found.unverified) break;
    }
    return found;
  }

  it('reads verified figures, keeps a copy, and passes on an unverified answer', async () => {
    let found = {};
    for (let universityId = 1; universityId <= 10 && !(found.verified && found.unverified); universityId += 1) {
      found = { ...(await pairsByStatus(universityId)), universityId };
    }
    const { verified, unverified } = found;
    expect(verified.result.source).toBe('api');
    expect(verified.result.data).toMatchObject({ jambCutoff: expect.any(Number), year: 2025, courseName: expect.any(String) });
    expect(verified.result.data.jambCutoff).toBeGreaterThan(0);
    expect(verified.result.data.source.name).toEqual(expect.any(String));
    const cache = JSON.parse(await shell.storage.getItem(admission.CUTOFF_CACHE_KEY));
    expect(cache[`${found.universityId}:${verified.courseId}`]).toMatchObject({ ...verified.result.data, cachedAt: expect.any(String) });
    expect(unverified.result).toMatchObject({ status: 'unverified', data: null, meta: { reason: expect.any(String) } });
    const gap = admission.analyseGap({ cutoff: verified.result.data, practiceAveragePercent: 50 });
    expect(gap).toMatchObject({ target: verified.result.data.jambCutoff, projected: 200 });
  });

  it('answers "unavailable" for a pair the backend holds no mark for', async () => {
    // The backend checks ids only for range: an id it does not know has no mark.
    expect(await admission.getCutoff({ universityId: 999, courseId: 1 })).toMatchObject({ status: 'unavailable', data: null, meta: { reason: expect.any(String) } });
  });
});

describe('the goal on the account', () => {
  const email = `admission.${Date.now()}@example.ng`;

  beforeAll(async () => {
    await shell.authService.register('Amaka Obi', email, 'study-hard-2026');
    const { data } = await shell.authService.verify(email, await codeFor(email));
    await shell.authService.saveTokens(data.accessToken, data.refreshToken);
  });

  it('saves a goal to the account, which a new device then reads', async () => {
    const goal = await admission.saveGoal({ state: 'Lagos', universityId: 61, universityName: 'University of Lagos', courseId: 52, courseName: 'Law', targetYear: 2027 });
    expect(goal.syncedToProfile).toBe(true);
    await shell.storage.removeItem(admission.GOAL_KEY);
    expect(await admission.fetchGoal()).toEqual(goal);
  });

  it('sends a goal on built-in rows by name, without their ids', async () => {
    const goal = await admission.saveGoal({ universityId: -62, universityName: 'Lagos State University', courseId: -52, courseName: 'Law' });
    expect(goal.syncedToProfile).toBe(true);
    await shell.storage.removeItem(admission.GOAL_KEY);
    expect(await admission.fetchGoal()).toEqual({ ...goal, universityId: null, courseId: null });
  });
});
