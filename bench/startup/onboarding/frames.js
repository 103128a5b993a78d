// Put first into the front end's page by the start-up benchmark (onboarding/page.mjs). It waits
// for the onboarding screen (its step, [data-step]) to be put into the page, then for the frames
// after it, and sends the times to the benchmark's beacon, which is the page's backend origin
// (the one address besides its own that its content policy lets it reach).
(() => {
  const beacon = document.currentScript.dataset.beacon;
  const wall = () => performance.timeOrigin + performance.now();
  const times = {};
  const mark = (name) => {
    times[name] ??= wall();
  };
  // frame1 runs before the first frame with the screen is drawn, frame2 once it has been and
  // frame3 once the second has.
  const frames = (n) => {
    requestAnimationFrame(() => {
      mark(`frame${String(n)}`);
      if (n < 3) frames(n + 1);
      else fetch(`${beacon}/onboarding?times=${encodeURIComponent(JSON.stringify(times))}`, { cache: 'no-store' }).catch(() => {});
    });
  };
  const watch = new MutationObserver(() => {
    if (document.querySelector('[data-step]') === null) return;
    mark('onboarding');
    watch.disconnect();
    frames(1);
  });
  watch.observe(document, { childList: true, subtree: true });
})();
