// The viewer page's script. It is one fixed text, read from this module by the build as well as
// by the viewer page, so a content policy can allow it by its hash; its settings come from the
// page's JSON block "mv-viewer-settings".
//
// The page lives for the session: pdf.js and its one worker start once, and each document comes
// through `mentorvaleOpen(doc, url, start, background, width)` (a start of 0 while the reader
// does not know it yet: the file is fetched meanwhile, and `mentorvaleStart(doc, start)` follows)
// and goes through `mentorvaleClose(doc)`. Every message carries the number `doc` of the document
// it is about, so a late word about an earlier document cannot pass for the open one; "ready"
// (doc 0) says that the page takes documents: pdf.js has arrived and its worker is up, or pdf.js
// is known to be missing.

export const VIEWER_SCRIPT = `(function () {
  "use strict";
  var SETTINGS = JSON.parse(document.getElementById("mv-viewer-settings").textContent);
  // pdf.js draws a page in slices, each at the next animation frame. The desktop web view gives
  // a frame of another origin that the student has not used yet half the animation frames, and
  // each is slow where it draws in software, so one page took seconds there: the slices go at
  // the next task instead, which keeps the page as responsive. Nothing else here uses frames.
  window.requestAnimationFrame = function (run) {
    return setTimeout(function () {
      run(performance.now());
    }, 0);
  };
  window.cancelAnimationFrame = function (id) {
    clearTimeout(id);
  };
  var KEEP = SETTINGS.keep;
  var COLOUR = /^#[0-9A-Fa-f]{3,8}$/;
  var lib = null;
  var worker = null;
  // "loading" until pdf.js has arrived or failed to ("ready", "missing").
  var library = "loading";
  var wanted = null;
  var docId = 0;
  var task = null;
  // The open document's first page, fetched, and the page to start at (0 until known).
  var fetched = null;
  var start = 0;
  var doc = null;
  var total = 0;
  var current = 0;
  var pageWidth = 0;
  var ratio = Math.min(2, window.devicePixelRatio || 1);
  var container = null;
  var observer = null;
  var slots = {};
  var shares = {};
  // A page's mark is the ticket of its latest drawing; a fetch that finds another ticket draws nothing.
  var marks = {};
  var canvases = {};
  var tasks = {};
  var tickets = 0;
  // The page being read is drawn alone first; its neighbours would only share its time.
  var firstDrawn = false;

  function send(message, about) {
    message.doc = about;
    var text = JSON.stringify(message);
    if (window.FrameBridge && typeof window.FrameBridge.postMessage === "function") window.FrameBridge.postMessage(text);
    else window.parent.postMessage(text, "*");
  }

  function failureText(error) {
    return error && error.message ? String(error.message) : String(error);
  }

  function isPage(n) {
    return typeof n === "number" && n >= 1 && n <= total && Math.floor(n) === n;
  }

  function draw(n) {
    if (marks[n] || !doc) return;
    var ticket = ++tickets;
    var about = docId;
    marks[n] = ticket;
    doc.getPage(n).then(function (page) {
      if (marks[n] !== ticket) return;
      var scale = (pageWidth / page.getViewport({ scale: 1 }).width) * ratio;
      var viewport = page.getViewport({ scale: scale });
      var slot = slots[n];
      slot.style.height = Math.round(viewport.height / ratio) + "px";
      var canvas = document.createElement("canvas");
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      slot.insertBefore(canvas, slot.firstChild);
      canvases[n] = canvas;
      var rendering = page.render({ canvasContext: canvas.getContext("2d"), viewport: viewport });
      tasks[n] = rendering;
      return rendering.promise.then(function () {
        canvas.setAttribute("data-drawn", "");
        if (!firstDrawn && about === docId) send({ type: "drawn", page: n }, about);
      });
    }).catch(function () {
      // The page keeps its blank placeholder.
    }).then(function () {
      if (firstDrawn || marks[n] !== ticket) return;
      firstDrawn = true;
      keepAround(current);
    });
  }

  function drop(n) {
    if (!marks[n]) return;
    marks[n] = 0;
    if (tasks[n]) tasks[n].cancel();
    tasks[n] = null;
    var canvas = canvases[n];
    canvases[n] = null;
    if (canvas) {
      // Shrunk first, so its memory goes now rather than whenever the canvas is collected.
      canvas.width = 0;
      canvas.height = 0;
      if (canvas.parentNode) canvas.parentNode.removeChild(canvas);
    }
  }

  function keepAround(page) {
    for (var n = 1; n <= total; n++) {
      if (Math.abs(n - page) > KEEP) drop(n);
      else if (firstDrawn || n === page) draw(n);
    }
  }

  // The page most in view is the page being read; a tie goes to the lower page.
  function settle() {
    var best = 0;
    var bestShare = 0;
    for (var n = 1; n <= total; n++) {
      var share = shares[n] || 0;
      if (share > bestShare) {
        best = n;
        bestShare = share;
      }
    }
    if (best !== 0 && best !== current) {
      current = best;
      send({ type: "page", page: current, total: total }, docId);
    }
    keepAround(current);
  }

  function makeSlots(height) {
    container = document.createElement("div");
    container.id = "pages";
    for (var n = 1; n <= total; n++) {
      var slot = document.createElement("div");
      slot.className = "slot";
      slot.id = "p" + n;
      slot.setAttribute("data-page", String(n));
      slot.style.width = pageWidth + "px";
      slot.style.height = height + "px";
      var label = document.createElement("div");
      label.className = "label";
      label.textContent = n + " / " + total;
      slot.appendChild(label);
      container.appendChild(slot);
      slots[n] = slot;
    }
    document.body.appendChild(container);
  }

  function fit(width) {
    return Math.max(SETTINGS.minWidth, Math.min(SETTINGS.maxWidth, (width || 0) - 16));
  }

  // A frame that changes width (the window resized, the panel shown or hidden) lays its pages out
  // again at the new width, with the page being read still in view; pages drawn at the old width
  // are drawn again.
  function refit() {
    var width = fit(window.innerWidth);
    if (!doc || Math.abs(width - pageWidth) < 1) return;
    var by = width / pageWidth;
    pageWidth = width;
    for (var n = 1; n <= total; n++) {
      drop(n);
      slots[n].style.width = width + "px";
      slots[n].style.height = Math.round(parseFloat(slots[n].style.height) * by) + "px";
    }
    if (isPage(current)) slots[current].scrollIntoView();
    keepAround(current);
  }

  var refitTimer = 0;
  window.addEventListener("resize", function () {
    clearTimeout(refitTimer);
    refitTimer = setTimeout(refit, 150);
  });

  function watch() {
    observer = new IntersectionObserver(function (entries) {
      for (var i = 0; i < entries.length; i++) {
        var entry = entries[i];
        shares[Number(entry.target.getAttribute("data-page"))] = entry.isIntersecting ? entry.intersectionRatio : 0;
      }
      settle();
    }, { threshold: [0, 0.25, 0.5, 0.75, 1] });
    for (var n = 1; n <= total; n++) observer.observe(slots[n]);
  }

  // Everything of the open document goes: its drawings, its slots, and its data in the worker.
  // The worker itself stays for the next document.
  function close() {
    for (var n = 1; n <= total; n++) drop(n);
    if (observer) observer.disconnect();
    observer = null;
    if (container && container.parentNode) container.parentNode.removeChild(container);
    container = null;
    if (task) task.destroy().catch(function () {});
    task = null;
    doc = null;
    docId = 0;
    wanted = null;
    fetched = null;
    start = 0;
    firstDrawn = false;
    total = 0;
    current = 0;
    slots = {};
    shares = {};
    marks = {};
    canvases = {};
    tasks = {};
    window.scrollTo(0, 0);
  }

  function begin(open) {
    var id = open.id;
    if (library !== "ready") {
      send({ type: "error", message: "reader-not-loaded" }, id);
      return;
    }
    pageWidth = fit(open.width > 0 ? open.width : window.innerWidth);
    try {
      // Font programs are interpreted, never compiled into script: the page allows no eval.
      task = lib.getDocument({ url: open.url, withCredentials: false, isEvalSupported: false, worker: worker });
    } catch (error) {
      send({ type: "error", message: failureText(error) }, id);
      return;
    }
    task.promise.then(function (pdf) {
      return pdf.getPage(1).then(function (first) {
        if (id !== docId) return;
        fetched = { pdf: pdf, size: first.getViewport({ scale: 1 }) };
        lay();
      });
    }).catch(function (error) {
      if (id === docId) send({ type: "error", message: failureText(error) }, id);
    });
  }

  // The document is laid out once it is open and its start page is known, whichever comes last.
  function lay() {
    if (!fetched || start < 1) return;
    var size = fetched.size;
    doc = fetched.pdf;
    fetched = null;
    total = doc.numPages;
    makeSlots(Math.round(pageWidth * (size.height / size.width)));
    send({ type: "loaded", total: total }, docId);
    watch();
    current = Math.min(start, total);
    keepAround(current);
    if (current > 1) slots[current].scrollIntoView();
    send({ type: "page", page: current, total: total }, docId);
  }

  function wholePage(value) {
    return Math.max(1, Math.floor(Number(value)) || 1);
  }

  window.mentorvaleOpen = function (id, url, startPage, background, width) {
    if (typeof id !== "number" || id < 1 || typeof url !== "string") return;
    close();
    docId = id;
    document.documentElement.style.background = typeof background === "string" && COLOUR.test(background) ? background : "";
    start = startPage === 0 ? 0 : wholePage(startPage);
    var open = { id: id, url: url, width: Number(width) || 0 };
    if (library === "loading") wanted = open;
    else begin(open);
  };

  window.mentorvaleStart = function (id, page) {
    if (id !== docId || start !== 0) return;
    start = wholePage(page);
    lay();
  };

  window.mentorvaleClose = function (id) {
    if (id === docId) close();
  };

  window.mentorvaleGoTo = function (n) {
    if (isPage(n)) slots[n].scrollIntoView();
  };

  window.mentorvalePageText = function (n, id) {
    var about = docId;
    var asked = Number(n);
    // The page written back is always one of the document's.
    var page = Math.max(1, Math.floor(asked) || 1);
    if (total > 0) page = Math.min(page, total);
    function answer(text) {
      send({ type: "text", id: id, page: page, text: text }, about);
    }
    if (!doc || !isPage(asked)) {
      answer("");
      return;
    }
    doc.getPage(asked).then(function (pdfPage) {
      return pdfPage.getTextContent();
    }).then(function (content) {
      var pieces = [];
      for (var i = 0; i < content.items.length; i++) pieces.push(typeof content.items[i].str === "string" ? content.items[i].str : "");
      // Cut by characters: half of a maths letter outside the basic plane would make the request unreadable.
      answer(Array.from(pieces.join(" ").replace(/\\s+/g, " ").trim()).slice(0, SETTINGS.textLimit).join(""));
    }).catch(function () {
      answer("");
    });
  };

  function ready() {
    send({ type: "ready" }, 0);
  }

  // The worker starts with the library, so the first document finds it running.
  function arrived() {
    var found = window.pdfjsLib;
    if (found && typeof found.getDocument === "function") {
      lib = found;
      lib.GlobalWorkerOptions.workerSrc = SETTINGS.pdfjs + "pdf.worker.min.js";
      try {
        worker = new lib.PDFWorker();
      } catch (error) {
        worker = null;
      }
      library = "ready";
      // Ready whether the worker starts or not: without one, pdf.js works in the page or the
      // document reports its error.
      if (worker && worker.promise) worker.promise.then(ready, ready);
      else ready();
    } else {
      library = "missing";
      ready();
    }
    var open = wanted;
    wanted = null;
    if (open && open.id === docId) begin(open);
  }

  // The slots go into the body, which may not be parsed yet when the library arrives.
  function arrivedWhenReady() {
    if (document.body) arrived();
    else document.addEventListener("DOMContentLoaded", arrived);
  }

  var script = document.createElement("script");
  script.src = SETTINGS.pdfjs + "pdf.min.js";
  script.onload = arrivedWhenReady;
  script.onerror = arrivedWhenReady;
  document.head.appendChild(script);
})();`;

/** The script's SHA-256 as a content-policy source; a test holds it to the text. */
export const VIEWER_SCRIPT_HASH = "'sha256-Kora628CFOIuGJ2zzEbF55BRjaWGxMR9A3vTuSFFMLs='";

/** The page's style element, which its content policy allows by its hash. */
export const VIEWER_STYLE = `
html, body { margin: 0; padding: 0; }
#pages { display: flex; flex-direction: column; align-items: center; gap: 10px; padding: 10px 0 40px; }
.slot { position: relative; flex: none; background: #FFFFFF; box-shadow: 0 1px 4px rgba(15, 23, 42, 0.18); }
.slot canvas { display: block; width: 100%; height: 100%; }
.label { position: absolute; right: 6px; bottom: 6px; font: 11px sans-serif; color: #94A3B8; }
`;

/** The style's SHA-256 as a content-policy source; a test holds it to the text. */
export const VIEWER_STYLE_HASH = "'sha256-S6k2oAryU09F3gaq9yctbxNNM5cKaUHCOHmDLXs7kL0='";
