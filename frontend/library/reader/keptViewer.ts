// The reader's viewer page, kept for the session. Starting pdf.js and its worker costs far more
// than drawing a page (seconds on a slow machine), so one viewer frame is made while the
// application is idle and every document is opened in it.
//
// A frame cannot move in the page without loading again, so the kept frame never moves: it sits
// in a layer of its own at the end of the body, fixed over the box of the reader that holds it
// (its slot) and hidden when no reader does. Each document is numbered; the frame's messages
// carry the number, and only those about the open document reach its reader.
import { policySource } from '../../shell/contentPolicy';
import { isRecord, parseJson } from '../../shell/json';
import { whenIdle } from '../../shell/navigation/lazyScreen';
import { PDFJS_BASE_URL, ROOT_URL } from '../../shell/session/config';
import { frameMessageData, HTML_FRAME_SANDBOX, nextWebViewId, type PageCall, pageCallMessage, prepareHtml } from '../../shell/widgets/frameBridge';
import { buildPdfViewerHtml } from './viewerPage';

export interface ViewerDocument {
  url: string;
  /** Null while the reader does not know it yet: the file is fetched meanwhile (see `start`). */
  startPage: number | null;
  /** The colour around the pages. */
  background: string;
}

export interface LeaseRequest extends ViewerDocument {
  /** The element whose box the pages fill. */
  slot: HTMLElement;
  /** Each message of the viewer page about this document, as its text. */
  onMessage: (text: string) => void;
}

export interface ViewerLease {
  /** The page to open at, for a document leased before it was known. */
  start: (page: number) => void;
  /** Calls a function of the viewer page, while this lease holds it. */
  callPage: (call: PageCall) => void;
  /**
   * Closes the document and gives the frame back. `discard` when the page did not answer in time:
   * the next reader then gets a fresh frame rather than one that may hang.
   */
  release: (discard?: boolean) => void;
}

export interface ViewerHost {
  /** Makes the kept frame for the backend's files, if there is none yet. */
  warm: () => void;
  lease: (request: LeaseRequest) => ViewerLease;
  /** Removes every frame (tests, and nothing else, start over). */
  dispose: () => void;
}

/** The origin a page for this address may fetch from, as its key; '' for none. */
const filesKey = (url: string): string => policySource(url, 'origin') ?? '';

interface Shown {
  doc: number;
  onMessage: (text: string) => void;
  loaded: boolean;
}

/** One viewer frame in its layer. */
class ViewerFrame {
  readonly key: string;
  readonly element: HTMLIFrameElement;
  /** pdf.js is missing from the page: no document will ever open in it. */
  broken = false;
  private readonly layer: HTMLDivElement;
  private readonly id = nextWebViewId();
  private docs = 0;
  private shown: Shown | null = null;
  private displayed = false;
  // Calls made before the page has said it takes them: a new frame's first document comes at once.
  private waiting: PageCall[] | null = [];
  private readonly heard = (event: MessageEvent) => {
    const data = frameMessageData(event, this.element.contentWindow, this.id);
    const message = data === null ? null : parseJson(data);
    if (data === null || !isRecord(message)) return;
    if (message.type === 'ready') {
      const waiting = this.waiting ?? [];
      this.waiting = null;
      for (const call of waiting) this.call(call);
      return;
    }
    const shown = this.shown;
    if (shown === null || message.doc !== shown.doc) return;
    if (message.type === 'error' && message.message === 'reader-not-loaded') this.broken = true;
    if (message.type === 'loaded') {
      shown.loaded = true;
      this.look();
    }
    shown.onMessage(data);
  };

  constructor(key: string, pdfjsBase: string) {
    this.key = key;
    this.layer = document.createElement('div');
    this.layer.setAttribute('data-pdf-viewer', '');
    Object.assign(this.layer.style, { position: 'fixed', left: '0px', top: '0px', width: '0px', height: '0px', zIndex: '0', overflow: 'hidden' });
    this.element = document.createElement('iframe');
    this.element.title = 'Content';
    // The sandbox is set before the document is, so it holds from the frame's first load.
    this.element.setAttribute('sandbox', HTML_FRAME_SANDBOX);
    Object.assign(this.element.style, { display: 'block', border: 'none', width: '100%', height: '100%', background: 'transparent' });
    this.element.srcdoc = prepareHtml(buildPdfViewerHtml({ filesFrom: key, pdfjsBase }), undefined, this.id);
    this.layer.append(this.element);
    this.look();
    window.addEventListener('message', this.heard);
    document.body.append(this.layer);
  }

  get leased(): boolean {
    return this.shown !== null;
  }

  /**
   * Hidden (and out of the keyboard's and readers' way) while no reader holds it or its reader is
   * not on screen; see-through while the document opens, so the reader's indicator shows from
   * under it and the page is still drawn (a hidden frame may be throttled); then shown.
   */
  private look(): void {
    const hidden = this.shown === null || !this.displayed;
    const opening = !hidden && this.shown?.loaded !== true;
    this.layer.style.visibility = hidden ? 'hidden' : 'visible';
    this.layer.style.opacity = opening ? '0' : '1';
    this.layer.style.pointerEvents = hidden || opening ? 'none' : 'auto';
    this.layer.toggleAttribute('inert', hidden);
    this.layer.setAttribute('aria-hidden', String(hidden));
  }

  /** Lays the layer over the box; an empty box (a screen not displayed) hides it. */
  place(box: DOMRect): void {
    this.displayed = box.width > 0 && box.height > 0;
    if (this.displayed) {
      Object.assign(this.layer.style, { left: `${String(box.left)}px`, top: `${String(box.top)}px`, width: `${String(box.width)}px`, height: `${String(box.height)}px` });
    }
    this.look();
  }

  call(call: PageCall): void {
    if (this.waiting) this.waiting.push(call);
    else this.element.contentWindow?.postMessage(pageCallMessage(this.id, call), '*');
  }

  open(wanted: ViewerDocument, width: number, onMessage: (text: string) => void): number {
    this.docs += 1;
    const doc = this.docs;
    this.shown = { doc, onMessage, loaded: false };
    this.look();
    this.call({ name: 'mentorvaleOpen', args: [doc, wanted.url, wanted.startPage ?? 0, wanted.background, width] });
    return doc;
  }

  close(doc: number): void {
    if (this.shown?.doc !== doc) return;
    this.shown = null;
    this.call({ name: 'mentorvaleClose', args: [doc] });
    this.look();
  }

  destroy(): void {
    this.shown = null;
    window.removeEventListener('message', this.heard);
    this.layer.remove();
  }
}

/** Keeps the layer over the slot as the slot changes size and the window does. */
function follow(slot: HTMLElement, frame: ViewerFrame): () => void {
  const place = () => {
    frame.place(slot.getBoundingClientRect());
  };
  place();
  const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(place);
  observer?.observe(slot);
  window.addEventListener('resize', place);
  return () => {
    observer?.disconnect();
    window.removeEventListener('resize', place);
  };
}

export function createViewerHost({ filesFrom = ROOT_URL, pdfjsBase = PDFJS_BASE_URL }: { filesFrom?: string; pdfjsBase?: string } = {}): ViewerHost {
  let kept: ViewerFrame | null = null;

  const keptFor = (key: string): ViewerFrame | null => {
    if (kept !== null && !kept.leased && (kept.key !== key || kept.broken)) {
      kept.destroy();
      kept = null;
    }
    kept ??= new ViewerFrame(key, pdfjsBase);
    // A second reader while the first still holds the frame (one screen above another) gets a
    // frame of its own for as long as it is open.
    return kept.leased ? null : kept;
  };

  return {
    warm() {
      kept ??= new ViewerFrame(filesKey(filesFrom), pdfjsBase);
    },
    lease({ slot, onMessage, ...wanted }) {
      const key = filesKey(wanted.url);
      const frame = keptFor(key) ?? new ViewerFrame(key, pdfjsBase);
      const stop = follow(slot, frame);
      const doc = frame.open(wanted, slot.getBoundingClientRect().width, onMessage);
      let held = true;
      return {
        start(page) {
          if (held) frame.call({ name: 'mentorvaleStart', args: [doc, page] });
        },
        callPage(call) {
          if (held) frame.call(call);
        },
        release(discard = false) {
          if (!held) return;
          held = false;
          stop();
          frame.close(doc);
          if (frame !== kept || discard || frame.broken) {
            frame.destroy();
            if (frame === kept) kept = null;
          }
        },
      };
    },
    dispose() {
      kept?.destroy();
      kept = null;
    },
  };
}

/** The session's viewer. */
export const viewerHost: ViewerHost = createViewerHost();

/** Starts the session's viewer frame once the application is idle, so the first document opens quickly. */
export function warmViewerWhenIdle(host: ViewerHost = viewerHost): void {
  whenIdle(() => {
    host.warm();
  });
}
