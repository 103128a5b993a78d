// The PDF reader benchmark's measures, run in the application's own page (Chromium and the
// desktop window alike): when the session's viewer frame is ready, the time from a click on a
// document to its first page drawn, and the floor of that work: pdf.js loaded into this page
// with no frame, fetching the file and drawing page 1 on a canvas laid over everything.
(function () {
  'use strict';
  if (globalThis.benchReader || window !== window.top) return;
  let worker = null;
  const nativeFrame = window.requestAnimationFrame.bind(window);
  const frame = () => new Promise((resolve) => nativeFrame(() => resolve()));

  /** Each message of the viewer frame, as the reader reads it, to `hear`. */
  function listen(hear) {
    const heard = (event) => {
      const data = event.data;
      if (!data || typeof data.__mvWebView !== 'string' || typeof data.data !== 'string') return;
      let message;
      try {
        message = JSON.parse(data.data);
      } catch {
        return;
      }
      if (hear(message) === false) window.removeEventListener('message', heard);
    };
    window.addEventListener('message', heard);
  }

  // The frame says "ready" once pdf.js and its worker are up, whenever the application made it.
  let readyAt = 0;
  let onReady = null;
  listen((message) => {
    if (message.type !== 'ready') return true;
    readyAt = performance.now();
    onReady?.(readyAt);
    return false;
  });

  globalThis.benchReader = {
    /** Milliseconds from the page's start to its viewer frame's "ready", once it has come. */
    viewerReady() {
      return readyAt > 0 ? Promise.resolve(readyAt) : new Promise((resolve) => (onReady = resolve));
    },

    /**
     * Arms the next open: from the next click (caught before the application sees it) to the
     * viewer page's word that the page being read is drawn, and the frame painted after it.
     * Answers a promise of {ms, loaded, drawn, ready}: when the document was laid out and drawn
     * (from the click), and whether the viewer frame was ready at the click.
     */
    armOpen() {
      let clicked = 0;
      let loaded = 0;
      let ready = false;
      document.addEventListener(
        'click',
        () => {
          clicked = performance.now();
          ready = readyAt > 0;
        },
        { capture: true, once: true },
      );
      return new Promise((resolve) => {
        listen((message) => {
          if (clicked === 0) return true;
          if (message.type === 'loaded') loaded = performance.now() - clicked;
          if (message.type !== 'drawn') return true;
          const drawn = performance.now() - clicked;
          void frame().then(() => resolve({ ms: performance.now() - clicked, loaded, drawn, ready }));
          return false;
        });
      });
    },

    /** The width the reader draws its pages at: its frame's less 16, within 200 and 900. */
    pageWidth() {
      const layer = document.querySelector('[data-pdf-viewer]');
      return Math.max(200, Math.min(900, (layer ? layer.getBoundingClientRect().width : 0) - 16));
    },

    /** Loads pdf.js from `base` into this page and starts its worker. */
    async floorStart(base) {
      const folder = new URL(base, location.href).href;
      await new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = `${folder}pdf.min.js`;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`pdf.js did not load from ${folder}`));
        document.head.append(script);
      });
      // The worker from a blob: wrapper, as the viewer's frame builds it: the application's page
      // allows workers from nowhere else.
      globalThis.pdfjsLib.GlobalWorkerOptions.workerSrc = URL.createObjectURL(new Blob([`importScripts(${JSON.stringify(`${folder}pdf.worker.min.js`)});`], { type: 'text/javascript' }));
      worker = new globalThis.pdfjsLib.PDFWorker();
      await worker.promise;
    },

    /** One open at the floor: the file fetched, page 1 drawn `width` wide and painted; answers the milliseconds. */
    async floorOnce(url, width) {
      const started = performance.now();
      const task = globalThis.pdfjsLib.getDocument({ url, withCredentials: false, isEvalSupported: false, worker });
      const pdf = await task.promise;
      const page = await pdf.getPage(1);
      const ratio = Math.min(2, globalThis.devicePixelRatio || 1);
      const viewport = page.getViewport({ scale: (width / page.getViewport({ scale: 1 }).width) * ratio });
      const canvas = document.createElement('canvas');
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      canvas.style.cssText = `position:fixed;left:0;top:0;z-index:2147483647;width:${String(width)}px`;
      document.body.append(canvas);
      // pdf.js's slices at the next task, as the viewer page runs them, so that the floor is the
      // work and one painted frame rather than a wait for a frame after every slice.
      window.requestAnimationFrame = (run) => setTimeout(() => run(performance.now()), 0);
      try {
        await page.render({ canvasContext: canvas.getContext('2d'), viewport }).promise;
      } finally {
        window.requestAnimationFrame = nativeFrame;
      }
      await frame();
      const ms = performance.now() - started;
      canvas.width = 0;
      canvas.height = 0;
      canvas.remove();
      await task.destroy();
      return ms;
    },
  };
})();
