import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { checkLayers } from './check-layers.mjs';

const SCRIPT = fileURLToPath(new URL('./check-layers.mjs', import.meta.url));

const made = [];
after(() => {
  for (const dir of made) rmSync(dir, { recursive: true, force: true });
});

/** A front-end folder holding the given files. */
function frontend(files) {
  const root = mkdtempSync(path.join(tmpdir(), 'mv-layers-'));
  made.push(root);
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    writeFileSync(path.join(root, name), text);
  }
  return root;
}

const found = (root) => checkLayers(root).map(({ file, line, specifier }) => `${file}:${String(line)} ${specifier}`);

describe('check-layers', () => {
  it('finds every way a lower layer reaches up, and nothing else', () => {
    const root = frontend({
      // The foundation: its own parts and packages only.
      'shell/navigation/routes.ts': [
        "import { useState } from 'react';",
        "import type { QuizParams } from '../../quiz/routes';",
        "export type { Duel } from '../../competition/duel';",
        "import { openExternalUrl } from '../../desktop/openExternalUrl';",
        "const note = '../../quiz/routes is named in a text, not imported';",
        '// import { App } from "../../app/App";',
        '',
      ].join('\n'),
      'shell/root/Root.tsx': [
        "import { ids } from '../ids';",
        "const load = () => import('../../offline/offlineQuiz');",
        "type Root = typeof import('../../app/App');",
        '',
      ].join('\n'),
      'shell/root/Root.test.tsx': [
        "import { vi } from 'vitest';",
        "vi.mock('../session/AuthContext', () => ({}));",
        "vi.mock('../../profile/push', async (original) => ({",
        "  ...(await original<typeof import('../../profile/notifications')>()),",
        '}));',
        '',
      ].join('\n'),
      'desktop/openExternalUrl.ts': "import { isAllowed } from '../shell/outsideLinks';\nimport { App } from '../app/App';\n",
      // A subsystem: the foundation and other subsystems, never the app.
      'quiz/QuizScreen.tsx': "import { ROUTES } from '../shell/navigation/routes';\nimport { Duel } from '../competition/duel';\nimport type { AppProps } from '../app/App';\n",
      // The app and the entry: anything.
      'app/App.tsx': "import { QuizScreen } from '../quiz/QuizScreen';\nimport { ROUTES } from '../shell/navigation/routes';\nimport { TABS } from './tabs';\n",
      'app/routeParams.ts': "declare module '../shell/navigation/routes' {\n  interface Params {}\n}\n",
      'main.tsx': "import { App } from './app/App';\n",
      'main.test.tsx': "vi.mock('./app/App', () => ({}));\n",
      'testSetup.ts': "import './app/App';\n",
    });
    assert.deepEqual(found(root), [
      'desktop/openExternalUrl.ts:2 ../app/App',
      'quiz/QuizScreen.tsx:3 ../app/App',
      'shell/navigation/routes.ts:2 ../../quiz/routes',
      'shell/navigation/routes.ts:3 ../../competition/duel',
      'shell/root/Root.test.tsx:3 ../../profile/push',
      'shell/root/Root.test.tsx:4 ../../profile/notifications',
      'shell/root/Root.tsx:2 ../../offline/offlineQuiz',
      'shell/root/Root.tsx:3 ../../app/App',
      'testSetup.ts:1 ./app/App',
    ]);
  });

  it('lists the offending lines and fails, or passes quietly', () => {
    const bad = frontend({ 'shell/a.ts': "import type { B } from '../home/b';\n", 'home/b.ts': 'export type B = 1;\n' });
    const failed = spawnSync(process.execPath, [SCRIPT, bad], { encoding: 'utf8' });
    assert.equal(failed.status, 1);
    assert.match(failed.stderr, /^frontend\/shell\/a\.ts:1: '\.\.\/home\/b': the foundation does not import the subsystem home\/$/m);

    const good = frontend({ 'home/b.ts': "import { a } from '../shell/a';\n", 'shell/a.ts': 'export const a = 1;\n' });
    const passed = spawnSync(process.execPath, [SCRIPT, good], { encoding: 'utf8' });
    assert.equal(passed.status, 0);
    assert.equal(passed.stderr, '');
  });
});
