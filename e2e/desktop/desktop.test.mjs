import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { runnerImport } from 'vite';
import { createAccount, onboardingDone } from '../browser/accountSteps.mjs';
import { startBackend } from '../browser/harness.mjs';

import {
  HOST,
  PROBE,
  STEP_MS,
  closeWindow,
  descendants,
  geometry,
  recordingOpener,
  sleep,
  startAgent,
  startDisplay,
  startHost,
  storedInPage,
  tempDir,
  waitFor,
  x,
} from './harness.mjs';

let screen;
let agent;
const cleanups = [];

before(async () => {
  screen = await startDisplay();
  agent = await startAgent();
});

after(async () => {
  for (const clean of cleanups.reverse()) clean();
  await agent?.stop();
  await screen?.stop();
});

// A fresh student profile: data and cache folders of its own.
function profile() {
  const home = tempDir('mv-home-');
  cleanups.push(() => rmSync(home, { recursive: true, force: true }));
  return {
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
  };
}

const invoke = (command, args) =>
  `try { return { value: await window.__MENTORVALE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}) }; }
   catch (error) { return { error, type: typeof error }; }`;

describe('the application window', () => {
  let host;
  let id;

  before(async () => {
    host = startHost(HOST, { display: screen.display, env: profile() });
    id = await host.window();
  });
  after(() => host.kill());

  test('opens titled and centred at 1280 by 820', async () => {
    const g = await waitFor('the configured size', async () => {
      const now = await geometry(screen.display, id);
      return now.width === 1280 && now.height === 820 ? now : null;
    });
    // Centred on the 1920x1080 screen, give or take the window manager's frame.
    assert.ok(Math.abs(g.x - (1920 - 1280) / 2) <= 40, `x ${g.x}`);
    assert.ok(Math.abs(g.y - (1080 - 820) / 2) <= 40, `y ${g.y}`);
    assert.equal((await x(screen.display, 'xdotool', ['getwindowname', id])).trim(), 'Mentorvale');
  });

  test('shows the page, not a blank window', async () => {
    const shot = path.join(tempDir('mv-shot-'), 'window.png');
    const colours = await waitFor('a painted page', async () => {
      await x(screen.display, 'import', ['-window', id, shot]);
      const count = Number(await x(screen.display, 'convert', [shot, '-format', '%k', 'info:']));
      return count >= 8 ? count : null;
    });
    assert.ok(colours >= 8);
  });

  test('keeps its minimum size and grows freely', async () => {
    await x(screen.display, 'xdotool', ['windowsize', id, '800', '600']);
    const small = await waitFor('the size limit', async () => {
      const g = await geometry(screen.display, id);
      return g.width === 1024 && g.height === 640 ? g : null;
    });
    assert.deepEqual([small.width, small.height], [1024, 640]);

    await x(screen.display, 'xdotool', ['windowsize', id, '1600', '1000']);
    const large = await waitFor('a larger size', async () => {
      const g = await geometry(screen.display, id);
      return g.width === 1600 && g.height === 1000 ? g : null;
    });
    assert.deepEqual([large.width, large.height], [1600, 1000]);
  });

  // The web process must start with them: set later, or not handed down, the canvases of a closed
  // document stay in its heap for the session.
  test("starts its web process with glibc's thresholds for large blocks", async () => {
    const web = await waitFor('the web process', () => descendants(host.child.pid).find(({ name }) => name === 'WebKitWebProcess')?.pid);
    const environment = readFileSync(`/proc/${web}/environ`, 'utf8').split('\0');
    assert.ok(environment.includes('MALLOC_MMAP_THRESHOLD_=131072'), environment.filter((line) => line.startsWith('MALLOC_')).join(', '));
    assert.ok(environment.includes('MALLOC_TRIM_THRESHOLD_=33554432'));
  });
});

describe('in a dark desktop', () => {
  test('the window is dark from its first frame, and beside the centred screens too; it carries the icon', async () => {
    const env = profile();
    // The desktop's own switch for dark windows, as a desktop session sets it.
    mkdirSync(path.join(env.XDG_CONFIG_HOME, 'gtk-3.0'), { recursive: true });
    writeFileSync(path.join(env.XDG_CONFIG_HOME, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-application-prefer-dark-theme=1\n');
    const host = startHost(HOST, { display: screen.display, env });
    try {
      const id = await host.window();
      const shot = path.join(tempDir('mv-dark-'), 'window.png');
      // Mean brightness (0-255) of a strip of the window: the left edge, beside any centred card.
      const brightness = async (geometryArg) => {
        await x(screen.display, 'import', ['-window', id, shot]);
        return Number(await x(screen.display, 'convert', [shot, '-crop', geometryArg, '-colorspace', 'Gray', '-format', '%[fx:255*mean]', 'info:']));
      };
      assert.ok((await brightness('40x800+0+10')) < 60, 'the first frame is not dark');
      // After the splash, the first screen: a centred column on the theme's background. The
      // splash has nothing but its background above the logo; the next screen draws there.
      await waitFor('the screen after the splash', async () => {
        await x(screen.display, 'import', ['-window', id, shot]);
        return Number(await x(screen.display, 'convert', [shot, '-crop', '1280x250+0+0', '-format', '%k', 'info:'])) >= 8;
      });
      assert.ok((await brightness('120x800+0+10')) < 60, 'the left side is bright');
      assert.ok((await brightness('120x800+1160+10')) < 60, 'the right side is bright');
      const icon = await x(screen.display, 'xprop', ['-id', id, '_NET_WM_ICON']);
      assert.match(icon, /_NET_WM_ICON\(CARDINAL\) = \s*Icon \(\d+ x \d+\)/);
    } finally {
      await host.kill();
    }
  });
});

describe('the page interface', () => {
  let host;
  let opener;
  let sentinels = 0;

  // The host starts the desktop opener at most once a second, whichever command asks.
  const BUSY = 'An address was handed to the desktop less than a second ago; try again in a moment.';

  // Asks `command` to open `url` until the host takes it (a launch just before holds it back with
  // BUSY); answers the call's outcome, which is any other refusal as it came.
  const launch = (command, url) =>
    waitFor(`${command} to take ${url}`, async () => {
      const outcome = await agent.value(invoke(command, { url }));
      return outcome.error === BUSY ? null : outcome;
    });

  // The launches recorded so far, once one asked for now has been recorded too: a launch asked for
  // before it has had as long to show in the record.
  const settledLaunches = async () => {
    sentinels += 1;
    const sentinel = `[https://example.org/sentinel-${sentinels}]`;
    assert.deepEqual(await launch('open_external_url', sentinel.slice(1, -1)), { value: null });
    const calls = await waitFor('the sentinel launch', () => (opener.calls().some((call) => call[0] === sentinel) ? opener.calls() : null));
    return calls.filter((call) => call[0] !== sentinel);
  };

  before(async () => {
    opener = recordingOpener();
    cleanups.push(() => opener.remove());
    host = startHost(PROBE, {
      display: screen.display,
      env: { ...profile(), PATH: `${opener.dir}:${process.env.PATH}`, MENTORVALE_MOCK_CAPTURE_DEVICES: '1' },
    });
    await host.window();
  });
  after(() => host.kill());

  test('exists before the page runs its own script', async () => {
    assert.equal(await agent.value('return window.__probeSeenAtStart;'), true);
    assert.equal(await agent.value('return location.href;'), 'mentorvale://localhost/index.html');
  });

  test('opens a secure address with the desktop opener, one argument per call', async () => {
    const before = opener.calls().length;
    const addresses = ['https://example.org/path with space?q=$(id)&r=`x`', 'https://example.org/one', 'https://example.org/two'];
    for (const address of addresses) assert.deepEqual(await launch('open_external_url', address), { value: null });
    const calls = await waitFor('three launches', () => (opener.calls().length === before + 3 ? opener.calls() : null));
    assert.deepEqual(calls.slice(before).sort(), addresses.map((address) => [`[${address}]`]).sort());
  });

  test('refuses insecure addresses and bad arguments without launching anything', async () => {
    const before = opener.calls().length;
    const cases = [
      [{ url: 'http://example.org' }, 'Only secure HTTPS links can be opened externally.'],
      [{ url: 'HTTPS://example.org' }, 'Only secure HTTPS links can be opened externally.'],
      [{ url: 'https://example.org\n' }, 'Only secure HTTPS links can be opened externally.'],
      [{ url: 5 }, 'Command "open_external_url" got a bad "url" argument: expected a string, got a number.'],
      [{}, 'Command "open_external_url" got a bad "url" argument: it is missing.'],
    ];
    for (const [args, error] of cases) {
      assert.deepEqual(await agent.value(invoke('open_external_url', args)), { error, type: 'string' });
    }
    assert.equal((await settledLaunches()).length, before);
  });

  test('answers granted shell commands and refuses every other one', async () => {
    assert.deepEqual(await agent.value(invoke('core:app|version', {})), { value: '1.1.0' });
    assert.deepEqual(await agent.value(invoke('core:window|title', {})), { value: 'Mentorvale' });
    assert.deepEqual(await agent.value(invoke('core:window|set_title', { title: 'x' })), {
      error: "This command is not allowed by the window's permissions.",
      type: 'string',
    });
    assert.deepEqual(await agent.value(invoke('no_such_command', {})), {
      error: 'The desktop host has no command "no_such_command".',
      type: 'string',
    });
  });

  test('keeps its key from page script that patches the prototypes it serialises with', async () => {
    const seen = await agent.value(`
      const seen = [];
      const patched = [Object.prototype, Array.prototype, String.prototype];
      for (const proto of patched) {
        Object.defineProperty(proto, 'toJSON', { configurable: true, value() { seen.push(Object.keys(Object(this)).join(',')); return this; } });
      }
      let answer;
      try {
        answer = await window.__MENTORVALE__.invoke('core:app|version', { probe: ['x'] });
      } finally {
        for (const proto of patched) delete proto.toJSON;
      }
      return { answer, seen };`);
    assert.equal(seen.answer, '1.1.0');
    assert.ok(seen.seen.length > 0, 'the patched toJSON was never called');
    assert.ok(!seen.seen.some((keys) => keys.split(',').includes('key')), `the page saw: ${seen.seen.join(' | ')}`);
  });

  test("draws the page's confirmations as its own dialogs, titled Mentorvale", async () => {
    const main = await host.window();
    const dialogWindow = () =>
      waitFor('the dialog window', async () => {
        const ids = (await x(screen.display, 'xdotool', ['search', '--name', '^Mentorvale$']).catch(() => '')).split('\n').filter(Boolean);
        return ids.find((candidate) => Number(candidate) !== Number(main)) ?? null;
      });
    for (const [key, expected] of [['Return', true], ['Escape', false]]) {
      const answer = agent.value("return window.confirm('Start a new quiz?\\n\\nYour saved quiz will be replaced.');");
      const dialog = await dialogWindow();
      assert.equal((await x(screen.display, 'xdotool', ['getwindowname', dialog])).trim(), 'Mentorvale');
      // A real key press (the toolkit ignores events sent to a window directly).
      await x(screen.display, 'xdotool', ['windowactivate', '--sync', dialog]).catch(() => undefined);
      await x(screen.display, 'xdotool', ['windowfocus', '--sync', dialog]);
      await x(screen.display, 'xdotool', ['key', key]);
      assert.equal(await answer, expected, `${key} answers ${expected}`);
    }
  });

  test('answers a file input with a chooser that hands the page its file and gives the page its focus back, so the next click is the page\'s', async () => {
    const dir = tempDir('mv-chooser-');
    cleanups.push(() => rmSync(dir, { recursive: true, force: true }));
    const file = path.join(dir, 'biology-notes.pdf');
    writeFileSync(file, '%PDF-1.4\n');
    // As the app's pickers do: a control whose click opens a hidden input's chooser (one that
    // takes no focus, so that no key meant for the chooser can open another); and a second control
    // that counts the clicks it gets.
    await agent.value(`
      const area = document.createElement('div');
      area.id = 'mv-chooser-test';
      area.style.cssText = 'position: fixed; inset: 0; z-index: 10; background: #fff';
      const choose = document.createElement('div');
      choose.style.cssText = 'position: absolute; left: 40px; top: 40px; width: 300px; height: 120px';
      window.__mvPicks = [];
      choose.addEventListener('click', () => {
        const input = document.createElement('input');
        input.type = 'file';
        input.accept = 'application/pdf';
        input.style.display = 'none';
        input.addEventListener('change', () => { window.__mvPicks.push(input.files[0]?.name ?? 'none'); input.remove(); });
        input.addEventListener('cancel', () => { window.__mvPicks.push('cancelled'); input.remove(); });
        area.append(input);
        input.click();
      });
      const counter = document.createElement('button');
      counter.style.cssText = 'position: absolute; left: 600px; top: 300px; width: 300px; height: 200px';
      window.__mvCounted = 0;
      counter.addEventListener('click', () => { window.__mvCounted += 1; });
      area.append(choose, counter);
      document.body.append(area);
      return true;`);
    const main = await host.window();
    const click = async (left, top) => {
      await x(screen.display, 'xdotool', ['mousemove', '--window', main, String(left), String(top), 'click', '1']);
    };
    const visible = async () => (await x(screen.display, 'xdotool', ['search', '--onlyvisible', '--name', '.']).catch(() => '')).split('\n').filter(Boolean);
    const others = await visible();
    // Picked by typing its path and Return; cancelled with Escape.
    for (const [path_, key, picked] of [[file, 'Return', 'biology-notes.pdf'], [null, 'Escape', 'cancelled']]) {
      const picks = (await agent.value('return window.__mvPicks.length;')) + 1;
      const counted = await agent.value('return window.__mvCounted;');
      await x(screen.display, 'xdotool', ['windowactivate', '--sync', main]).catch(() => undefined);
      await click(190, 100);
      const chooser = await waitFor('the file chooser', async () => (await visible()).find((id) => !others.includes(id)) ?? null);
      assert.equal((await x(screen.display, 'xdotool', ['getwindowname', chooser])).trim(), 'Select File');
      await x(screen.display, 'xdotool', ['windowactivate', '--sync', chooser]).catch(() => undefined);
      await waitFor('the chooser to hold the focus', async () => Number(await x(screen.display, 'xdotool', ['getwindowfocus'])) === Number(chooser));
      if (path_) {
        await x(screen.display, 'xdotool', ['key', 'ctrl+l']);
        await x(screen.display, 'xdotool', ['type', '--delay', '20', path_]);
      }
      // The chooser may still be taking in what was typed: the key goes again, to the chooser
      // only, until it has closed.
      await waitFor('the chooser to close', async () => {
        if (!(await visible()).includes(chooser)) return true;
        if (Number(await x(screen.display, 'xdotool', ['getwindowfocus'])) === Number(chooser)) await x(screen.display, 'xdotool', ['key', key]);
        return false;
      }, { everyMs: 500 });
      assert.equal(await waitFor('the page to hear of the chooser', async () => ((await agent.value('return window.__mvPicks.length;')) >= picks ? agent.value('return window.__mvPicks.at(-1);') : null)), picked);
      // The page has its focus back with no click, and the one click that follows is its own.
      await waitFor('the page to have the focus', () => agent.value('return document.hasFocus();'));
      await click(750, 400);
      await waitFor('the first click on the page', async () => (await agent.value('return window.__mvCounted;')) === counted + 1);
    }
    await agent.value("document.getElementById('mv-chooser-test').remove(); return true;");
  });

  test('cannot be reached from a frame inside the page', async () => {
    const result = await agent.value(`
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = \`<script>
        const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.mentorvale;
        const report = (r) => parent.postMessage(r, '*');
        if (!channel) report({ interface: typeof window.__MENTORVALE__, channel: false });
        else channel.postMessage(JSON.stringify({ key: 'guess', command: 'open_external_url', args: { url: 'https://example.org/frame' } }))
          .then((raw) => report({ interface: typeof window.__MENTORVALE__, channel: true, answer: String(raw) }),
                (e) => report({ interface: typeof window.__MENTORVALE__, channel: true, answer: String(e) }));
      <\\/script>\`;
      const answer = new Promise((resolve) => window.addEventListener('message', (e) => resolve(e.data), { once: true }));
      document.body.append(frame);
      return await answer;`);
    assert.equal(result.interface, 'undefined');
    if (result.channel) assert.match(result.answer, /This page may not call the desktop host\./);
    assert.ok(!(await settledLaunches()).some((c) => c[0].includes('/frame')));
  });

  // A frame of the probe page under `policy`, sandboxed as the application's own frames are (so
  // its origin is opaque): what its inline script, the probe script (from `script`, on the
  // application's scheme) and the probe's eval and fetches met.
  const underPolicy = (name, policy, script, { backend, elsewhere }) =>
    agent.value(`
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-scripts allow-popups';
      const policy = ${JSON.stringify(policy.replace(/&/g, '&amp;').replace(/"/g, '&quot;'))};
      frame.srcdoc = '<meta http-equiv="Content-Security-Policy" content="' + policy + '">' +
        '<script>parent.postMessage({ probe: ${JSON.stringify(name)}, inline: true }, "*")<\\/script>' +
        '<script src=${JSON.stringify(script)} data-probe=${JSON.stringify(name)} data-backend=${JSON.stringify(backend)} data-elsewhere=${JSON.stringify(elsewhere)}><\\/script>';
      const heard = [];
      const findings = new Promise((resolve) => window.addEventListener('message', (e) => {
        if (e.source !== frame.contentWindow) return;
        heard.push(e.data);
        if (e.data.refused) resolve(heard);
      }));
      document.body.append(frame);
      const all = await findings;
      frame.remove();
      return all;`);

  test("holds the application's content policies: scripts from its scheme and the backend, no inline script, no eval", async () => {
    const page = readFileSync(path.join(import.meta.dirname, '..', '..', 'dist', 'index.html'), 'utf8');
    const appPolicy = /<meta http-equiv="Content-Security-Policy" content="([^"]+)"/.exec(page)?.[1]?.replace(/&quot;/g, '"').replace(/&amp;/g, '&');
    assert.ok(appPolicy, 'the built page states its content policy');
    const root = path.join(import.meta.dirname, '..', '..', 'frontend');
    const { module: viewer } = await runnerImport(path.join(root, 'library/reader/viewerPage.ts'), { configFile: false, root, logLevel: 'warn' });
    // The PDF viewer's own policy, with pdf.js's folder on the application's scheme.
    const viewerPolicy = viewer.viewerPolicy('http://127.0.0.1:4780/media/notes.pdf', 'mentorvale://localhost/policy/');
    for (const [name, policy] of [
      ['the page', appPolicy],
      ['the PDF viewer', viewerPolicy],
    ]) {
      // The backend the policy names (the build's own address), and an origin it does not.
      const backend = /(?:^|;)\s*connect-src([^;]*)/.exec(policy)?.[1]?.trim().split(/\s+/).find((source) => source.startsWith('http'));
      assert.ok(backend, `${name} names the backend`);
      const elsewhere = `http://127.0.0.1:${Number(new URL(backend).port || 80) + 1}`;
      const heard = await underPolicy(name, policy, '/policy/probe.js', { backend, elsewhere });
      assert.equal(heard.length, 1, `${name}: only the probe script ran, not the inline one: ${JSON.stringify(heard)}`);
      const [{ eval: evaluated, refused }] = heard;
      assert.equal(evaluated, 'EvalError', name);
      const fetches = refused.filter((entry) => entry.startsWith('connect-src'));
      assert.equal(fetches.length, 1, `${name}: ${JSON.stringify(refused)}`);
      assert.ok(fetches[0].startsWith(`connect-src ${elsewhere}`), `${name}: ${fetches[0]}`);
    }
  });

  // The same document is still there: its marker survives, and it still reaches the host.
  const stillHere = async (marker) => {
    assert.deepEqual(await agent.value('return [location.href, window.__mvStay];'), ['mentorvale://localhost/index.html', marker]);
    assert.deepEqual(await waitFor('a host answer', () => agent.value(invoke('core:app|version', {}))), { value: '1.1.0' });
  };

  test("hands the application's own mail and telephone addresses to the desktop opener, one argument each", async () => {
    const before = opener.calls().length;
    const addresses = ['mailto:support@mentorvale.app?subject=Hi&body=$(id)%20`x`', 'tel:+2348000000001'];
    for (const address of addresses) assert.deepEqual(await launch('open_handler_url', address), { value: null });
    const error = 'Only mail (mailto:) and telephone (tel:) addresses can be handed to the desktop.';
    for (const url of ['https://example.org/', 'mailto:a b@example.org', 'tel:+234 800']) {
      assert.deepEqual(await agent.value(invoke('open_handler_url', { url })), { error, type: 'string' });
    }
    assert.deepEqual((await settledLaunches()).slice(before).sort(), addresses.map((address) => [`[${address}]`]).sort());
  });

  test('opens nothing for a mail or telephone navigation, from frames asking in a storm or from the page itself', async () => {
    const before = opener.calls().length;
    await agent.value("window.__mvStay = 'storm'; return true;");
    // Forty asks, as fast as the frame's timers go, then a word to the page.
    const storm = `<a href="tel:+2348000000040">call</a><script>
      const link = document.querySelector('a');
      let left = 40;
      const next = () => {
        if (left === 0) return parent.postMessage(window.name, '*');
        left -= 1;
        if (left % 2) location.assign('mailto:storm@example.org?n=' + left);
        else link.click();
        setTimeout(next, 10);
      };
      next();
    </script>`;
    const finished = await agent.value(`
      const frames = [['sandboxed', 'allow-scripts'], ['plain', null]];
      const seen = new Set();
      const finished = new Promise((resolve) => {
        window.addEventListener('message', function done(e) {
          seen.add(e.data);
          if (seen.size < frames.length) return;
          window.removeEventListener('message', done);
          resolve([...seen].sort());
        });
      });
      for (const [name, sandbox] of frames) {
        const frame = document.createElement('iframe');
        frame.name = name;
        frame.className = 'mv-storm';
        if (sandbox) frame.sandbox = sandbox;
        frame.srcdoc = ${JSON.stringify(storm)};
        document.body.append(frame);
      }
      return await finished;`);
    assert.deepEqual(finished, ['plain', 'sandboxed']);
    await agent.value("location.assign('mailto:page@example.org'); return true;");
    assert.deepEqual((await settledLaunches()).slice(before), []);
    await agent.value("document.querySelectorAll('.mv-storm').forEach((frame) => frame.remove()); return true;");
    await stillHere('storm');
  });

  test('starts the desktop opener once when the page asks twice within a second', async (t) => {
    const before = opener.calls().length;
    const asks = [
      ['open_handler_url', 'mailto:support@mentorvale.app?subject=Twice'],
      ['open_external_url', 'https://example.org/twice'],
    ];
    for (const [command, url] of asks) {
      const { first, second, ms } = await agent.value(`
        const ask = () => window.__MENTORVALE__.invoke(${JSON.stringify(command)}, { url: ${JSON.stringify(url)} })
          .then(() => 'opened', (error) => String(error));
        // The first ask waits out the second of the launch before it; the second follows at once.
        let first;
        let sent;
        for (;;) {
          sent = performance.now();
          first = await ask();
          if (first !== ${JSON.stringify(BUSY)}) break;
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        const second = await ask();
        return { first, second, ms: performance.now() - sent };`);
      // The host saw both asks within this time, so only a stalled machine lets it pass a second.
      if (ms >= 1000) return t.skip(`the two asks took ${Math.round(ms)} ms`);
      assert.deepEqual([first, second], ['opened', BUSY], command);
    }
    assert.deepEqual((await settledLaunches()).slice(before).sort(), asks.map(([, url]) => [`[${url}]`]).sort());
    // The dropped asks are in the host's log, without their addresses.
    for (const [command] of asks) assert.match(host.stderr(), new RegExp(`dropped a call to ${command}`));
    assert.ok(!/twice/i.test(host.stderr()), host.stderr());
  });

  test('refuses outside pages, in the page and in a new window, opening nothing', async () => {
    const before = opener.calls().length;
    const visits = agent.visits().length;
    await agent.value("window.__mvStay = 'outside'; return true;");
    // The harness's own server sees any of its addresses that the window went to.
    const ways = [
      "location.assign('https://example.com/')",
      `location.assign('${agent.origin}/assigned')`,
      `const form = document.createElement('form'); form.action = '${agent.origin}/submitted'; document.body.append(form); form.submit()`,
      "location.assign('file:///etc/hostname')",
    ];
    // Must not happen: a refused navigation leaves no sign in the page, so each is given a while
    // in which it would have taken the window away.
    for (const way of ways) {
      await agent.value(`${way}; return true;`);
      await sleep(300);
    }
    await sleep(1000);
    await stillHere('outside');
    assert.deepEqual(agent.visits().slice(visits), []);

    // A click, so that the web view counts the new windows as the student's own.
    await agent.value(`
      const link = document.createElement('a');
      link.href = 'https://example.com/tab';
      link.target = '_blank';
      link.style.cssText = 'position: fixed; inset: 0; z-index: 10';
      link.addEventListener('click', () => { window.__mvOpened = String(window.open('https://example.com/popup')); link.remove(); });
      document.body.append(link);
      return true;`);
    const visible = async () =>
      (await x(screen.display, 'xdotool', ['search', '--onlyvisible', '--name', '.']).catch(() => '')).split('\n').filter(Boolean).sort();
    const windowsBefore = await visible();
    const main = await host.window();
    await x(screen.display, 'xdotool', ['windowactivate', '--sync', main]).catch(() => undefined);
    await x(screen.display, 'xdotool', ['mousemove', '--window', main, '300', '300', 'click', '1']);
    assert.equal(await waitFor('the click', () => agent.value('return window.__mvOpened;')), 'null');
    // Must not happen: a window for the link would have shown by now.
    await sleep(500);
    assert.deepEqual(await visible(), windowsBefore);
    await stillHere('outside');
    assert.equal(opener.calls().length, before);
  });

  test("never shows the application's own page inside a frame", async () => {
    const url = await agent.value(`
      const frame = document.createElement('iframe');
      frame.sandbox = 'allow-same-origin';
      frame.src = '/index.html';
      document.body.append(frame);
      // Must not happen: given a second, the frame still shows nothing of the application.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const url = frame.contentDocument.URL;
      frame.remove();
      return url;`);
    assert.equal(url, 'about:blank');
  });

  test('opens the camera, and only the camera, for the top frame that says it is asking; never for a frame', async () => {
    // What one request for `constraints` got: the camera's name (its tracks then stopped), or why not.
    const ask = `async (constraints) => {
      try {
        const stream = await navigator.mediaDevices.getUserMedia(constraints);
        const label = stream.getVideoTracks()[0]?.label ?? '';
        for (const track of stream.getTracks()) track.stop();
        return { granted: label, ended: stream.getTracks().every((track) => track.readyState === 'ended') };
      } catch (error) {
        return { refused: error.name };
      }
    }`;
    const announce = "await window.__MENTORVALE__.invoke('core:camera|request_access');";
    const found = await agent.value(`
      ${announce}
      const camera = await (${ask})({ video: true });
      // A frame on the application's own origin: the web view lets it ask, and asks the host as
      // if the page did.
      const frame = document.createElement('iframe');
      frame.srcdoc = ${JSON.stringify(`<script>(${ask})({ video: true }).then((got) => parent.postMessage(got, '*'))</scr` + 'ipt>')};
      const framed = await new Promise((resolve) => {
        window.addEventListener('message', (e) => { if (e.source === frame.contentWindow) resolve(e.data); });
        document.body.append(frame);
      });
      frame.remove();
      return { camera, framed };`);
    assert.deepEqual(found, { camera: { granted: 'Mock video device 1', ended: true }, framed: { refused: 'NotAllowedError' } });

    // The web view keeps a refusal for the page's life, so the microphone is asked of a fresh page.
    await agent.value("window.__mvStay = 'camera'; window.__probeThen = () => location.reload(); return true;");
    await waitFor('the page again', async () => (await agent.value('return window.__mvStay ?? null;', 3000)) === null);
    assert.deepEqual(await agent.value(`${announce} return await (${ask})({ video: true, audio: true });`), { refused: 'NotAllowedError' });
  });

  test('a page that blanks its own window gets the application back', async () => {
    await agent.value("window.__mvStay = 'blank'; return true;");
    await agent.value("window.__probeThen = () => location.assign('about:blank'); return true;");
    const fresh = await waitFor('the application again', async () => {
      // A question handed to the page as it went is never answered: asked again after a while.
      const now = await agent.value('return [location.href, window.__mvStay ?? null, window.__probeSeenAtStart];', 3000);
      return now[1] === null ? now : null;
    });
    assert.deepEqual(fresh, ['mentorvale://localhost/index.html', null, true]);
  });
});

// Steps for a task in the application's page of the probe build: find a control by its name (its
// label, or else its text) among those drawn, wait for one, press one, type into a field.
const APP_STEPS = `
  const shown = (element) => element.getClientRects().length > 0;
  const named = (element) => (element.getAttribute('aria-label') ?? element.textContent ?? '').trim();
  const find = (selector, name) => [...document.querySelectorAll(selector)].find((element) => shown(element) && (name === undefined || named(element) === name));
  const until = async (what, check) => {
    const deadline = Date.now() + ${STEP_MS};
    for (;;) {
      const found = check();
      if (found) return found;
      if (Date.now() > deadline) throw new Error('gave up waiting for ' + what);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  const press = async (name, selector = 'button, a') => {
    const control = await until(name, () => { const found = find(selector, name); return found && !found.disabled ? found : null; });
    control.click();
  };
  const type = (field, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
`;

describe('notes to quiz in the window', () => {
  test('a student takes a photo of a page with the camera, turns it into a quiz and plays it', async () => {
    // The camera here is the web view's mock, whose picture holds no notes: a stand-in for the text
    // recognition reads the fixture's notes for any photo, and keeps the photo it was given.
    const tools = tempDir('mv-ocr-');
    cleanups.push(() => rmSync(tools, { recursive: true, force: true }));
    const notes = path.join(import.meta.dirname, '..', 'browser', 'fixture', 'notes-photosynthesis.txt');
    writeFileSync(
      path.join(tools, 'tesseract'),
      `#!/bin/sh\nif [ "$1" = --list-langs ]; then printf 'List of available languages (1):\\neng\\n'; exit 0; fi\ncp "$1" '${tools}/photo'\ncat '${notes}'\n`,
    );
    chmodSync(path.join(tools, 'tesseract'), 0o755);
    const backend = await startBackend([], { env: { PATH: `${tools}:${process.env.PATH}` } });
    const stopForwarding = agent.forwardTo(backend.url);
    const host = startHost(PROBE, {
      display: screen.display,
      env: { ...profile(), MENTORVALE_MOCK_CAPTURE_DEVICES: '1' },
      wrap: ['dbus-run-session', '--', 'sh', '-c', 'printf mentorvale-e2e | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$0"'],
    });
    try {
      const account = await createAccount(backend, { name: 'Ngozi Obi' });
      await host.window();
      // Onboarding is done on this computer before the application first loads; then its page.
      const [[key, value]] = Object.entries(onboardingDone());
      await agent.value(`${storedInPage('mentorvale', key, value)}
        window.__probeThen = () => location.assign('/app.html');
        return true;`);
      await waitFor('the application', async () => (await agent.value('return location.pathname;', 3000)) === '/app.html');

      await agent.value(`${APP_STEPS}
        const form = await until('the sign-in form', () => find('form[aria-label="Sign in"]'));
        type(form.querySelector('input[aria-label="Email"]'), ${JSON.stringify(account.email)});
        type(form.querySelector('input[aria-label="Password"]'), ${JSON.stringify(account.password)});
        form.querySelector('button[type="submit"]').click();
        await press('Notes to quiz', 'nav[aria-label="Main"] a, nav[aria-label="Main"] button');
        // Every track the page is given, to see that the camera is let go.
        const give = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
        window.__mvTracks = [];
        navigator.mediaDevices.getUserMedia = async (constraints) => {
          const stream = await give(constraints);
          window.__mvTracks.push(...stream.getTracks());
          return stream;
        };
        await press('Take a photo');
        const live = await until('the live picture', () => { const video = find('video[aria-label="What the camera sees"]'); return video && video.videoWidth > 0 ? video : null; });
        await press('Take the photo');
        await press('Take another');
        await press('Take the photo');
        await press('Use this photo');
        await until('the photo on the screen', () => find('img[alt="The page you chose"]'));
        return [live.videoWidth, live.videoHeight];`, 2 * STEP_MS);
      const tracks = await agent.value("return window.__mvTracks.map((track) => [track.kind, track.readyState]);");
      assert.deepEqual(tracks, [['video', 'ended']], 'the camera is off once the photo is taken');
      assert.equal(await agent.value('return document.getElementById("mv-camera");'), null);

      // Made (the AI-sharing question allowed) and played to the score.
      const score = await agent.value(`${APP_STEPS}
        await press('Make my quiz');
        await press('Allow');
        const heading = await until('the first question', () => [...document.querySelectorAll('p, span, h1, h2')].find((element) => /^Question 1 of \\d+$/.test(element.textContent.trim())));
        const total = Number(/of (\\d+)$/.exec(heading.textContent.trim())[1]);
        for (let n = 1; n <= total; n += 1) {
          await until('question ' + n, () => [...document.querySelectorAll('p, span, h1, h2')].some((element) => element.textContent.trim() === 'Question ' + n + ' of ' + total));
          (await until('the options', () => find('[role="group"][aria-label="Options"] button'))).click();
          await press(n < total ? 'Next question' : 'See my score');
        }
        return (await until('the score', () => [...document.querySelectorAll('p, span')].find((element) => /^\\d+ of \\d+$/.test(element.textContent.trim())))).textContent.trim();`, 2 * STEP_MS);
      assert.match(score, /^\d of 5$/);
      // What was sent is the camera's picture as a JPEG.
      assert.deepEqual([...readFileSync(path.join(tools, 'photo')).subarray(0, 3)], [0xff, 0xd8, 0xff]);
    } finally {
      await host.kill();
      stopForwarding();
      await backend.stop();
    }
  });
});

describe('web storage', () => {
  test('localStorage and IndexedDB survive closing and starting the program again', async () => {
    const env = profile();
    const stamp = `kept-${Date.now()}`;
    const first = startHost(PROBE, { display: screen.display, env });
    await first.window();
    await agent.value(`
      localStorage.setItem('mv-e2e', ${JSON.stringify(stamp)});
      ${storedInPage('mv-e2e', 'stamp', stamp)}
      return true;`);
    const ended = await closeWindow(screen.display, first);
    assert.equal(ended.code, 0, first.stderr());

    const second = startHost(PROBE, { display: screen.display, env });
    try {
      await second.window();
      const kept = await agent.value(`
        const db = await new Promise((resolve, reject) => {
          const open = indexedDB.open('mv-e2e', 1);
          open.onsuccess = () => resolve(open.result);
          open.onerror = () => reject(open.error);
        });
        const value = await new Promise((resolve, reject) => {
          const request = db.transaction('kv').objectStore('kv').get('stamp');
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        return { local: localStorage.getItem('mv-e2e'), indexed: value };`);
      assert.deepEqual(kept, { local: stamp, indexed: stamp });
    } finally {
      await second.kill();
    }
  });
});

describe('closing the window', () => {
  test("closes the page first: what its pagehide sends as it goes is sent", async () => {
    const host = startHost(PROBE, { display: screen.display, env: profile() });
    await host.window();
    await agent.value(`
      addEventListener('pagehide', () => {
        fetch(${JSON.stringify(agent.origin)} + '/page-gone', { method: 'POST', keepalive: true });
      });
      return true;`);
    const ended = await closeWindow(screen.display, host);
    assert.equal(ended.code, 0, host.stderr());
    await waitFor('the request the page sent as it closed', () => agent.visits().includes('POST /page-gone'));
  });

  test('closes even when the page never finishes closing', async () => {
    const host = startHost(PROBE, { display: screen.display, env: profile() });
    await host.window();
    await agent.value(`
      addEventListener('beforeunload', () => {
        for (;;) {}
      });
      return true;`);
    const ended = await closeWindow(screen.display, host);
    assert.equal(ended.code, 0, host.stderr());
  });
});

describe('the credential commands', () => {
  test('store, read and delete a token in a real Secret Service', async () => {
    const env = profile();
    // A private session bus with an unlocked keyring, as a desktop session has.
    const host = startHost(PROBE, {
      display: screen.display,
      env,
      wrap: [
        'dbus-run-session',
        '--',
        'sh',
        '-c',
        'printf mentorvale-e2e | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$0"',
      ],
    });
    try {
      await host.window();
      assert.deepEqual(await agent.value(invoke('credential_get', { name: 'userToken' })), { value: null });
      assert.deepEqual(await agent.value(invoke('credential_set', { name: 'userToken', value: 'tok-123' })), {
        value: null,
      });
      assert.deepEqual(await agent.value(invoke('credential_set', { name: 'refreshToken', value: 'ref-9' })), {
        value: null,
      });
      assert.deepEqual(await agent.value(invoke('credential_get', { name: 'userToken' })), { value: 'tok-123' });
      assert.deepEqual(await agent.value(invoke('credential_delete', { name: 'userToken' })), { value: null });
      assert.deepEqual(await agent.value(invoke('credential_get', { name: 'userToken' })), { value: null });
      assert.deepEqual(await agent.value(invoke('credential_get', { name: 'refreshToken' })), { value: 'ref-9' });
      const refused = await agent.value(invoke('credential_get', { name: 'password' }));
      assert.equal(refused.type, 'string');
      assert.match(refused.error, /only "userToken" and "refreshToken" are kept/);
    } finally {
      await host.kill();
    }
  });

  test('never read a keyring that is locked at start as no session: it is unlocked once, or the read fails', async () => {
    const env = profile();
    const keyring = (unlock) => [
      'dbus-run-session',
      '--',
      'sh',
      '-c',
      unlock
        ? 'printf mentorvale-e2e | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$0"'
        : 'gnome-keyring-daemon --start --components=secrets >/dev/null && exec "$0"',
    ];
    const first = startHost(PROBE, { display: screen.display, env, wrap: keyring(true) });
    try {
      await first.window();
      assert.deepEqual(await agent.value(invoke('credential_set', { name: 'userToken', value: 'tok-kept' })), { value: null });
    } finally {
      await first.kill();
    }

    // Started again with the keyring locked, as after a login that did not unlock it. Where the
    // desktop's unlock prompt shows, the student types the keyring's password once; where no
    // prompt can show (a bare test session), the read fails instead of answering "no token".
    const second = startHost(PROBE, { display: screen.display, env, wrap: keyring(false) });
    try {
      const main = await second.window();
      let settled = false;
      // The read waits for the prompt to show and then to be answered.
      const read = agent.value(invoke('credential_get', { name: 'userToken' }), 2 * STEP_MS).finally(() => {
        settled = true;
      });
      const prompt = await waitFor(
        'the unlock prompt or the answer',
        async () => {
          if (settled) return 'answered';
          const ids = (await x(screen.display, 'xdotool', ['search', '--onlyvisible', '--name', '.']).catch(() => '')).split('\n').filter(Boolean);
          for (const candidate of ids) {
            if (Number(candidate) === Number(main)) continue;
            const name = (await x(screen.display, 'xdotool', ['getwindowname', candidate]).catch(() => '')).trim();
            if (/unlock|keyring/i.test(name)) return candidate;
          }
          return null;
        },
      );
      if (prompt !== 'answered') {
        await x(screen.display, 'xdotool', ['windowfocus', '--sync', prompt]);
        await x(screen.display, 'xdotool', ['type', '--delay', '20', 'mentorvale-e2e']);
        await x(screen.display, 'xdotool', ['key', 'Return']);
        assert.deepEqual(await read, { value: 'tok-kept' });
        assert.deepEqual(await agent.value(invoke('credential_get', { name: 'userToken' })), { value: 'tok-kept' });
      } else {
        assert.deepEqual(await read, { error: 'The desktop credential store is locked.', type: 'string' });
      }
    } finally {
      await second.kill();
    }
  });

  test('fail with a plain text when no Secret Service answers', async () => {
    const host = startHost(PROBE, {
      display: screen.display,
      env: { ...profile(), DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/mentorvale-bus' },
    });
    try {
      await host.window();
      const result = await agent.value(invoke('credential_get', { name: 'userToken' }));
      assert.equal(result.type, 'string', JSON.stringify(result));
      assert.match(result.error, /^The desktop credential store is not available: /);
    } finally {
      await host.kill();
    }
  });
});

test('without a display the host writes one line and exits with status 101', async () => {
  const env = { ...process.env, ...profile() };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const child = spawn(HOST, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const code = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(code, 101);
  const lines = stderr.trimEnd().split('\n');
  assert.equal(lines.length, 1, stderr);
  assert.match(lines[0], /error while building the application: cannot open a display/);
});
