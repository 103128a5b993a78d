// The PDF reader benchmark's hands inside the desktop window: the page has no automation, so the
// benchmark's build of the front end carries this script. It asks the benchmark's server (which
// stands in front of the backend, the one other origin the page may reach) for one step at a
// time, does it as a student would (clicks and typing, found by the names a student reads) and
// posts back what came of it. Steps are named, never code: the page runs no text as script.
(function () {
  'use strict';
  const SERVER = '__BENCH_SERVER__';
  const STEP_MS = 60000;
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function until(what, check) {
    const deadline = Date.now() + STEP_MS;
    for (;;) {
      const found = check();
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`no ${what}`);
      await sleep(25);
    }
  }

  const nameOf = (element) => (element.getAttribute('aria-label') || element.innerText || '').replace(/\s+/g, ' ').trim();
  /** The first control shown under `scope` whose name matches. */
  const control = (scope, pattern) => [...scope.querySelectorAll('button, a, [role="button"], [role="link"]')].find((element) => element.getClientRects().length > 0 && pattern.test(nameOf(element)));
  const press = async (what, pattern, scope = document) => (await until(what, () => control(scope, pattern))).click();

  function type(input, value) {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }

  // The application's key-value store (IndexedDB "mentorvale", store "kv").
  function putItem(key, value) {
    return new Promise((resolve, reject) => {
      const open = indexedDB.open('mentorvale', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('kv');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const tx = open.result.transaction('kv', 'readwrite');
        tx.objectStore('kv').put(value, key);
        tx.oncomplete = () => {
          open.result.close();
          resolve();
        };
        tx.onerror = () => reject(tx.error);
      };
    });
  }

  const DOCUMENT = /fifty passages/i;
  const steps = {
    // Onboarding done on this device, so that a sign-in lands on the main tabs (read as the app starts).
    async prepare() {
      const profile = { completed: true, completedAt: new Date().toISOString(), motivation: null, weakSubjects: [], valeCharacter: null, syncedToProfile: true };
      await putItem('onboarding_profile', JSON.stringify(profile));
      return null;
    },
    // Answered by the next page's first question for a step, never by this one.
    reload() {
      location.reload();
      return new Promise(() => undefined);
    },
    async signIn({ email, password }) {
      const form = await until('sign-in form', () => [...document.querySelectorAll('form[aria-label="Sign in"]')].find((element) => element.getClientRects().length > 0));
      type(form.querySelector('input[aria-label="Email"]'), email);
      type(form.querySelector('input[aria-label="Password"]'), password);
      await press('sign-in button', /^sign in$/i, form);
      await until('side navigation', () => document.querySelector('nav[aria-label="Main"]'));
      return null;
    },
    async openList() {
      await press('Notes in the side navigation', /^Notes$/, await until('side navigation', () => document.querySelector('nav[aria-label="Main"]')));
      await press('Use of English', /^Use of English/);
      await until('the document', () => control(document, DOCUMENT));
      return null;
    },
    async open() {
      const opened = globalThis.benchReader.armOpen();
      await press('the document', DOCUMENT);
      return opened;
    },
    async back() {
      await press('Back', /^(Back|Go back)$/);
      return null;
    },
    viewerReady: () => globalThis.benchReader.viewerReady(),
    pageWidth: () => globalThis.benchReader.pageWidth(),
    floorStart: ({ base }) => globalThis.benchReader.floorStart(base),
    floorOnce: ({ url, width }) => globalThis.benchReader.floorOnce(url, width),
  };

  async function main() {
    for (;;) {
      let step;
      try {
        step = await (await fetch(`${SERVER}/bench/next`, { cache: 'no-store' })).json();
      } catch {
        await sleep(200);
        continue;
      }
      if (step === null) continue;
      let result;
      try {
        const run = steps[step.do];
        if (!run) throw new Error(`unknown step ${step.do}`);
        result = { id: step.id, ok: true, value: (await run(step)) ?? null };
      } catch (error) {
        result = { id: step.id, ok: false, error: String(error && error.message ? error.message : error) };
      }
      await fetch(`${SERVER}/bench/done`, { method: 'POST', body: JSON.stringify(result) }).catch(() => undefined);
    }
  }

  void main();
})();
