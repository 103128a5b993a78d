// Start-up driver: starts each program repeatedly, takes the time from just before exec to the
// page's first painted frame (reported by the page's beacon) and the peak summed RSS of the
// program's process tree, then prints a report. Needs DISPLAY to point at a running X server.
//
// node driver.mjs --port P --runs N --warmup W --logs DIR --json FILE \
//   --program NAME=BINARY[,ARG...] --program NAME=BINARY[,ARG...] \
//   [--onboarding-page DIR --onboarding NAME=BINARY[,ARG...] ... --chromium BINARY]
// The first program is the one under test, the second the baseline. With --onboarding-page, each
// --onboarding program and Chromium then show the front end (a new student) and the driver times
// the onboarding screen's first two frames, reported by the page's frames.js.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';

const SAMPLE_MS = 10;
const AFTER_PAINT_MS = 1000;
const PAINT_TIMEOUT_MS = Number(process.env.BENCH_PAINT_TIMEOUT_MS || 30000);
const EXIT_TIMEOUT_MS = 5000;
let pageBytes = 0; // from --page-bytes: RSS in /proc/PID/stat is counted in pages

class HarnessError extends Error {}

function parseArgs(argv) {
  const opts = { programs: [], onboarding: [] };
  for (let i = 0; i < argv.length; i += 2) {
    const [key, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new HarnessError(`missing value for ${key}`);
    switch (key) {
      case '--port':
        opts.port = Number(value);
        break;
      case '--runs':
        opts.runs = Number(value);
        break;
      case '--warmup':
        opts.warmup = Number(value);
        break;
      case '--logs':
        opts.logs = value;
        break;
      case '--page-bytes':
        opts.pageBytes = Number(value);
        break;
      case '--json':
        opts.json = value;
        break;
      case '--program':
      case '--onboarding': {
        const eq = value.indexOf('=');
        const [bin, ...args] = value.slice(eq + 1).split(',');
        (key === '--program' ? opts.programs : opts.onboarding).push({ name: value.slice(0, eq), bin, args });
        break;
      }
      case '--onboarding-page':
        opts.onboardingPage = path.resolve(value);
        break;
      case '--chromium':
        opts.chromium = value;
        break;
      default:
        throw new HarnessError(`unknown option ${key}`);
    }
  }
  if (!Number.isInteger(opts.port) || opts.port <= 0) throw new HarnessError('--port is required');
  if (!Number.isInteger(opts.runs) || opts.runs < 1) throw new HarnessError('--runs must be >= 1');
  if (!Number.isInteger(opts.warmup) || opts.warmup < 0) opts.warmup = 1;
  if (opts.programs.length !== 2) throw new HarnessError('exactly two --program are needed');
  if (!opts.logs || !opts.json) throw new HarnessError('--logs and --json are required');
  if (!(opts.pageBytes > 0)) throw new HarnessError('--page-bytes is required (getconf PAGESIZE)');
  if (opts.onboardingPage && (opts.onboarding.length === 0 || !opts.chromium)) {
    throw new HarnessError('--onboarding-page needs --onboarding programs and --chromium');
  }
  return opts;
}

// Wall-clock milliseconds with sub-millisecond resolution, on the same clock as the page's
// performance.timeOrigin + performance.now().
const wallNow = () => performance.timeOrigin + performance.now();

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.ico': 'image/x-icon',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
};

// The beacon server: one pending paint or onboarding report at a time, since runs never overlap.
// For the onboarding measure it is also the front end's server (for the bare window and Chromium)
// and its backend, which knows nothing: a new student's first screen needs none.
function startBeaconServer(port, page) {
  let waiting = null;
  let onboarding = null;
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    if (url.pathname === '/painted' || url.pathname === '/onboarding') {
      res.writeHead(204, { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' });
      res.end();
      if (url.pathname === '/painted' && waiting !== null) {
        const pageTime = Number(url.searchParams.get('t'));
        const resolve = waiting;
        waiting = null;
        resolve({ arrival: wallNow(), pageTime: Number.isFinite(pageTime) ? pageTime : NaN });
      }
      if (url.pathname === '/onboarding' && onboarding !== null) {
        let times = null;
        try {
          times = JSON.parse(url.searchParams.get('times'));
        } catch {
          // reported as a failed run below
        }
        const resolve = onboarding;
        onboarding = null;
        resolve(times);
      }
      return;
    }
    if (page === undefined || url.pathname.startsWith('/api/')) {
      res.writeHead(404, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/json' });
      res.end('{"message":"Not here"}');
      return;
    }
    let file = path.join(page, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ''));
    if (!file.startsWith(page) || !fs.existsSync(file) || !fs.statSync(file).isFile()) file = path.join(page, 'index.html');
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(fs.readFileSync(file));
  });
  return new Promise((resolve, reject) => {
    server.once('error', (error) => {
      reject(
        new HarnessError(
          error.code === 'EADDRINUSE'
            ? `port ${port} on 127.0.0.1 is taken; the beacon page is built with this port, so ` +
                'stop whatever listens on it and run again'
            : `cannot listen on 127.0.0.1:${port}: ${error.message}`,
        ),
      );
    });
    server.listen(port, '127.0.0.1', () =>
      resolve({
        server,
        nextPaint: () =>
          new Promise((res) => {
            waiting = res;
          }),
        nextOnboarding: () =>
          new Promise((res) => {
            onboarding = res;
          }),
        cancel: () => {
          waiting = null;
          onboarding = null;
        },
      }),
    );
  });
}

// Follows one program's processes: the program, its descendants, and whatever stays in its
// session (it is started as a session leader) after its parent has gone. A full read of /proc
// every 10 ms would cost several ms of CPU per sample while the programs start, so each pid is
// judged once, when first seen, and the tree's members are re-read through open descriptors.
class ProcessTree {
  constructor(root) {
    this.root = root;
    this.members = new Map(); // pid -> { fd, name }
    this.foreign = new Set();
    this.buffer = Buffer.alloc(4096);
  }

  // The fields after the command name, or null for a process that is gone or a zombie.
  static parse(text) {
    const close = text.lastIndexOf(')');
    const fields = text.slice(close + 2).split(' ');
    if (fields[0] === 'Z' || fields[0] === 'X') return null;
    return { fields, comm: text.slice(text.indexOf('(') + 1, close) };
  }

  // The program's name as started: comm is cut to 15 characters.
  static nameOf(pid, comm) {
    if (comm.length < 15) return comm;
    try {
      const argv0 = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0')[0];
      const base = path.basename(argv0);
      return base.startsWith(comm) ? base : comm;
    } catch {
      return comm;
    }
  }

  discover() {
    const fresh = [];
    for (const entry of fs.readdirSync('/proc')) {
      const c = entry.charCodeAt(0);
      if (c < 48 || c > 57) continue;
      const pid = Number(entry);
      if (!this.members.has(pid) && !this.foreign.has(pid)) fresh.push(pid);
    }
    const pending = new Map();
    for (const pid of fresh) {
      let fd;
      try {
        fd = fs.openSync(`/proc/${pid}/stat`, 'r');
        const n = fs.readSync(fd, this.buffer, 0, this.buffer.length, 0);
        const stat = ProcessTree.parse(this.buffer.toString('latin1', 0, n));
        if (stat === null) throw new Error('gone');
        pending.set(pid, { fd, ppid: Number(stat.fields[1]), sid: Number(stat.fields[3]), stat });
      } catch {
        if (fd !== undefined) fs.closeSync(fd);
      }
    }
    // Parents may be among the new pids too: repeat until nothing more joins.
    for (let grew = true; grew; ) {
      grew = false;
      for (const [pid, p] of pending) {
        if (pid === this.root || p.sid === this.root || this.members.has(p.ppid)) {
          const name = ProcessTree.nameOf(pid, p.stat.comm);
          this.members.set(pid, { fd: p.fd, comm: p.stat.comm, name, tries: 0 });
          pending.delete(pid);
          grew = true;
        }
      }
    }
    for (const [pid, p] of pending) {
      fs.closeSync(p.fd);
      this.foreign.add(pid);
    }
  }

  // RSS in bytes of each live member, by pid.
  sample() {
    this.discover();
    const out = new Map();
    for (const [pid, m] of this.members) {
      let stat = null;
      try {
        const n = fs.readSync(m.fd, this.buffer, 0, this.buffer.length, 0);
        stat = ProcessTree.parse(this.buffer.toString('latin1', 0, n));
      } catch {
        // gone
      }
      if (stat === null) {
        this.drop(pid);
        continue;
      }
      // A process that has since run another program is known by its new name; right after
      // the exec its command line may not be readable yet, so a cut name is looked up again.
      if (m.comm !== stat.comm || (m.name === m.comm && m.comm.length >= 15 && m.tries++ < 20)) {
        m.comm = stat.comm;
        m.name = ProcessTree.nameOf(pid, stat.comm);
      }
      out.set(pid, { name: m.name, rss: Number(stat.fields[21]) * pageBytes });
    }
    return out;
  }

  drop(pid) {
    fs.closeSync(this.members.get(pid).fd);
    this.members.delete(pid);
  }

  close() {
    for (const pid of [...this.members.keys()]) this.drop(pid);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function tail(file, lines) {
  try {
    return fs.readFileSync(file, 'utf8').trimEnd().split('\n').slice(-lines).join('\n');
  } catch {
    return '';
  }
}

// Stops every process of the tree: SIGTERM to the session's group and to each member, then
// SIGKILL to whatever is still there after a grace period. Returns the names of those that
// needed SIGKILL.
async function stopTree(tree) {
  const signal = (pid, sig) => {
    try {
      process.kill(pid, sig);
    } catch {
      // already gone
    }
  };
  signal(-tree.root, 'SIGTERM');
  for (const pid of tree.sample().keys()) signal(pid, 'SIGTERM');
  const deadline = Date.now() + EXIT_TIMEOUT_MS;
  while (Date.now() < deadline) {
    if (tree.sample().size === 0) return [];
    await sleep(20);
  }
  const alive = tree.sample();
  for (const pid of alive.keys()) signal(pid, 'SIGKILL');
  return [...alive.values()].map((p) => p.name);
}

// The run in progress, stopped and removed at once if the driver is interrupted: the programs
// run in sessions of their own, out of reach of the terminal's signals.
let running = null;
for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(sig, () => {
    if (running !== null) {
      const { tree, home } = running;
      try {
        process.kill(-tree.root, 'SIGKILL');
      } catch {
        // already gone
      }
      for (const pid of tree.sample().keys()) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
      }
      fs.rmSync(home, { recursive: true, force: true });
    }
    process.exit(130);
  });
}

// Starts a window program as a new student would meet it: fresh data and cache folders, its
// output in `<label>.log`. `stop` ends its whole tree and removes the folders, answering the
// processes that had to be killed.
function startFresh(program, label, logs) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-bench-'));
  const logFile = path.join(logs, `${label}.log`);
  const log = fs.openSync(logFile, 'w');
  const env = {
    ...process.env,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
  };
  const child = spawn(program.bin, program.args, {
    env,
    detached: true, // a session of its own, so that its whole tree can be found and stopped
    stdio: ['ignore', log, log],
  });
  fs.closeSync(log);
  const exited = new Promise((resolve) => {
    child.once('exit', (code, sig) => resolve({ code, sig }));
    child.once('error', (error) => resolve({ error }));
  });
  const tree = new ProcessTree(child.pid);
  running = child.pid === undefined ? null : { tree, home };
  const stop = async () => {
    const forced = child.pid === undefined ? [] : await stopTree(tree);
    running = null;
    tree.close();
    await Promise.race([exited, sleep(EXIT_TIMEOUT_MS)]);
    fs.rmSync(home, { recursive: true, force: true });
    return forced;
  };
  return { child, logFile, exited, tree, stop };
}

async function runOnce(program, label, beacon, logs) {
  const painted = beacon.nextPaint();
  const start = wallNow();
  const { child, logFile, exited, tree, stop } = startFresh(program, label, logs);

  let peak = 0;
  let atPeak = {};
  const names = new Map(); // pid -> latest name: a new process has its parent's until it execs
  const sample = () => {
    if (child.pid === undefined) return;
    let sum = 0;
    const byName = {};
    for (const [pid, p] of tree.sample()) {
      sum += p.rss;
      byName[p.name] = (byName[p.name] || 0) + p.rss;
      names.set(pid, p.name);
    }
    if (sum > peak) {
      peak = sum;
      atPeak = byName;
    }
  };
  sample();
  const sampler = setInterval(sample, SAMPLE_MS);

  let timer;
  const outcome = await Promise.race([
    painted.then((paint) => ({ paint })),
    exited.then((exit) => ({ exit })),
    new Promise((resolve) => {
      timer = setTimeout(() => resolve({ timeout: true }), PAINT_TIMEOUT_MS);
    }),
  ]);
  clearTimeout(timer);

  if (outcome.paint) {
    await Promise.race([sleep(AFTER_PAINT_MS), exited]);
  }
  clearInterval(sampler);
  sample();
  beacon.cancel();
  const forced = await stop();

  if (!outcome.paint) {
    const why = outcome.timeout
      ? `no painted frame within ${PAINT_TIMEOUT_MS} ms`
      : outcome.exit.error
        ? `could not start: ${outcome.exit.error.message}`
        : `exited before painting (code ${outcome.exit.code}, signal ${outcome.exit.sig})`;
    throw new HarnessError(`${label}: ${why}; log ${logFile}:\n${tail(logFile, 15)}`);
  }
  const { pageTime, arrival } = outcome.paint;
  // The page's clock is the better measure; it must agree with the arrival to be trusted.
  const pageOk = Number.isFinite(pageTime) && pageTime >= start && pageTime <= arrival + 5;
  return {
    paintMs: (pageOk ? pageTime : arrival) - start,
    arrivalMs: arrival - start,
    pageClock: pageOk,
    peakBytes: peak,
    peakByProcess: atPeak,
    processes: [...new Set(names.values())].sort(),
    forcedKill: forced,
  };
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  return { median, min: sorted[0], max: sorted[sorted.length - 1] };
}

const MIB = 1024 * 1024;
const TARGET_RATIO = 1.2;

function report(opts, results) {
  const rows = opts.programs.map((program) => {
    const runs = results[program.name];
    return {
      name: program.name,
      paint: stats(runs.map((r) => r.paintMs)),
      arrival: stats(runs.map((r) => r.arrivalMs)),
      peak: stats(runs.map((r) => r.peakBytes / MIB)),
      pageClock: runs.filter((r) => r.pageClock).length,
      processes: [...new Set(runs.flatMap((r) => r.processes))].sort(),
      // Each process's share of the peak, median over the runs (0 where it was not running).
      peakByProcess: Object.fromEntries(
        [...new Set(runs.flatMap((r) => Object.keys(r.peakByProcess)))]
          .sort()
          .map((name) => [name, stats(runs.map((r) => (r.peakByProcess[name] || 0) / MIB)).median]),
      ),
      forced: runs.flatMap((r) => r.forcedKill),
    };
  });
  const [subject, baseline] = rows;
  const startRatio = subject.paint.median / baseline.paint.median;
  const memoryRatio = subject.peak.median / baseline.peak.median;

  const row = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(8) : c.padStart(9))).join('');
  const f1 = (x) => x.toFixed(1);
  const lines = [];
  lines.push(
    `Start-up, ${opts.runs} runs each (alternating, after ${opts.warmup} warm-up run each), ` +
      'fresh XDG data and cache folders every run',
  );
  lines.push('');
  lines.push('         start to first paint, ms    beacon   peak RSS, all processes, MiB');
  lines.push(row(['program', 'median', 'min', 'max', 'arrival', 'median', 'min', 'max']));
  for (const r of rows) {
    lines.push(
      row([
        r.name,
        f1(r.paint.median),
        f1(r.paint.min),
        f1(r.paint.max),
        f1(r.arrival.median),
        f1(r.peak.median),
        f1(r.peak.min),
        f1(r.peak.max),
      ]),
    );
  }
  lines.push('');
  for (const r of rows) {
    const shares = Object.entries(r.peakByProcess)
      .filter(([, mib]) => mib > 0)
      .map(([name, mib]) => `${name} ${mib.toFixed(1)}`);
    lines.push(`${r.name} at its peak, MiB: ${shares.join(', ')}`);
    const transient = r.processes.filter((name) => !(r.peakByProcess[name] > 0));
    if (transient.length > 0) lines.push(`${r.name} also ran: ${transient.join(', ')}`);
    if (r.pageClock < opts.runs) {
      lines.push(
        `${r.name}: the page's clock disagreed with the beacon's arrival in ` +
          `${opts.runs - r.pageClock} runs; those use the arrival time`,
      );
    }
    if (r.forced.length > 0) {
      lines.push(`${r.name}: needed SIGKILL to stop: ${[...new Set(r.forced)].join(', ')}`);
    }
  }
  lines.push('');
  lines.push(
    `${subject.name}/${baseline.name} start-time ratio: ${startRatio.toFixed(2)} ` +
      `(target <= ${TARGET_RATIO.toFixed(1)}: ` +
      `${startRatio <= TARGET_RATIO ? 'within target' : 'OVER TARGET'})`,
  );
  lines.push(`${subject.name}/${baseline.name} peak-memory ratio: ${memoryRatio.toFixed(2)}`);
  console.log(lines.join('\n'));

  fs.writeFileSync(
    opts.json,
    JSON.stringify(
      { runs: opts.runs, warmup: opts.warmup, summary: rows, startRatio, memoryRatio, results },
      null,
      2,
    ) + '\n',
  );
}

// ---- the onboarding screen's first two frames ------------------------------------------------

// One start of a window program showing the front end, as a new student: fresh data and cache
// folders. Answers the page's times, or throws when it reports none.
async function onboardingInWindow(program, label, beacon, logs) {
  const reported = beacon.nextOnboarding();
  const { logFile, exited, stop } = startFresh(program, label, logs);
  let timer;
  const outcome = await Promise.race([
    reported.then((times) => ({ times })),
    exited.then((exit) => ({ exit })),
    new Promise((resolve) => {
      timer = setTimeout(() => resolve({ timeout: true }), PAINT_TIMEOUT_MS);
    }),
  ]);
  clearTimeout(timer);
  beacon.cancel();
  await stop();
  if (!outcome.times) {
    const why = outcome.timeout
      ? `no onboarding frames reported within ${PAINT_TIMEOUT_MS} ms`
      : outcome.exit?.error
        ? `could not start: ${outcome.exit.error.message}`
        : outcome.exit
          ? `exited before the onboarding screen (code ${outcome.exit.code}, signal ${outcome.exit.sig})`
          : 'the page sent times that could not be read';
    throw new HarnessError(`${label}: ${why}; log ${logFile}:\n${tail(logFile, 15)}`);
  }
  return outcome.times;
}

// The same in Chromium: a window on the same display, a fresh profile, the page at 1280 by 820.
async function onboardingInChromium(chromium, label, beacon, port) {
  const { chromium: browserType } = await import('playwright-core');
  const reported = beacon.nextOnboarding();
  const browser = await browserType.launch({
    executablePath: chromium,
    headless: false,
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
    await page.goto(`http://127.0.0.1:${port}/`);
    let timer;
    const times = await Promise.race([
      reported,
      new Promise((resolve) => {
        timer = setTimeout(() => resolve(undefined), PAINT_TIMEOUT_MS);
      }),
    ]);
    clearTimeout(timer);
    if (!times) throw new HarnessError(`${label}: no onboarding frames reported within ${PAINT_TIMEOUT_MS} ms`);
    return times;
  } finally {
    beacon.cancel();
    await browser.close();
  }
}

// From the screen's commit to the first frame drawn with it, and to the second.
function onboardingFrames(times, label) {
  const at = times.onboarding;
  if (![at, times.frame2, times.frame3].every(Number.isFinite)) {
    throw new HarnessError(`${label}: the page's report lacks a time: ${JSON.stringify(times)}`);
  }
  return { firstMs: times.frame2 - at, secondMs: times.frame3 - at };
}

async function measureOnboarding(opts, beacon) {
  const subjects = [...opts.onboarding.map((program) => ({ ...program, kind: 'window' })), { name: 'chromium', kind: 'chromium' }];
  const results = Object.fromEntries(subjects.map((subject) => [subject.name, []]));
  for (let round = -opts.warmup; round < opts.runs; round++) {
    for (const subject of subjects) {
      const label = round < 0 ? `onboarding-${subject.name}-warmup${round + opts.warmup + 1}` : `onboarding-${subject.name}-${round + 1}`;
      const times =
        subject.kind === 'window'
          ? await onboardingInWindow(subject, label, beacon, opts.logs)
          : await onboardingInChromium(opts.chromium, label, beacon, opts.port);
      const frames = onboardingFrames(times, label);
      if (round >= 0) results[subject.name].push(frames);
      process.stderr.write(`  ${label.padEnd(26)} first frame ${frames.firstMs.toFixed(1).padStart(7)} ms, second ${frames.secondMs.toFixed(1).padStart(7)} ms\n`);
    }
  }
  const row = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(10) : c.padStart(9))).join('');
  const f1 = (x) => x.toFixed(1);
  const summary = subjects.map((subject) => ({
    name: subject.name,
    first: stats(results[subject.name].map((r) => r.firstMs)),
    second: stats(results[subject.name].map((r) => r.secondMs)),
  }));
  const lines = ['', `Onboarding, a new student, ${opts.runs} runs each: from the screen put into the page to its frames drawn, ms`, ''];
  lines.push('           first frame drawn            second frame drawn');
  lines.push(row(['program', 'median', 'min', 'max', 'median', 'min', 'max']));
  for (const r of summary) lines.push(row([r.name, f1(r.first.median), f1(r.first.min), f1(r.first.max), f1(r.second.median), f1(r.second.min), f1(r.second.max)]));
  const chromiumRow = summary.find((r) => r.name === 'chromium');
  lines.push('');
  for (const r of summary.filter((x) => x !== chromiumRow)) {
    lines.push(`${r.name} - chromium, second frame: ${(r.second.median - chromiumRow.second.median).toFixed(1)} ms (${(r.second.median / chromiumRow.second.median).toFixed(2)} times)`);
  }
  console.log(lines.join('\n'));
  return { summary, results };
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (!process.env.DISPLAY) throw new HarnessError('DISPLAY is not set');
  fs.mkdirSync(opts.logs, { recursive: true });
  pageBytes = opts.pageBytes;
  const beacon = await startBeaconServer(opts.port, opts.onboardingPage);
  const results = Object.fromEntries(opts.programs.map((p) => [p.name, []]));
  try {
    for (let round = -opts.warmup; round < opts.runs; round++) {
      for (const program of opts.programs) {
        const label =
          round < 0
            ? `${program.name}-warmup${round + opts.warmup + 1}`
            : `${program.name}-${round + 1}`;
        const result = await runOnce(program, label, beacon, opts.logs);
        if (round >= 0) results[program.name].push(result);
        process.stderr.write(
          `  ${label.padEnd(16)} paint ${result.paintMs.toFixed(1).padStart(7)} ms` +
            `  peak ${(result.peakBytes / MIB).toFixed(1).padStart(6)} MiB\n`,
        );
      }
    }
    report(opts, results);
    if (opts.onboardingPage) {
      const onboarding = await measureOnboarding(opts, beacon);
      const json = JSON.parse(fs.readFileSync(opts.json, 'utf8'));
      fs.writeFileSync(opts.json, JSON.stringify({ ...json, onboarding }, null, 2) + '\n');
    }
  } finally {
    beacon.server.close();
  }
}

main().catch((error) => {
  console.error(`driver: ${error instanceof HarnessError ? error.message : error.stack}`);
  process.exit(1);
});
