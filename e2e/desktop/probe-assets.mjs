// Writes the pages of the desktop tests' host (mentorvale-probe): the probe page and its agent as
// they are, and beside them the application's own build, whose page "/app.html" is the built
// "index.html" with the agent added, so a test can drive the real front end in the real window.
// In that copy the backend's origin is the agent's (the test harness hands those requests on to
// the test's backend, as the browser tests' server writes their backend's origin into theirs) and
// the page's content policy is the built one with only 'unsafe-eval' added, which the agent's
// scripts need.
//   node e2e/desktop/probe-assets.mjs <probe folder> <built front end> <output folder>
import { cpSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [probe, dist, out] = process.argv.slice(2);
if (!probe || !dist || !out) {
  console.error('usage: node e2e/desktop/probe-assets.mjs <probe folder> <built front end> <output folder>');
  process.exit(2);
}

function fail(message) {
  console.error(`probe-assets: ${message}`);
  process.exit(1);
}

const page = readFileSync(path.join(dist, 'index.html'), 'utf8');
const agent = /const harness = '([^']+)'/.exec(readFileSync(path.join(probe, 'probe.js'), 'utf8'))?.[1];
if (!agent) fail('the probe agent names no harness address');
const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]+)"/.exec(page)?.[1];
if (!policy) fail(`${dist}/index.html states no content policy`);
// The backend is the one origin the page may fetch from besides its own.
const backend = /(?:^|;)\s*connect-src([^;]*)/.exec(policy)?.[1]?.trim().split(/\s+/).find((source) => source !== "'self'");
if (!backend) fail('the content policy names no backend origin');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
cpSync(dist, out, { recursive: true });

const scripts = (folder) =>
  readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return scripts(file);
    return entry.name.endsWith('.js') ? [file] : [];
  });
for (const file of scripts(out)) {
  const text = readFileSync(file, 'utf8');
  if (text.includes(backend)) writeFileSync(file, text.replaceAll(backend, agent));
}

let app = page.replaceAll(backend, agent).replace(/(script-src [^;"]*)/, "$1 'unsafe-eval'");
if (!app.includes('</head>')) fail('the built page has no head');
app = app.replace('</head>', '<script src="/probe.js" defer></script></head>');
writeFileSync(path.join(out, 'app.html'), app);

// The probe's own files last: its page is the host's start page.
cpSync(probe, out, { recursive: true });
