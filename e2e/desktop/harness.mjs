// Drives the real desktop window under Xvfb: a private X display with a window manager (so
// size limits are enforced as on a desktop), the host started as a student would start it,
// and an agent page inside the probe build that runs pieces of script on request.

import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, chmodSync, readdirSync, readFileSync, existsSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { STEP_MS, sleep, waitFor } from '../budget.mjs';

export { STEP_MS, sleep, waitFor };

const run = promisify(execFile);

const root = path.resolve(import.meta.dirname, '..', '..');
const buildDir = path.resolve(root, process.env.MV_BUILD_DIR ?? 'build');
export const HOST = path.join(buildDir, 'src', 'mentorvale');
export const PROBE = path.join(buildDir, 'src', 'mentorvale-probe');
// The probe page calls back to this fixed port (the host reads nothing at run time).
const AGENT_PORT = 47831;

/** Every process under `root` (its children, theirs, ...), as {pid, name}: its program's file name. */
export function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      // The name may hold spaces and brackets: the parent is the second field after its closing one.
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const name = readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[0];
      parents.set(Number(entry), { parent, name: path.basename(name) });
    } catch {
      // Gone while being read.
    }
  }
  const found = [];
  const walk = (pid) => {
    for (const [child, { parent, name }] of parents) {
      if (parent !== pid) continue;
      found.push({ pid: child, name });
      walk(child);
    }
  };
  walk(root);
  return found;
}

export function tempDir(prefix) {
  return mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Ends a child process and waits until it has gone.
async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((resolve) => child.once('exit', resolve));
  child.kill();
  await gone;
}

// Xvfb on a free display number plus openbox.
export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  xvfb.stderr.on('data', (d) => (stderr += d));
  let number;
  try {
    number = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`Xvfb named no display: ${stderr}`)), STEP_MS);
      xvfb.stdio[3].on('data', (d) => {
        out += d;
        if (out.includes('\n')) {
          clearTimeout(timer);
          resolve(out.trim());
        }
      });
      xvfb.on('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`Xvfb exited with ${code}: ${stderr}`));
      });
    });
  } catch (error) {
    await stopChild(xvfb);
    throw error;
  }
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display };
  const wm = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
  const stop = async () => {
    await stopChild(wm);
    await stopChild(xvfb);
  };
  try {
    await waitFor('the window manager', async () => {
      const { stdout } = await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env });
      return stdout.includes('window id');
    });
  } catch (error) {
    await stop();
    throw error;
  }
  return { display, stop };
}

// A stand-in for the desktop's URL opener that records each argument on its own line.
export function recordingOpener() {
  const dir = tempDir('mv-opener-');
  const log = path.join(dir, 'calls.log');
  writeFileSync(
    path.join(dir, 'xdg-open'),
    // One write per launch: launches that run at once must not interleave their lines.
    `#!/bin/sh\nblock=''\nfor a in "$@"; do block="$block[$a]\n"; done\nprintf '%s--\\n' "$block" >> '${log}'\n`,
  );
  chmodSync(path.join(dir, 'xdg-open'), 0o755);
  return {
    dir,
    calls() {
      if (!existsSync(log)) return [];
      return readFileSync(log, 'utf8')
        .split('--\n')
        .filter(Boolean)
        .map((block) => block.split('\n').filter(Boolean));
    },
    remove() {
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The harness side of the probe page: hands out scripts, collects their results.
export async function startAgent() {
  const queue = [];
  const waitingPolls = [];
  const pending = new Map();
  const visits = [];
  let nextId = 1;
  // The backend that the application's page in the probe build talks to through this server.
  let backend = null;

  const sendTask = (res, task) => {
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify(task));
  };
  const server = http.createServer((req, res) => {
    if (backend && req.url !== '/task' && req.url !== '/result') return forward(req, res, backend);
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (req.method === 'GET' && req.url === '/task') {
      const task = queue.shift();
      if (task) return sendTask(res, task);
      const poll = { res, timer: setTimeout(() => sendTask(res, null), 20000) };
      waitingPolls.push(poll);
      res.on('close', () => {
        clearTimeout(poll.timer);
        const i = waitingPolls.indexOf(poll);
        if (i >= 0) waitingPolls.splice(i, 1);
      });
      return;
    }
    if (req.method === 'POST' && req.url === '/result') {
      let body = '';
      req.on('data', (d) => (body += d));
      req.on('end', () => {
        res.end('{}');
        const result = JSON.parse(body);
        pending.get(result.id)?.(result);
        pending.delete(result.id);
      });
      return;
    }
    // Anything else is the window itself coming here: a navigation that should not happen.
    visits.push(`${req.method} ${req.url}`);
    res.statusCode = 404;
    res.end();
  });
  // Another run of these tests on the computer holds the port while it runs: wait for it to end.
  const listening = () =>
    new Promise((resolve, reject) => {
      const fail = (error) => {
        server.off('listening', done);
        reject(error);
      };
      const done = () => {
        server.off('error', fail);
        resolve(true);
      };
      server.once('error', fail);
      server.once('listening', done);
      server.listen(AGENT_PORT, '127.0.0.1');
    });
  let told = false;
  await waitFor(
    `port ${AGENT_PORT} for the probe page`,
    () =>
      listening().catch((error) => {
        if (error.code !== 'EADDRINUSE') throw error;
        if (!told) console.log(`# port ${AGENT_PORT} for the probe page is taken, by another run of these tests: waiting for it`);
        told = true;
        return false;
      }),
    { timeoutMs: 10 * STEP_MS, everyMs: 1000 },
  );

  return {
    origin: `http://127.0.0.1:${AGENT_PORT}`,
    // Requests other than the agent's own, oldest first.
    visits: () => [...visits],
    // Hands every other request on to the backend at `url` (the application's page in the probe
    // build names this server as its backend); answers the operation that stops it.
    forwardTo(url) {
      backend = new URL(url);
      return () => {
        backend = null;
      };
    },
    // Runs `code` (the body of an async function) in the page; answers {ok, value|error}.
    run(code, timeoutMs = STEP_MS) {
      const id = nextId++;
      const result = new Promise((resolve, reject) => {
        const timer = setTimeout(() => {
          pending.delete(id);
          reject(new Error(`the probe page did not answer: ${code}`));
        }, timeoutMs);
        pending.set(id, (r) => {
          clearTimeout(timer);
          resolve(r);
        });
      });
      const task = { id, code };
      const poll = waitingPolls.shift();
      if (poll) {
        clearTimeout(poll.timer);
        sendTask(poll.res, task);
      } else {
        queue.push(task);
      }
      return result;
    },
    // Answers once the value is what the page returned, failing the test otherwise.
    async value(code, timeoutMs) {
      const r = await this.run(code, timeoutMs);
      if (!r.ok) throw new Error(`page script failed: ${r.error}\n${code}`);
      return r.value;
    },
    async stop() {
      for (const poll of waitingPolls.splice(0)) sendTask(poll.res, null);
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// Passes one request to `target` and its answer back, headers and all (the backend answers the
// page's CORS itself).
function forward(req, res, target) {
  const onward = http.request(
    { host: target.hostname, port: target.port, method: req.method, path: req.url, headers: { ...req.headers, host: target.host } },
    (answer) => {
      res.writeHead(answer.statusCode ?? 502, answer.headers);
      answer.pipe(res);
    },
  );
  onward.on('error', () => {
    res.statusCode = 502;
    res.end();
  });
  req.pipe(onward);
}

// Starts a host program on the display. `wrap` puts a command (e.g. dbus-run-session) around it.
export function startHost(binary, { display, env = {}, wrap = [] }) {
  const argv = [...wrap, binary];
  const child = spawn(argv[0], argv.slice(1), {
    env: { ...process.env, DISPLAY: display, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
    // Its own process group, so that a wrapper's children end with it.
    detached: true,
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  child.stdout.resume();
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    child,
    exited,
    stderr: () => stderr,
    async window() {
      return waitFor('the Mentorvale window', async () => {
        const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Mentorvale$'], {
          env: { ...process.env, DISPLAY: display },
        });
        return stdout.trim().split('\n')[0];
      });
    },
    async kill() {
      const groupAlive = () => {
        try {
          process.kill(-child.pid, 0);
          return true;
        } catch {
          return false;
        }
      };
      if (groupAlive()) process.kill(-child.pid, 'SIGTERM');
      await exited;
      const ended = () => waitFor('the host and its children to end', () => !groupAlive(), { everyMs: 50 });
      await ended().catch(async () => {
        try {
          process.kill(-child.pid, 'SIGKILL');
        } catch {
          // Gone after all.
        }
        await ended();
      });
    },
  };
}

export async function geometry(display, id) {
  const { stdout } = await run('xwininfo', ['-id', id], { env: { ...process.env, DISPLAY: display } });
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(stdout)?.[1]);
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
  };
}

export async function x(display, command, args) {
  const { stdout } = await run(command, args, { env: { ...process.env, DISPLAY: display } });
  return stdout;
}

// Closes the window the way a student does (the window manager's close), then waits for exit.
export async function closeWindow(display, host) {
  const id = await host.window();
  await x(display, 'wmctrl', ['-i', '-c', id]);
  let timer;
  const timeout = new Promise((resolve) => {
    timer = setTimeout(() => resolve('timeout'), STEP_MS);
  });
  const result = await Promise.race([host.exited, timeout]);
  clearTimeout(timer);
  if (result === 'timeout') {
    await host.kill();
    throw new Error('the window closed but the host did not exit');
  }
  return result;
}

// A page script that writes `value` under `key` in the store "kv" of the IndexedDB `database`.
export const storedInPage = (database, key, value) => `
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open(${JSON.stringify(database)}, 1);
    open.onupgradeneeded = () => open.result.createObjectStore('kv');
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  await new Promise((resolve, reject) => {
    const tx = db.transaction('kv', 'readwrite');
    tx.objectStore('kv').put(${JSON.stringify(value)}, ${JSON.stringify(key)});
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  db.close();`;
