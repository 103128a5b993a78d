// The memory benchmark's walk, run in the application's page (the desktop window through the
// probe's agent, Chromium through the test tool alike): one round goes through every item of the
// side navigation and the heavy paths a student takes (the PDF reader on a document, a short
// practice to its result and review, a video lesson's sheet, Notifications), as a student would:
// clicks on what the student reads, each screen waited for until it has drawn its content.
// Defines globalThis.benchWalk; answers nothing when it is already there.
(function () {
  'use strict';
  if (globalThis.benchWalk) return;
  const STEP_MS = 60000;
  const SIDE_NAV = 'nav[aria-label="Main"]';
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function until(what, check) {
    const deadline = Date.now() + STEP_MS;
    for (;;) {
      const found = check();
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
      await sleep(50);
    }
  }

  const shown = (element) => element.getClientRects().length > 0;
  const nameOf = (element) => (element.getAttribute('aria-label') ?? element.textContent ?? '').replace(/\s+/g, ' ').trim();
  const CONTROLS = 'button, a, [role="button"], [role="link"], [role="radio"], [role="checkbox"], [role="tab"]';
  /** The first enabled control drawn under `scope` whose name matches `pattern`. */
  const control = (scope, pattern) =>
    [...scope.querySelectorAll(CONTROLS)].find((element) => shown(element) && !element.disabled && element.getAttribute('aria-disabled') !== 'true' && (typeof pattern === 'string' ? nameOf(element) === pattern : pattern.test(nameOf(element))));
  const openDialogs = () => [...document.querySelectorAll('[role="dialog"], [role="alertdialog"]')].filter(shown);
  /** The screen on top: the last dialog open, else the stacked screen shown. */
  const topScope = () => openDialogs().at(-1) ?? document.querySelector('[data-route]:not([aria-hidden="true"])') ?? document;
  const press = async (what, pattern, scope) => (await until(what, () => control(scope ?? topScope(), pattern))).click();
  const nav = () => [...document.querySelectorAll(SIDE_NAV)].find(shown);

  /** Waits until the screen on top has a heading and no spinner (a progress bar with no value). */
  async function settled(where) {
    await until(`${where} to draw its content`, () => {
      const scope = topScope();
      const spinning = [...scope.querySelectorAll('[role="progressbar"]:not([aria-valuenow])')].some(shown);
      return !spinning && scope.querySelector('h1, h2, [role="heading"]') !== null;
    });
    // Two frames, so what the screen drew is painted.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  }

  /** Goes back screen by screen (and closes what is open over them) until the side navigation shows. */
  async function backToSideNav() {
    await until('the side navigation', () => {
      if (nav() && openDialogs().length === 0) return true;
      const back = control(topScope(), /^(Back|Go back|Back to games|Back to Home|Home|Close|Close video)$/);
      back?.click();
      return false;
    });
  }

  async function sideLink(name) {
    await backToSideNav();
    await press(`"${name}" in the side navigation`, name, nav());
  }

  /** Every item of the side navigation in turn, each screen drawn, then back. */
  async function everyScreen() {
    await backToSideNav();
    const names = [...nav().querySelectorAll('a, button')].filter(shown).map(nameOf);
    for (const name of names) {
      await sideLink(name);
      await settled(name);
    }
    return names.length;
  }

  async function notifications() {
    await sideLink('Home');
    await settled('Home');
    await press('Notifications', 'Notifications');
    await settled('Notifications');
  }

  /** A practice of Mathematics: three questions checked, submitted, its result and the review. */
  async function practice() {
    await sideLink('Practice');
    await settled('the test set-up');
    const box = await until('Mathematics', () => control(topScope(), 'Mathematics'));
    if (box.getAttribute('aria-checked') !== 'true') box.click();
    const count = await until('the number of questions', () => {
      const group = document.querySelector('[role="radiogroup"][aria-label="Mathematics questions"]');
      return group ? control(group, '10') : null;
    });
    count.click();
    await press('Start practice', /^Start practice/);
    for (let n = 0; n < 3; n += 1) {
      const options = await until('the options', () => document.querySelector('[role="radiogroup"][aria-label="Options"]'));
      await press('an option', /^Option A/, options);
      await press('Check answer', /Check answer$/);
      await press('Next question', /Next question$/);
    }
    await press('Submit', /^Submit/);
    await press('Submit now', /^Submit now/);
    await press('Review my answers', 'Review my answers');
    await until('the review', () => [...document.querySelectorAll('h1, h2')].some((element) => shown(element) && element.textContent.trim() === 'Review answers'));
    await settled('the review');
    await press('Home', 'Home');
    await until('the side navigation', nav);
  }

  /** The first lesson of Mathematics in the video sheet, then the sheet closed. */
  async function videoSheet() {
    await sideLink('Video lessons');
    await settled('the video library');
    await press('Mathematics', /^Mathematics\. /);
    await press('a lesson', /^Play /);
    await until('the video sheet', () => control(document, 'Close video'));
    await sleep(1500);
    await press('Close video', 'Close video', document);
    await until('the sheet gone', () => !control(document, 'Close video'));
  }

  /** The 50-page document in the PDF reader, until its first page is drawn. */
  async function reader() {
    await sideLink('Notes');
    await settled('the study materials');
    await press('Use of English', /^Use of English/);
    await press('the document', /fifty passages/i);
    const frame = await until('the reader', () => document.querySelector('iframe[title="Content"]'));
    // The viewer frame is opaque to this page: its "drawn" word for a page is what shows it has drawn.
    await new Promise((resolve, reject) => {
      const heard = (event) => {
        const data = event.data;
        if (!data || typeof data.data !== 'string' || !data.data.includes('"drawn"')) return;
        window.removeEventListener('message', heard);
        clearTimeout(late);
        resolve();
      };
      const late = setTimeout(() => {
        window.removeEventListener('message', heard);
        reject(new Error('gave up waiting for the reader to draw a page'));
      }, STEP_MS);
      window.addEventListener('message', heard);
    });
    void frame;
    await sleep(500);
  }

  // Each part answers the screens it went through.
  const steps = {
    screens: everyScreen,
    notifications: () => notifications().then(() => 1),
    practice: () => practice().then(() => 3),
    video: () => videoSheet().then(() => 2),
    reader: () => reader().then(() => 2),
  };
  const PARTS = Object.keys(steps);

  globalThis.benchWalk = {
    /** One round of the walk; answers the screens it went through. */
    async round(parts = PARTS) {
      let screens = 0;
      for (const part of parts) {
        if (!(part in steps)) throw new Error(`no part "${part}" in the walk (${PARTS.join(', ')})`);
        screens += await steps[part]();
      }
      await backToSideNav();
      await sideLink('Home');
      await settled('Home');
      return screens;
    },
    /** The elements in the page's document now. */
    domNodes: () => document.getElementsByTagName('*').length,
  };
})();
