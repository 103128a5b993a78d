// The page that draws a PDF inside the reader's frame. It runs pdf.js and talks to the reader
// through one-line JSON messages ("loaded", "page", "text", "error"); the reader calls back into
// it through two functions on its window, `mentorvaleGoTo` and `mentorvalePageText`.
import { PDFJS_BASE_URL } from '../../shell/session/config';

export interface PdfViewerOptions {
  /** The document's file address. */
  url: string;
  /** The page to open at; anything that is not a number reads as 1. */
  startPage?: unknown;
  /** The colour around the pages. */
  background?: string;
  /** The folder holding pdf.min.js and pdf.worker.min.js, as an absolute address. */
  pdfjsBase?: string;
}

/** Pages on each side of the current one that keep a drawn canvas. */
export const KEEP = 3;
export const MAX_PAGE_WIDTH = 900;
/** A frame measured before it is laid out can report no width at all; pages never go below this. */
export const MIN_PAGE_WIDTH = 200;
export const PAGE_TEXT_LIMIT = 3000;

/** The page to open at: a whole number of at least 1. */
export function startPageOf(value: unknown): number {
  const page = Number(value);
  return Number.isFinite(page) ? Math.max(1, Math.floor(page)) : 1;
}

/**
 * A value as a script literal that can stand anywhere inside a script element: nothing in it can
 * close the element, open a comment, or end a line inside a string.
 */
export function scriptLiteral(value: unknown): string {
  return ((JSON.stringify(value) as string | undefined) ?? 'null').replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

function folderOf(base: string): string {
  return base === '' || base.endsWith('/') ? base : `${base}/`;
}

/** The complete viewer page. Every outside value reaches it only as a script literal. */
export function buildPdfViewerHtml({ url, startPage = 1, background = '#E2E8F0', pdfjsBase = PDFJS_BASE_URL }: PdfViewerOptions): string {
  const settings = {
    url,
    start: startPageOf(startPage),
    background,
    pdfjs: folderOf(pdfjsBase),
    keep: KEEP,
    maxWidth: MAX_PAGE_WIDTH,
    minWidth: MIN_PAGE_WIDTH,
    textLimit: PAGE_TEXT_LIMIT,
  };
  return `<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1, maximum-scale=5, user-scalable=yes">
<style>
html, body { margin: 0; padding: 0; }
#pages { display: flex; flex-direction: column; align-items: center; gap: 10px; padding: 10px 0 40px; }
.slot { position: relative; flex: none; background: #FFFFFF; box-shadow: 0 1px 4px rgba(15, 23, 42, 0.18); }
.slot canvas { display: block; width: 100%; height: 100%; }
.label { position: absolute; right: 6px; bottom: 6px; font: 11px sans-serif; color: #94A3B8; }
</style>
<script>
(function () {
  "use strict";
  var SETTINGS = ${scriptLiteral(settings)};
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
    pageWidth = Math.max(SETTINGS.minWidth, Math.min(SETTINGS.maxWidth, (window.innerWidth || 0) - 16));
    var opened;
    try {
      opened = lib.getDocument({ url: SETTINGS.url, withCredentials: false }).promise;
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
})();
</script>
</head>
<body></body>
</html>
`;
}
