// Memory benchmark, run on demand: node bench/memory/run.mjs [--rounds N] (see bench/memory/README.md)
// In the real desktop window (the host under Xvfb, its probe build, which holds the application's
// own page): a student signs in, then walks N rounds through every screen of the side navigation
// and the heavy paths (walk.js); after each round the web process's resident and proportional
// memory (smaps_rollup) and the page's element count. Reports round 1, the last round and their
// ratio.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { createAccount, onboardingDone } from '../../e2e/browser/accountSteps.mjs';
import { startBackend } from '../../e2e/browser/harness.mjs';
import { PROBE, STEP_MS, descendants, sleep, startAgent, startDisplay, startHost, storedInPage, tempDir, waitFor } from '../../e2e/desktop/harness.mjs';
import { failLoudly } from '../report.mjs';

failLoudly('Memory benchmark');

const WALK = await readFile(new URL('./walk.js', import.meta.url), 'utf8');
// What the window is given to settle after a round before its memory is read: the page's timers
// and the web process's own clean-ups (its collector runs on a timer of its own).
const SETTLE_MS = 5000;

const rounds = (() => {
  const at = process.argv.indexOf('--rounds');
  if (at < 0) return 8;
  const value = Number(process.argv[at + 1]);
  if (!Number.isInteger(value) || value < 2) {
    console.error('usage: node bench/memory/run.mjs [--rounds N] [--parts screens,notifications,practice,video,reader]   (N at least 2)');
    process.exit(2);
  }
  return value;
})();

// The parts of the walk to take, all by default: to find which one keeps what it had.
const parts = (() => {
  const at = process.argv.indexOf('--parts');
  return at < 0 ? null : (process.argv[at + 1] ?? '').split(',').filter(Boolean);
})();

const NEEDED = [
  ['Xvfb', 'xvfb'],
  ['openbox', 'openbox'],
  ['xprop', 'x11-utils'],
  ['xdotool', 'xdotool'],
];
const has = (command) => spawnSync('sh', ['-c', `command -v ${command}`], { stdio: 'ignore' }).status === 0;
const missing = NEEDED.filter(([command]) => !has(command)).map(([command, pkg]) => `${command} (Debian package ${pkg})`);
if (missing.length > 0) throw new Error(`missing ${missing.join(', ')}; scripts/lib.sh installs them`);
if (!existsSync(PROBE)) throw new Error(`no desktop host at ${PROBE}; build it first (source scripts/lib.sh && build_frontend && build_host)`);

/**
 * The process's memory in MiB, from smaps_rollup: resident, proportional, and its own (private
 * pages, clean and dirty). Its own does not change with what other programs share its libraries,
 * so it is the figure the ratio is taken of on a shared machine.
 */
function memoryOf(pid) {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? NaN) / 1024;
  const figures = { rss: field('Rss'), pss: field('Pss'), own: field('Private_Clean') + field('Private_Dirty') };
  if (Object.values(figures).some(Number.isNaN)) throw new Error(`/proc/${String(pid)}/smaps_rollup holds no Rss, Pss and Private lines`);
  return figures;
}

/** The memory of the web process(es) and of the host itself under the started host. */
function measure(host) {
  const all = descendants(host.child.pid);
  const web = all.filter(({ name }) => name === 'WebKitWebProcess');
  if (web.length === 0) throw new Error(`no WebKitWebProcess under the host (found ${all.map(({ name }) => name).join(', ') || 'nothing'})`);
  const figures = web.map(({ pid }) => memoryOf(pid));
  const ui = all.find(({ name }) => name === 'mentorvale-probe');
  return {
    processes: web.length,
    rss: figures.reduce((sum, { rss }) => sum + rss, 0),
    pss: figures.reduce((sum, { pss }) => sum + pss, 0),
    own: figures.reduce((sum, { own }) => sum + own, 0),
    host: ui ? memoryOf(ui.pid).pss : NaN,
  };
}

const mib = (value) => `${value.toFixed(0)} MiB`;

const backend = await startBackend();
const agent = await startAgent();
const stopForwarding = agent.forwardTo(backend.url);
const home = tempDir('mv-bench-memory-');
let display;
let host;
let whileAlive;
try {
  const account = await createAccount(backend, { name: 'Bench Walker' });
  display = await startDisplay();
  // A private session bus with an unlocked keyring, as a desktop session has, for the tokens.
  const wrap = has('dbus-run-session') && has('gnome-keyring-daemon') ? ['dbus-run-session', '--', 'sh', '-c', 'printf mentorvale-bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$0"'] : [];
  host = startHost(PROBE, {
    display: display.display,
    env: { XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'), XDG_CONFIG_HOME: path.join(home, 'config') },
    wrap,
  });
  // A window that goes away during a round ends the run then, with what the host said.
  const gone = host.exited.then(({ code, signal }) => {
    throw new Error(`the desktop window went away (exit ${String(code ?? signal)}):\n${host.stderr()}`);
  });
  gone.catch(() => undefined);
  whileAlive = (promise) => Promise.race([promise, gone]);
  await host.window().catch((error) => {
    throw new Error(`the desktop window did not open: ${error.message}\n${host.stderr()}`);
  });

  // Onboarding done on this computer before the application first loads, then its page.
  const [[key, value]] = Object.entries(onboardingDone());
  await agent.value(`${storedInPage('mentorvale', key, value)}
    window.__probeThen = () => location.assign('/app.html');
    return true;`);
  await waitFor('the application', async () => (await agent.value('return location.pathname;', 3000)) === '/app.html');
  await agent.value(`
    const shown = (element) => element.getClientRects().length > 0;
    const until = async (what, check) => {
      const deadline = Date.now() + ${STEP_MS};
      for (;;) {
        const found = check();
        if (found) return found;
        if (Date.now() > deadline) throw new Error('gave up waiting for ' + what);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    };
    const form = await until('the sign-in form', () => [...document.querySelectorAll('form[aria-label="Sign in"]')].find(shown));
    const type = (field, text) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
      field.dispatchEvent(new Event('input', { bubbles: true }));
    };
    type(form.querySelector('input[aria-label="Email"]'), ${JSON.stringify(account.email)});
    type(form.querySelector('input[aria-label="Password"]'), ${JSON.stringify(account.password)});
    form.querySelector('button[type="submit"]').click();
    await until('the side navigation', () => [...document.querySelectorAll('nav[aria-label="Main"]')].find(shown));
    return true;`);
  await sleep(SETTLE_MS);
  const start = { ...measure(host), nodes: await agent.value('return document.getElementsByTagName("*").length;') };

  console.log(`Memory benchmark: the desktop window (WebKitGTK under Xvfb), ${String(rounds)} rounds of the walk${parts ? ` (${parts.join(', ')})` : ''}`);
  console.log(`  signed in:  web process own ${mib(start.own)}, Pss ${mib(start.pss)}, Rss ${mib(start.rss)}; host Pss ${mib(start.host)}; ${String(start.nodes)} elements`);
  const taken = [];
  for (let round = 1; round <= rounds; round += 1) {
    const began = Date.now();
    // The agent's own timeout: a round is some dozens of steps, each within a step's budget.
    const screens = await whileAlive(agent.value(`${WALK}\nreturn await globalThis.benchWalk.round(${parts ? JSON.stringify(parts) : ''});`, 10 * STEP_MS));
    const seconds = (Date.now() - began) / 1000;
    await sleep(SETTLE_MS);
    const figures = { ...measure(host), nodes: await agent.value('return globalThis.benchWalk.domNodes();') };
    taken.push(figures);
    console.log(`  round ${String(round).padStart(2)}: web process own ${mib(figures.own)}, Pss ${mib(figures.pss)}, Rss ${mib(figures.rss)}; host Pss ${mib(figures.host)}; ${String(figures.nodes)} elements; ${String(screens)} screens in ${seconds.toFixed(0)} s${figures.processes > 1 ? ` (${String(figures.processes)} web processes, summed)` : ''}`);
  }
  const first = taken[0];
  const last = taken.at(-1);
  console.log(`  web process own: round 1 ${mib(first.own)}, round ${String(rounds)} ${mib(last.own)}, ratio ${(last.own / first.own).toFixed(2)}`);
  console.log(`  web process Pss: round 1 ${mib(first.pss)}, round ${String(rounds)} ${mib(last.pss)}, ratio ${(last.pss / first.pss).toFixed(2)}`);
  console.log(`  web process Rss: round 1 ${mib(first.rss)}, round ${String(rounds)} ${mib(last.rss)}, ratio ${(last.rss / first.rss).toFixed(2)}`);
} catch (error) {
  // What the host said tells a window that stopped answering from a walk that lost its way.
  const said = host?.stderr().trim();
  if (said && error instanceof Error) error.message += `\nthe host's standard error:\n${said}`;
  throw error;
} finally {
  await host?.kill();
  await display?.stop();
  stopForwarding();
  await agent.stop();
  await backend.stop();
  rmSync(home, { recursive: true, force: true });
}
