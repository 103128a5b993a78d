import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pdfjsBaseUrlFrom } from '../../shell/session/config';
import { BRIDGE_SCRIPT_HASH } from '../../shell/widgets/frameBridge';
import { buildPdfViewerHtml, scriptLiteral, viewerPolicy } from './viewerPage';
import { VIEWER_SCRIPT, VIEWER_SCRIPT_HASH, VIEWER_STYLE, VIEWER_STYLE_HASH } from './viewerScript';
import { waitUntil } from '../../shell/testing/wait';

const BASE = 'https://app.example/pdfjs/3.11.174/';
const FILE = 'https://files.example/notes.pdf';

interface FakePage {
  getViewport: (options: { scale: number }) => { width: number; height: number };
  render: () => { promise: Promise<void>; cancel: () => void };
  getTextContent: () => Promise<{ items: { str?: unknown }[] }>;
}

interface FakeDocument {
  numPages: number;
  getPage: (n: number) => Promise<FakePage>;
}

function fakePage(n: number, texts: Record<number, string[] | undefined>): FakePage {
  const items = texts[n];
  return {
    getViewport: ({ scale }) => ({ width: 300 * scale, height: 400 * scale }),
    render: () => ({ promise: Promise.resolve(), cancel: () => undefined }),
    getTextContent: () => (items === undefined ? Promise.reject(new Error('unreadable')) : Promise.resolve({ items: items.map((str) => ({ str })) })),
  };
}

const tenPages = (texts: Record<number, string[]> = {}): Promise<FakeDocument> => Promise.resolve({ numPages: 10, getPage: (n: number) => Promise.resolve(fakePage(n, texts)) });

type Observed = (entries: { target: Element; isIntersecting: boolean; intersectionRatio: number }[]) => void;

interface ViewerWindow {
  FrameBridge?: { postMessage: (text: string) => void };
  pdfjsLib?: unknown;
  mentorvaleOpen?: (id: unknown, url: unknown, start: unknown, background: unknown, width: unknown) => void;
  mentorvaleClose?: (id: unknown) => void;
  mentorvaleGoTo?: (n: unknown) => void;
  mentorvalePageText?: (n: unknown, id: unknown) => void;
}

const page = window as unknown as ViewerWindow;
const scrolled = vi.fn();
// The page paces pdf.js on its own window's frame functions; they are put back after each test.
const frameFunctions = ['requestAnimationFrame', 'cancelAnimationFrame'].map((name) => [name, Object.getOwnPropertyDescriptor(window, name)] as const);

beforeEach(() => {
  document.head.innerHTML = '';
  document.body.innerHTML = '';
  document.documentElement.removeAttribute('style');
  Element.prototype.scrollIntoView = scrolled;
  scrolled.mockClear();
  vi.stubGlobal('scrollTo', vi.fn());
});

afterEach(() => {
  for (const [name, descriptor] of frameFunctions) {
    if (descriptor) Object.defineProperty(window, name, descriptor);
    else Reflect.deleteProperty(window, name);
  }
  delete page.FrameBridge;
  delete page.pdfjsLib;
  Reflect.deleteProperty(Element.prototype, 'scrollIntoView');
});

/** The viewer page parsed as a browser would, without running it. */
const parsed = (html: string) => new DOMParser().parseFromString(html, 'text/html');

interface Viewer {
  /** What the page said about its documents. */
  messages: Record<string, unknown>[];
  /** How often it said that it takes calls. */
  readies: () => number;
  /** The documents asked of pdf.js, with how each was opened and whether it was destroyed. */
  getDocument: ReturnType<typeof vi.fn>;
  destroyed: ReturnType<typeof vi.fn>;
  /** The workers pdf.js was asked to start. */
  workers: unknown[];
  /** Lets the loader script arrive, as pdf.min.js (or its failure) would. */
  arrive: () => void;
  /** Lets the worker come up. */
  workerUp: () => void;
  /** Opens a document, and answers once the page has said where it stands with it. */
  open: (doc: number, options?: { url?: string; start?: unknown; background?: unknown; width?: number }) => Promise<void>;
  /** Reports the visible share of the given pages, as the page's intersection observer would. */
  see: (shares: Record<number, number>) => void;
  slot: (n: number) => HTMLElement;
  drawn: () => number[];
}

/**
 * Runs the viewer page's script in this window with a stand-in for pdf.js whose documents
 * `open(url)` gives.
 */
function startViewer(options: { open?: (url: string) => Promise<FakeDocument>; withLibrary?: boolean; workerWaits?: boolean; innerWidth?: number; texts?: Record<number, string[]> } = {}): Viewer {
  const messages: Record<string, unknown>[] = [];
  let readies = 0;
  const workers: unknown[] = [];
  let workerUp: () => void = () => undefined;
  const started = new Promise<void>((resolve) => {
    workerUp = resolve;
  });
  const destroyed = vi.fn(() => Promise.resolve());
  const getDocument = vi.fn(({ url }: { url: string }) => ({ promise: options.open ? options.open(url) : tenPages(options.texts), destroy: destroyed }));
  let observed: Observed | null = null;
  page.FrameBridge = {
    postMessage: (text) => {
      const message = JSON.parse(text) as Record<string, unknown>;
      if (message.type === 'ready') readies += 1;
      else messages.push(message);
    },
  };
  if (options.withLibrary !== false) {
    page.pdfjsLib = {
      GlobalWorkerOptions: {},
      getDocument,
      PDFWorker: function PDFWorker(this: { promise: Promise<void> }) {
        this.promise = options.workerWaits ? started : Promise.resolve();
        workers.push(this);
      },
    };
  }
  vi.stubGlobal('innerWidth', options.innerWidth ?? 1024);
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      constructor(callback: Observed) {
        observed = callback;
      }
      observe() {
        return undefined;
      }
      disconnect() {
        return undefined;
      }
    },
  );
  // jsdom draws nothing; a canvas only needs a context to hand to the renderer.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);

  const viewer = parsed(buildPdfViewerHtml({ filesFrom: FILE, pdfjsBase: BASE }));
  const settingsBlock = viewer.getElementById('mv-viewer-settings');
  if (settingsBlock) document.head.append(document.importNode(settingsBlock, true));
  const code = viewer.querySelector('script:not([type])')?.textContent ?? '';
  // eslint-disable-next-line @typescript-eslint/no-implied-eval -- the page's own script, run as the frame runs it
  (new Function(code) as () => void)();
  const loader = document.head.querySelector('script[src]');
  expect(loader?.getAttribute('src')).toBe(`${BASE}pdf.min.js`);
  const slot = (n: number) => document.getElementById(`p${String(n)}`) as HTMLElement;
  return {
    messages,
    readies: () => readies,
    getDocument,
    destroyed,
    workers,
    arrive: () => loader?.dispatchEvent(new Event('load')),
    workerUp,
    open: async (doc, { url = FILE, start = 1, background = '#E2E8F0', width } = {}) => {
      page.mentorvaleOpen?.(doc, url, start, background, width);
      await waitUntil(() => {
        expect(messages.some((m) => m.doc === doc && (m.type === 'page' || m.type === 'error'))).toBe(true);
      });
      await settle();
    },
    slot,
    see: (shares) => {
      observed?.(Object.entries(shares).map(([n, share]) => ({ target: slot(Number(n)), isIntersecting: share > 0, intersectionRatio: share })));
    },
    drawn: () => [...document.querySelectorAll('canvas')].map((canvas) => Number((canvas.parentElement as HTMLElement).dataset.page)).sort((a, b) => a - b),
  };
}

/** A viewer with pdf.js arrived and document 1 open. */
async function runViewer(options: Parameters<typeof startViewer>[0] & { start?: unknown } = {}): Promise<Viewer> {
  const run = startViewer(options);
  run.arrive();
  await run.open(1, { start: options.start });
  return run;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const kinds = (run: Viewer) => run.messages.map((m) => (m.type === 'page' ? `page ${String(m.page)}` : String(m.type)));

describe('the viewer page', () => {
  it('opens at the start page with every slot sized from page 1 and only the pages around it drawn', async () => {
    const run = await runViewer({ start: 4 });
    expect(run.messages.slice(0, 3)).toEqual([
      { type: 'loaded', total: 10, doc: 1 },
      { type: 'page', page: 4, total: 10, doc: 1 },
      // Once the page being read is drawn, and only then, the pages around it.
      { type: 'drawn', page: 4, doc: 1 },
    ]);
    // pdf.js interprets font programs instead of compiling them with eval, which the page forbids,
    // and every document goes to the one worker.
    expect(run.workers).toHaveLength(1);
    expect(run.getDocument).toHaveBeenCalledWith({ url: FILE, withCredentials: false, isEvalSupported: false, worker: run.workers[0] });
    expect((page.pdfjsLib as { GlobalWorkerOptions: { workerSrc?: string } }).GlobalWorkerOptions.workerSrc).toBe(`${BASE}pdf.worker.min.js`);
    // 1024 less 16, capped at 900; 900 × 400 / 300.
    expect([run.slot(10).style.width, run.slot(10).style.height]).toEqual(['900px', '1200px']);
    expect(run.slot(3).querySelector('.label')?.textContent).toBe('3 / 10');
    expect(scrolled.mock.contexts).toEqual([run.slot(4)]);
    expect(run.drawn()).toEqual([1, 2, 3, 4, 5, 6, 7]);
    await waitUntil(() => {
      expect(document.querySelectorAll('canvas[data-drawn]')).toHaveLength(7);
    });
  });

  it.each([
    ['beyond the last page', 25, 10],
    ['not a number', 'seven', 1],
  ])('opens a start page %s at page %s', async (_case, start, opened) => {
    const run = await runViewer({ start });
    expect(run.messages[1]).toEqual({ type: 'page', page: opened, total: 10, doc: 1 });
  });

  it('starts its worker as pdf.js arrives, says it is ready once the worker is up, and opens a document asked for before then', async () => {
    const run = startViewer({ workerWaits: true });
    page.mentorvaleOpen?.(1, FILE, 2, '#0B1220', 600);
    await settle();
    expect([run.getDocument.mock.calls.length, run.messages, run.readies()]).toEqual([0, [], 0]);
    run.arrive();
    expect(run.workers).toHaveLength(1);
    await settle();
    expect(run.readies()).toBe(0);
    run.workerUp();
    await waitUntil(() => {
      expect(run.readies()).toBe(1);
    });
    await waitUntil(() => {
      expect(kinds(run)).toEqual(['loaded', 'page 2', 'drawn']);
    });
    // The width the reader measured, less 16; the colour it asked for.
    expect(run.slot(1).style.width).toBe('584px');
    expect(document.documentElement.style.background).not.toBe('');
  });

  it('closes a document completely and opens the next in the same worker; nothing of the first reaches the reader', async () => {
    let finishLate: (document: FakeDocument) => void = () => undefined;
    const late = new Promise<FakeDocument>((resolve) => {
      finishLate = resolve;
    });
    const run = startViewer({ open: (url) => (url.endsWith('slow.pdf') ? late : tenPages({ 2: ['Second document'] })) });
    run.arrive();
    await run.open(1);
    expect(document.querySelectorAll('.slot')).toHaveLength(10);
    const canvas = run.slot(1).querySelector('canvas') as HTMLCanvasElement;

    page.mentorvaleClose?.(1);
    expect(run.destroyed).toHaveBeenCalledTimes(1);
    expect([document.querySelectorAll('.slot, canvas').length, canvas.width, canvas.height]).toEqual([0, 0, 0]);
    page.mentorvalePageText?.(2, 7);
    await settle();
    expect(run.messages.at(-1)).toEqual({ type: 'text', id: 7, page: 2, text: '', doc: 0 });

    // A document that is still opening when the next one comes says nothing, and leaves nothing.
    page.mentorvaleOpen?.(2, 'https://files.example/slow.pdf', 1, '#E2E8F0', 800);
    await run.open(3, { start: 3, background: 'red; background-image: url(https://elsewhere.example/)' });
    finishLate({ numPages: 40, getPage: (n) => Promise.resolve(fakePage(n, {})) });
    await settle();
    await settle();
    expect(run.messages.filter((m) => m.doc === 2)).toEqual([]);
    expect(run.messages.filter((m) => m.doc === 3).map((m) => m.type)).toEqual(['loaded', 'page', 'drawn']);
    expect(document.querySelectorAll('.slot')).toHaveLength(10);
    expect(run.workers).toHaveLength(1);
    expect(run.getDocument.mock.calls.map(([options]) => (options as { worker: unknown }).worker)).toEqual([run.workers[0], run.workers[0], run.workers[0]]);
    // Only a colour colours the page.
    expect(document.documentElement.style.background).toBe('');
    page.mentorvalePageText?.(2, 8);
    await waitUntil(() => {
      expect(run.messages.at(-1)).toEqual({ type: 'text', id: 8, page: 2, text: 'Second document', doc: 3 });
    });
  });

  it('draws the page being read before any page around it', async () => {
    let finish: () => void = () => undefined;
    const rendering = new Promise<void>((resolve) => {
      finish = resolve;
    });
    const asked: number[] = [];
    const run = await runViewer({
      open: () =>
        Promise.resolve({
          numPages: 10,
          getPage: (n: number) => {
            asked.push(n);
            return Promise.resolve({ ...fakePage(n, {}), render: () => ({ promise: n === 1 ? rendering : Promise.resolve(), cancel: () => undefined }) });
          },
        }),
    });
    // Page 1 was fetched to size the slots, and once more to be drawn.
    expect([asked, run.drawn()]).toEqual([[1, 1], [1]]);
    finish();
    await waitUntil(() => {
      expect(run.drawn()).toEqual([1, 2, 3, 4]);
    });
  });

  it('follows the page most in view, the lower page on a tie, and frees the canvases it leaves behind', async () => {
    const run = await runViewer();
    const first = run.slot(1).querySelector('canvas') as HTMLCanvasElement;
    run.see({ 1: 0, 5: 0.5, 6: 0.5 });
    await settle();
    expect(kinds(run).slice(3)).toEqual(['page 5']);
    expect(run.drawn()).toEqual([2, 3, 4, 5, 6, 7, 8]);
    expect([first.width, first.height, first.isConnected]).toEqual([0, 0, false]);
    // Nothing in view keeps the current page; a report without a change sends nothing.
    run.see({ 5: 0, 6: 0 });
    run.see({ 5: 0.75 });
    await settle();
    expect(kinds(run).slice(3)).toEqual(['page 5']);
  });

  it('draws a page once when it is dropped and wanted again while it is still being fetched', async () => {
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    const run = await runViewer({
      open: () =>
        Promise.resolve({
          numPages: 20,
          getPage: (n: number) => (n === 9 ? held.then(() => fakePage(n, {})) : Promise.resolve(fakePage(n, {}))),
        }),
    });
    run.see({ 1: 0, 6: 1 });
    run.see({ 6: 0, 2: 1 });
    run.see({ 2: 0, 6: 1 });
    release();
    await settle();
    await settle();
    expect(run.drawn()).toEqual([3, 4, 5, 6, 7, 8, 9]);
  });

  it('answers page text collapsed and cut, and the empty text for pages it cannot read', async () => {
    const long = Array.from({ length: 400 }, (_, i) => `word${String(i)}  \n\t`);
    // Page 5 is all maths letters, each two UTF-16 units: the cut must not halve one.
    const maths = [`a${'𝑥'.repeat(3000)}`];
    const run = await runViewer({ texts: { 1: ['  Alkanes\n', 'and   alkenes ', ''], 2: long, 3: [], 5: maths } });
    const pageText = (n: unknown, id: unknown) => page.mentorvalePageText?.(n, id);
    pageText(1, 1);
    pageText(2, 2);
    pageText(3, 3);
    pageText(4, 4);
    pageText(99, 'x');
    pageText('two', 5);
    pageText(5, 6);
    await waitUntil(() => {
      expect(run.messages.filter((m) => m.type === 'text')).toHaveLength(7);
    });
    const answers = run.messages.filter((m) => m.type === 'text');
    const byId = (id: unknown) => answers.find((m) => m.id === id);
    expect(byId(1)).toEqual({ type: 'text', id: 1, page: 1, text: 'Alkanes and alkenes', doc: 1 });
    const cut = String(byId(2)?.text);
    expect(cut).toHaveLength(3000);
    expect(cut.startsWith('word0 word1 word2')).toBe(true);
    expect(cut).not.toMatch(/\s\s/);
    expect([byId(3)?.text, byId(4)?.text]).toEqual(['', '']);
    expect(byId(6)?.text).toBe(`a${'𝑥'.repeat(2999)}`);
    // The page written back is always one of the document's.
    expect([byId('x'), byId(5)]).toEqual([
      { type: 'text', id: 'x', page: 10, text: '', doc: 1 },
      { type: 'text', id: 5, page: 1, text: '', doc: 1 },
    ]);
    page.mentorvaleGoTo?.(12);
    page.mentorvaleGoTo?.(2);
    expect(scrolled.mock.contexts).toEqual([run.slot(2)]);
  });

  it.each([
    ['pdf.js did not load', { withLibrary: false }, 'reader-not-loaded'],
    ['the file fails with a message', { open: () => Promise.reject(new Error('Missing PDF "https://files.example/notes.pdf".')) }, 'Missing PDF "https://files.example/notes.pdf".'],
    ['the file fails with an empty message', { open: () => Promise.reject(new Error('')) }, 'Error'],
  ])('reports an error when %s', async (_case, options, message) => {
    const run = await runViewer(options);
    expect(run.messages).toEqual([{ type: 'error', message, doc: 1 }]);
    // Ready all the same, so that the reader's calls are answered.
    expect(run.readies()).toBe(1);
  });

  it('never draws pages narrower than its floor when the frame has no width yet', async () => {
    const run = await runViewer({ innerWidth: 0 });
    expect([run.slot(1).style.width, run.slot(1).style.height]).toEqual(['200px', '267px']);
  });

  it('keeps an address that tries to end the script as data', () => {
    const html = buildPdfViewerHtml({ filesFrom: 'https://files.example/</script><b id="injected">x</b><script>alert(1)</script>\u2028', pdfjsBase: `${BASE}</script><i id="injected">` });
    // The settings block and the page's script.
    expect(html.match(/<\/script>/g)).toHaveLength(2);
    expect(html).not.toMatch(/<[bi] id/);
    const inert = parsed(html);
    expect(inert.getElementById('injected')).toBeNull();
    expect(inert.querySelectorAll('script')).toHaveLength(2);
  });
});

describe('the viewer page’s content policy', () => {
  /** The policy the page declares, directive by directive. */
  function declared(html: string): Record<string, string[]> {
    const meta = parsed(html).querySelector('meta[http-equiv="Content-Security-Policy"]');
    const entries = (meta?.getAttribute('content') ?? '').split(';').map((part) => part.trim().split(/\s+/));
    return Object.fromEntries(entries.map(([name = '', ...sources]): [string, string[]] => [name, sources]));
  }

  it('comes first in the head and runs only the page’s own scripts and pdf.js: no inline script, no eval', () => {
    const html = buildPdfViewerHtml({ filesFrom: FILE, pdfjsBase: BASE });
    expect(parsed(html).head.firstElementChild?.getAttribute('http-equiv')).toBe('Content-Security-Policy');
    const policy = declared(html);
    expect(policy['script-src']).toEqual([BRIDGE_SCRIPT_HASH, VIEWER_SCRIPT_HASH, BASE]);
    expect(policy).toMatchObject({
      'default-src': ["'none'"],
      // Its own style element only: no inline style attribute or other element.
      'style-src': [VIEWER_STYLE_HASH],
      'worker-src': ['blob:'],
      'connect-src': ['https://files.example'],
      'object-src': ["'none'"],
      'base-uri': ["'none'"],
      'frame-src': ["'none'"],
    });
  });

  it('allows the page’s script and style element by the hashes of their exact text', () => {
    const page = parsed(buildPdfViewerHtml({ filesFrom: FILE, pdfjsBase: BASE }));
    expect(page.querySelector('script:not([type])')?.textContent).toBe(VIEWER_SCRIPT);
    expect(VIEWER_SCRIPT_HASH).toBe(`'sha256-${createHash('sha256').update(VIEWER_SCRIPT).digest('base64')}'`);
    expect([...page.querySelectorAll('style')].map((style) => style.textContent)).toEqual([VIEWER_STYLE]);
    expect(VIEWER_STYLE_HASH).toBe(`'sha256-${createHash('sha256').update(VIEWER_STYLE).digest('base64')}'`);
  });

  it.each([
    ['an address that is no address fetches nothing', 'not a url', BASE, { 'connect-src': ["'none'"] }],
    ['quotes and separators in the addresses stay inside their sources', 'https://files.example/a";b.pdf', 'https://cdn.example/p;d,f\'s/', { 'connect-src': ['https://files.example'], 'script-src': [BRIDGE_SCRIPT_HASH, VIEWER_SCRIPT_HASH, 'https://cdn.example/p%3Bd%2Cf%27s/'] }],
  ])('%s', (_case, url, pdfjsBase, expected) => {
    expect(declared(buildPdfViewerHtml({ filesFrom: url, pdfjsBase }))).toMatchObject(expected);
    expect(viewerPolicy(url, pdfjsBase)).not.toContain('"');
  });
});

describe('viewer page settings', () => {
  it('writes values that hold no markup and no line ends', () => {
    const literal = scriptLiteral({ url: '</script><!-- \u2028\u2029' });
    expect(literal).not.toMatch(/[<\u2028\u2029]/);
    expect(JSON.parse(literal)).toEqual({ url: '</script><!-- \u2028\u2029' });
  });

  it.each([
    [undefined, 'https://app.example/exam/index.html', 'https://app.example/pdfjs/3.11.174/'],
    [undefined, 'mentorvale://localhost/index.html', 'mentorvale://localhost/pdfjs/3.11.174/'],
    ['https://cdn.example/pdfjs', 'https://app.example/', 'https://cdn.example/pdfjs/'],
  ])('takes pdf.js from %s on the page %s', (setting, page, base) => {
    expect(pdfjsBaseUrlFrom(setting, page)).toBe(base);
  });
});
