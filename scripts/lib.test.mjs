// The run command's choice of the backend's port, and the front-end build it makes against it:
// scripts/lib.sh in a folder of its own, with a stand-in npm that records each build.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';

const LIB = new URL('./lib.sh', import.meta.url).pathname;

const made = [];
after(() => {
  for (const dir of made) rmSync(dir, { recursive: true, force: true });
});

/** A checkout holding lib.sh, two declarations of build settings and a stand-in npm. */
function checkout() {
  const root = mkdtempSync(path.join(tmpdir(), 'mv-lib-'));
  made.push(root);
  mkdirSync(path.join(root, 'scripts'));
  copyFileSync(LIB, path.join(root, 'scripts', 'lib.sh'));
  mkdirSync(path.join(root, 'frontend', 'shell'), { recursive: true });
  writeFileSync(path.join(root, 'frontend', 'shell', 'env.d.ts'), 'interface ImportMetaEnv {\n  readonly MV_BASE_URL?: string;\n}\n');
  writeFileSync(path.join(root, 'frontend', 'shell', 'otherEnv.d.ts'), 'interface ImportMetaEnv {\n  readonly MV_WEBSITE_URL?: string;\n}\n');
  writeFileSync(path.join(root, 'frontend', 'main.ts'), 'export {};\n');
  mkdirSync(path.join(root, 'node_modules'));
  const bin = path.join(root, 'bin');
  mkdirSync(bin);
  // Each build: its environment's MV_* variables, one build a line; and a built page.
  writeFileSync(path.join(bin, 'npm'), '#!/bin/sh\nenv | grep "^MV_" | sort | tr "\\n" " " >>"$ROOT_UNDER_TEST/builds"\necho >>"$ROOT_UNDER_TEST/builds"\nmkdir -p dist && echo page >dist/index.html\n');
  chmodSync(path.join(bin, 'npm'), 0o755);
  execFileSync('git', ['init', '-q'], { cwd: root });
  return root;
}

function lib(root, script, env = {}) {
  const result = spawnSync('bash', ['-c', `set -euo pipefail; source scripts/lib.sh; ${script}`], {
    cwd: root,
    env: { PATH: `${path.join(root, 'bin')}:${process.env.PATH}`, HOME: root, ROOT_UNDER_TEST: root, ...env },
    encoding: 'utf8',
  });
  return { status: result.status, out: result.stdout.trim(), err: result.stderr.trim() };
}

const builds = (root) => (existsSync(path.join(root, 'builds')) ? readFileSync(path.join(root, 'builds'), 'utf8').trim().split('\n') : []);

describe('the port a run chooses', () => {
  it('is 4780 unless MENTORVALE_BACKEND_PORT names another, and a bad one is refused in one line', () => {
    const root = checkout();
    const cases = [
      [undefined, 0, '4780'],
      ['5480', 0, '5480'],
      ['08080', 0, '8080'],
      ['65535', 0, '65535'],
      ['0', 1, ''],
      ['65536', 1, ''],
      ['48 80', 1, ''],
      ['4780; touch hacked', 1, ''],
      ['', 0, '4780'],
    ];
    for (const [port, status, out] of cases) {
      const env = port === undefined ? {} : { MENTORVALE_BACKEND_PORT: port };
      const result = lib(root, 'run_backend_port', env);
      assert.equal(result.status, status, `port ${String(port)}: ${result.err}`);
      assert.equal(result.out, out, `port ${String(port)}`);
      if (status !== 0) assert.match(result.err, /^MENTORVALE_BACKEND_PORT must be a port number from 1 to 65535, not ".*"\.$/);
    }
    assert.equal(existsSync(path.join(root, 'hacked')), false);
  });
});

describe('the front-end build', () => {
  it('is given the declared build settings only, never another MV_* variable such as the chat key', () => {
    const root = checkout();
    const result = lib(root, 'build_frontend', {
      MV_BASE_URL: 'http://127.0.0.1:5480/api',
      MV_CHAT_API_KEY: 'secret-key',
      MV_BUILD_DIR: '/elsewhere',
    });
    assert.equal(result.status, 0, result.err);
    assert.deepEqual(builds(root), ['MV_BASE_URL=http://127.0.0.1:5480/api']);
  });

  it('is made again when the backend address changes, and again when it changes back', () => {
    const root = checkout();
    const at = (port) => ({ MV_BASE_URL: `http://127.0.0.1:${port}/api` });
    const steps = [
      [at(4780), 1],
      [at(4780), 1],
      [at(5480), 2],
      [at(5480), 2],
      [at(4780), 3],
      [{ ...at(4780), MV_WEBSITE_URL: 'https://example.ng' }, 4],
    ];
    for (const [env, count] of steps) {
      const result = lib(root, 'build_frontend_if_changed', env);
      assert.equal(result.status, 0, result.err);
      assert.equal(builds(root).length, count, `after building with ${JSON.stringify(env)}`);
    }
    // A change to the sources builds again too.
    writeFileSync(path.join(root, 'frontend', 'main.ts'), 'export const changed = true;\n');
    lib(root, 'build_frontend_if_changed', { ...at(4780), MV_WEBSITE_URL: 'https://example.ng' });
    assert.equal(builds(root).length, 5);
  });

  it('leaves no stamp behind a build that fails, so the next run builds again', () => {
    const root = checkout();
    const env = { MV_BASE_URL: 'http://127.0.0.1:4780/api' };
    assert.equal(lib(root, 'build_frontend_if_changed', env).status, 0);
    writeFileSync(path.join(root, 'bin', 'npm'), '#!/bin/sh\nexit 1\n');
    assert.notEqual(lib(root, 'build_frontend', env).status, 0);
    writeFileSync(path.join(root, 'bin', 'npm'), '#!/bin/sh\necho again >>"$ROOT_UNDER_TEST/builds"\n');
    lib(root, 'build_frontend_if_changed', env);
    assert.equal(builds(root).at(-1), 'again');
  });
});
