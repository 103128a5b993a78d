// The run command on a port of the student's choosing: the window it opens talks to the stand-in
// that run started, and to nothing else, while another server holds the default port. The window
// is driven as assistive technology drives it, through the desktop's accessibility bus.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { rmSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { after, test } from 'node:test';
import { readLatestCode } from '../browser/accountSteps.mjs';
import { STEP_MS, startDisplay, tempDir, waitFor, x } from './harness.mjs';

const ROOT = path.resolve(import.meta.dirname, '..', '..');
const DEFAULT_PORT = 4780;

const cleanups = [];
after(async () => {
  for (const clean of cleanups.reverse()) await clean();
});

/** A server on 127.0.0.1:`port` that answers everything and records what came. */
async function listen(port) {
  const seen = [];
  const server = http.createServer((req, res) => {
    seen.push(`${req.method} ${req.url} from ${req.headers.origin ?? 'no origin'}`);
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Headers', '*');
    res.end('{}');
  });
  await new Promise((resolve, reject) => {
    server.once('error', (error) => reject(new Error(`this test needs 127.0.0.1:${port} for a server of its own: ${error.message}`)));
    server.listen(port, '127.0.0.1', resolve);
  });
  return { port: server.address().port, seen, close: () => new Promise((resolve) => server.close(resolve)) };
}

/** The accessibility driver (accessibility.py): one request a line, one answer a line. */
function startDriver(display) {
  const child = spawn('/usr/bin/python3', [path.join(import.meta.dirname, 'accessibility.py')], {
    env: { ...process.env, DISPLAY: display },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const answers = createInterface({ input: child.stdout });
  const waiting = [];
  answers.on('line', (line) => waiting.shift()?.(JSON.parse(line)));
  const ask = (request) =>
    new Promise((resolve) => {
      waiting.push(resolve);
      child.stdin.write(`${JSON.stringify(request)}\n`);
    });
  const until = (op, name, role) => waitFor(`${op} "${name}"${role ? ` (${role})` : ''}`, async () => (await ask({ op, name, role })).ok);
  return {
    press: (name, role) => until('press', name, role),
    focus: (name, role) => until('focus', name, role),
    shows: (name, role) => until('find', name, role),
    stop: () => {
      child.stdin.end();
      child.kill();
    },
  };
}

test('a run on another port signs a student up with the stand-in it started, never with the server on the default port', async () => {
  const screen = await startDisplay();
  cleanups.push(() => screen.stop());
  const decoy = await listen(DEFAULT_PORT);
  cleanups.push(() => decoy.close());
  // A port that is free now, for the run to take.
  const probe = await listen(0);
  const port = probe.port;
  await probe.close();

  const home = tempDir('mv-port-');
  cleanups.push(() => rmSync(home, { recursive: true, force: true }));
  const env = {
    ...process.env,
    DISPLAY: screen.display,
    MENTORVALE_BACKEND_PORT: String(port),
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
  };
  delete env.MV_BASE_URL;
  // A desktop session of its own: the accessibility bus (announced on the display) before the
  // window starts, and an unlocked keyring for the student's tokens.
  const run = spawn(
    'dbus-run-session',
    [
      '--',
      'sh',
      '-c',
      `/usr/libexec/at-spi-bus-launcher --launch-immediately &
       until xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix; do sleep 0.1; done
       printf mentorvale-e2e | gnome-keyring-daemon --unlock --components=secrets >/dev/null
       exec "$0"`,
      path.join(ROOT, 'scripts', 'run.sh'),
    ],
    { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true },
  );
  let output = '';
  run.stdout.on('data', (d) => (output += d));
  run.stderr.on('data', (d) => (output += d));
  const ended = new Promise((resolve) => run.once('exit', resolve));
  cleanups.push(async () => {
    try {
      process.kill(-run.pid, 'SIGTERM');
    } catch {
      // Gone already.
    }
    await ended;
  });

  // The run builds the front end against its port first, then starts the server and the window.
  await waitFor(
    'the window of the run',
    async () => {
      if (run.exitCode !== null) throw new Error(`scripts/run.sh ended: ${output}`);
      return (await x(screen.display, 'xdotool', ['search', '--onlyvisible', '--name', '^Mentorvale$']).catch(() => '')).trim();
    },
    { timeoutMs: 10 * STEP_MS },
  );
  const window = startDriver(screen.display);
  cleanups.push(() => window.stop());
  const type = (text) => x(screen.display, 'xdotool', ['type', '--delay', '20', text]);

  const email = `port-${Date.now()}@example.com`;
  const password = 'study-hard-2027';
  const started = Date.now() - 1;
  await window.press('Skip');
  await window.press('Sign Up', 'page tab');
  await window.focus('Full name');
  await type('Tolu Adeyemi');
  await window.focus('Email');
  await type(email);
  await window.focus('Password');
  await type(password);
  await window.press('Create account', 'push button');

  const mailbox = path.join(env.XDG_DATA_HOME, 'com.mentorvale.desktop', 'backend', 'mailbox');
  const code = await readLatestCode(mailbox, email, { notBefore: started }).catch((error) => {
    assert.deepEqual(decoy.seen, [], 'the window sent the sign-up to the server on the default port');
    throw error;
  });
  await window.focus('Verification digit 1');
  await type(code);
  await window.press('Verify and continue', 'push button');
  await window.shows('Main', 'landmark');

  // The account is the run's stand-in's, and nothing ever reached the default port.
  const signIn = await fetch(`http://127.0.0.1:${port}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  const answer = await signIn.text();
  assert.equal(signIn.status, 200, answer);
  assert.equal(JSON.parse(answer).user.email, email);
  assert.deepEqual(decoy.seen, []);
});
