// The viewer page's script. It is one fixed text, read from this module by the build as well as
// by the viewer page, so a content policy can allow it by its hash; its settings come from the
// page's JSON block "mv-viewer-settings".

export const VIEWER_SCRIPT = `(function () {
  "use strict";
  var SETTINGS = JSON.parse(document.getElementById("mv-viewer-settings").textContent);
  var START = SETTINGS.start;
  var KEEP = SETTINGS.keep;
  var doc = null;
  var total = 0;
  var current = 0;
  var pageWidth = 0;
  var ratio = Math.min(2, window.devicePixelRatio || 1);
  var slots = {};
  var shares = {};
  // A page's mark is the ticket of its latest drawing; a fetch that finds another ticket draws nothing.
  var marks = {};
  var canvases = {};
  var tasks = {};
  var tickets = 0;

  document.documentElement.style.background = SETTINGS.background;

  function send(message) {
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
      var task = page.render({ canvasContext: canvas.getContext("2d"), viewport: viewport });
      tasks[n] = task;
      return task.promise;
    }).catch(function () {
      // The page keeps its blank placeholder.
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
      if (Math.abs(n - page) <= KEEP) draw(n);
      else drop(n);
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
      send({ type: "page", page: current, total: total });
    }
    keepAround(current);
  }

  function makeSlots(height) {
    var container = document.createElement("div");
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

  function widthNow() {
    return Math.max(SETTINGS.minWidth, Math.min(SETTINGS.maxWidth, (window.innerWidth || 0) - 16));
  }

  // A frame that changes width (the window resized, the panel shown or hidden) lays its pages out
  // again at the new width, with the page being read still in view; pages drawn at the old width
  // are drawn again.
  function refit() {
    var width = widthNow();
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
    var observer = new IntersectionObserver(function (entries) {
      for (var i = 0; i < entries.length; i++) {
        var entry = entries[i];
        shares[Number(entry.target.getAttribute("data-page"))] = entry.isIntersecting ? entry.intersectionRatio : 0;
      }
      settle();
    }, { threshold: [0, 0.25, 0.5, 0.75, 1] });
    for (var n = 1; n <= total; n++) observer.observe(slots[n]);
  }

  window.mentorvaleGoTo = function (n) {
    if (isPage(n)) slots[n].scrollIntoView();
  };

  window.mentorvalePageText = function (n, id) {
    var asked = Number(n);
    // The page written back is always one of the document's.
    var page = Math.max(1, Math.floor(asked) || 1);
    if (total > 0) page = Math.min(page, total);
    function answer(text) {
      send({ type: "text", id: id, page: page, text: text });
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
      answer(pieces.join(" ").replace(/\\s+/g, " ").trim().slice(0, SETTINGS.textLimit));
    }).catch(function () {
      answer("");
    });
  };

  function start() {
    var lib = window.pdfjsLib;
    if (!lib || typeof lib.getDocument !== "function") {
      send({ type: "error", message: "reader-not-loaded" });
      return;
    }
    lib.GlobalWorkerOptions.workerSrc = SETTINGS.pdfjs + "pdf.worker.min.js";
    pageWidth = widthNow();
    var opened;
    try {
      // Font programs are interpreted, never compiled into script: the page allows no eval.
      opened = lib.getDocument({ url: SETTINGS.url, withCredentials: false, isEvalSupported: false }).promise;
    } catch (error) {
      send({ type: "error", message: failureText(error) });
      return;
    }
    opened.then(function (pdf) {
      return pdf.getPage(1).then(function (first) {
        var size = first.getViewport({ scale: 1 });
        doc = pdf;
        total = pdf.numPages;
        makeSlots(Math.round(pageWidth * (size.height / size.width)));
        send({ type: "loaded", total: total });
        watch();
        current = Math.min(START, total);
        keepAround(current);
        if (current > 1) slots[current].scrollIntoView();
        send({ type: "page", page: current, total: total });
      });
    }).catch(function (error) {
      send({ type: "error", message: failureText(error) });
    });
  }

  // The slots go into the body, which may not be parsed yet when the library arrives.
  function startWhenReady() {
    if (document.body) start();
    else document.addEventListener("DOMContentLoaded", start);
  }

  var script = document.createElement("script");
  script.src = SETTINGS.pdfjs + "pdf.min.js";
  script.onload = startWhenReady;
  script.onerror = startWhenReady;
  document.head.appendChild(script);
})();`;

/** The script's SHA-256 as a content-policy source; a test holds it to the text. */
export const VIEWER_SCRIPT_HASH = "'sha256-ooNc+FsGL5O5fLy00AZk43Kx0kHljFGtvsPnIbj66pg='";
