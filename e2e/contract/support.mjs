// What every contract test needs: a stand-in backend of its own on a free port, with a temporary
// database and development mailbox, and a verified account signed in through the front end.
// The front end's stores run on the in-memory IndexedDB loaded here, before any of its modules.
import 'fake-indexeddb/auto';
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { STEP_MS, waitFor } from '../budget.mjs';

// Set by the configuration: under jsdom this module's own address is not a file address.
const ROOT = process.env.CONTRACT_REPO_ROOT ?? process.cwd();
const BUILD_DIR = process.env.MV_BUILD_DIR ?? path.join(ROOT, 'build');
const BACKEND = path.join(BUILD_DIR, 'backend', 'mentorvale-backend');

export const PASSWORD = 'study-hard-2026';

/** Answers the base address once the backend says it listens; rejects if it fails or stops first. */
function listeningAddress(child) {
  return new Promise((resolve, reject) => {
    let output = '';
    const timer = setTimeout(() => reject(new Error(`the backend did not start:\n${output}`)), STEP_MS);
    const read = (chunk) => {
      output += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the backend stopped with ${code}:\n${output}`));
    });
  });
}

const running = (child) => child.exitCode === null && child.signalCode === null;

/**
 * Starts the backend on a free port in a new temporary folder named after `name`. Answers its
 * base `url`, `codeFor(address)` for mailed codes, and `stop()`, which ends it and removes the folder.
 */
export async function startBackend(name) {
  const folder = await mkdtemp(path.join(tmpdir(), `mentorvale-${name}-`));
  const mailbox = path.join(folder, 'mailbox');
  const child = spawn(BACKEND, ['--port', '0', '--db', path.join(folder, 'test.db'), '--mailbox', mailbox, '--fast-hashing'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });

  async function stop() {
    if (running(child)) {
      const stopped = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await stopped;
    }
    await rm(folder, { recursive: true, force: true });
  }

  /** The one-time code in the newest message to the address in the development mailbox. */
  function codeFor(address) {
    return waitFor(`a code mailed to ${address}`, async () => {
      const names = (await readdir(mailbox).catch(() => [])).filter((file) => file.endsWith('.eml')).sort().reverse();
      for (const file of names) {
        const text = await readFile(path.join(mailbox, file), 'utf8');
        if (!text.includes(`To: ${address}\r\n`)) continue;
        const code = /^ {4}(\S+)\r?$/m.exec(text)?.[1];
        if (code) return code;
      }
      return null;
    });
  }

  let url;
  try {
    url = await listeningAddress(child);
  } catch (error) {
    // The caller never gets a handle to stop, so nothing may be left behind here.
    if (running(child) && child.pid !== undefined) child.kill('SIGKILL');
    await rm(folder, { recursive: true, force: true });
    throw error;
  }
  return { url, folder, mailbox, codeFor, stop };
}

/**
 * Registers and verifies an account through the front end's auth service, which then holds its
 * session as a sign-in leaves it: the profile (whose account the stored data is kept for) and the tokens.
 */
export async function signUp(authService, backend, name, email) {
  await authService.register(name, email, PASSWORD);
  const { data } = await authService.verify(email, await backend.codeFor(email));
  await authService.saveSession({ ...data.user, token: data.accessToken, refreshToken: data.refreshToken });
}
