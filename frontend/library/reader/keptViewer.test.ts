import { afterEach, describe, expect, it, vi } from 'vitest';
import { trackListeners } from '../../shell/testing/listeners';
import { waitUntil } from '../../shell/testing/wait';
import { createViewerHost, type LeaseRequest, type ViewerHost, warmViewerWhenIdle } from './keptViewer';

const FILES = 'http://127.0.0.1:4780/api';
const NOTES = 'http://127.0.0.1:4780/media/notes.pdf';
const BASE = 'https://app.example/pdfjs/3.11.174/';

let host: ViewerHost | null = null;
afterEach(() => {
  host?.dispose();
  host = null;
});

function newHost() {
  host = createViewerHost({ filesFrom: FILES, pdfjsBase: BASE });
  return host;
}

const frames = () => [...document.querySelectorAll<HTMLIFrameElement>('[data-pdf-viewer] iframe')];
const layerOf = (frame: HTMLIFrameElement) => frame.parentElement as HTMLElement;
const instanceOf = (frame: HTMLIFrameElement) => /data-frame="(mvwv\d+)"/.exec(frame.srcdoc)?.[1];

/** What the frame's page is sent: jsdom delivers posted messages a task later, so listening now hears them. */
function heardBy(frame: HTMLIFrameElement) {
  const calls: { name: string; args: unknown[] }[] = [];
  frame.contentWindow?.addEventListener('message', (event: MessageEvent<{ name: string; args: unknown[] }>) => {
    calls.push({ name: event.data.name, args: event.data.args });
  });
  return calls;
}

/** A message from the frame's page to the application, as its bridge posts it. */
function say(frame: HTMLIFrameElement, message: Record<string, unknown>, { source = frame.contentWindow, instance = instanceOf(frame) } = {}) {
  window.dispatchEvent(new MessageEvent('message', { data: { __mvWebView: instance, data: JSON.stringify(message) }, source }));
}

/** The frame's page says it takes calls, as it does once its script has run. */
const ready = (frame: HTMLIFrameElement) => {
  say(frame, { type: 'ready', doc: 0 });
};

/** A box in the reader the pages fill, at the size the test gives it. */
function slotAt(box: { left: number; top: number; width: number; height: number }) {
  const slot = document.createElement('div');
  let now = box;
  slot.getBoundingClientRect = () => ({ ...now, right: now.left + now.width, bottom: now.top + now.height, x: now.left, y: now.top }) as DOMRect;
  document.body.append(slot);
  return {
    slot,
    resize: (next: typeof box) => {
      now = next;
      window.dispatchEvent(new Event('resize'));
    },
  };
}

function request(slot: HTMLElement, overrides: Partial<LeaseRequest> = {}): LeaseRequest & { onMessage: ReturnType<typeof vi.fn> } {
  return { url: NOTES, startPage: 3, background: '#E2E8F0', slot, onMessage: vi.fn(), ...overrides } as LeaseRequest & { onMessage: ReturnType<typeof vi.fn> };
}

const look = (frame: HTMLIFrameElement) => {
  const layer = layerOf(frame);
  return { visibility: layer.style.visibility, opacity: layer.style.opacity, pointerEvents: layer.style.pointerEvents, inert: layer.hasAttribute('inert') };
};
const HIDDEN = { visibility: 'hidden', opacity: '1', pointerEvents: 'none', inert: true };
const OPENING = { visibility: 'visible', opacity: '0', pointerEvents: 'none', inert: false };
const SHOWN = { visibility: 'visible', opacity: '1', pointerEvents: 'auto', inert: false };

describe('the kept viewer frame', () => {
  it('starts once, hidden, sandboxed and allowed to fetch from the backend’s files only', () => {
    const viewers = newHost();
    viewers.warm();
    viewers.warm();
    expect(frames()).toHaveLength(1);
    const [frame] = frames();
    if (!frame) throw new Error('no frame');
    expect([frame.title, frame.getAttribute('sandbox')]).toEqual(['Content', 'allow-scripts allow-popups']);
    expect(frame.srcdoc).toContain('connect-src http://127.0.0.1:4780;');
    expect(frame.srcdoc).toContain(`"pdfjs":"${BASE}"`);
    expect(look(frame)).toEqual(HIDDEN);
  });

  it('is started when the application is idle', async () => {
    const viewers = newHost();
    warmViewerWhenIdle(viewers);
    expect(frames()).toHaveLength(0);
    await waitUntil(() => {
      expect(frames()).toHaveLength(1);
    });
  });

  it('lies over the reader’s box, see-through until its document is open, and takes only what its page says about that document', async () => {
    const viewers = newHost();
    viewers.warm();
    const [frame] = frames() as [HTMLIFrameElement];
    const calls = heardBy(frame);
    ready(frame);
    const { slot } = slotAt({ left: 0, top: 64, width: 900, height: 700 });
    const wanted = request(slot, { startPage: null });
    const lease = viewers.lease(wanted);
    expect(frames()).toEqual([frame]);
    const layer = layerOf(frame).style;
    expect([layer.left, layer.top, layer.width, layer.height]).toEqual(['0px', '64px', '900px', '700px']);
    expect(look(frame)).toEqual(OPENING);

    lease.start(3);
    say(frame, { type: 'loaded', total: 10, doc: 2 });
    say(frame, { type: 'loaded', total: 10, doc: 1 }, { source: window });
    say(frame, { type: 'loaded', total: 10, doc: 1 }, { instance: 'mvwv999' });
    expect(wanted.onMessage).not.toHaveBeenCalled();
    expect(look(frame)).toEqual(OPENING);
    say(frame, { type: 'loaded', total: 10, doc: 1 });
    expect(wanted.onMessage).toHaveBeenCalledWith('{"type":"loaded","total":10,"doc":1}');
    expect(look(frame)).toEqual(SHOWN);

    lease.callPage({ name: 'mentorvaleGoTo', args: [1] });
    lease.release();
    lease.callPage({ name: 'mentorvaleGoTo', args: [2] });
    expect(look(frame)).toEqual(HIDDEN);
    await waitUntil(() => {
      expect(calls).toEqual([
        { name: 'mentorvaleOpen', args: [1, NOTES, 0, '#E2E8F0', 900] },
        { name: 'mentorvaleStart', args: [1, 3] },
        { name: 'mentorvaleGoTo', args: [1] },
        { name: 'mentorvaleClose', args: [1] },
      ]);
    });
    say(frame, { type: 'page', page: 4, total: 10, doc: 1 });
    expect(wanted.onMessage).toHaveBeenCalledTimes(1);
  });

  it('holds calls until a new frame’s page takes them, feeds the next document to the same frame, and nothing of the first reaches its reader', async () => {
    const viewers = newHost();
    const first = slotAt({ left: 0, top: 0, width: 800, height: 600 });
    const firstAsked = request(first.slot);
    viewers.lease(firstAsked).release();
    const [frame] = frames() as [HTMLIFrameElement];
    const calls = heardBy(frame);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls).toEqual([]);
    ready(frame);
    await waitUntil(() => {
      expect(calls).toEqual([
        { name: 'mentorvaleOpen', args: [1, NOTES, 3, '#E2E8F0', 800] },
        { name: 'mentorvaleClose', args: [1] },
      ]);
    });
    const second = slotAt({ left: 0, top: 80, width: 1000, height: 600 });
    const secondAsked = request(second.slot, { url: 'http://127.0.0.1:4780/media/other.pdf', startPage: 1, background: '#0B1220' });
    viewers.lease(secondAsked);
    expect(frames()).toEqual([frame]);
    say(frame, { type: 'page', page: 2, total: 10, doc: 1 });
    say(frame, { type: 'page', page: 1, total: 4, doc: 2 });
    expect(firstAsked.onMessage).not.toHaveBeenCalled();
    expect(secondAsked.onMessage.mock.calls).toEqual([['{"type":"page","page":1,"total":4,"doc":2}']]);
    await waitUntil(() => {
      expect(calls.at(-1)).toEqual({ name: 'mentorvaleOpen', args: [2, 'http://127.0.0.1:4780/media/other.pdf', 1, '#0B1220', 1000] });
    });
  });

  it('hides while its reader’s screen is not displayed and follows its box when it changes', () => {
    const viewers = newHost();
    const { slot, resize } = slotAt({ left: 0, top: 0, width: 800, height: 600 });
    viewers.lease(request(slot));
    const [frame] = frames() as [HTMLIFrameElement];
    say(frame, { type: 'loaded', total: 10, doc: 1 });
    resize({ left: 0, top: 0, width: 0, height: 0 });
    expect(look(frame)).toEqual(HIDDEN);
    resize({ left: 0, top: 90, width: 640, height: 500 });
    expect(look(frame)).toEqual(SHOWN);
    expect(layerOf(frame).style.top).toBe('90px');
  });

  it.each([
    [
      'a frame that did not answer in time',
      (viewers: ViewerHost, slot: HTMLElement) => {
        viewers.lease(request(slot)).release(true);
      },
    ],
    [
      'a frame without pdf.js',
      (viewers: ViewerHost, slot: HTMLElement) => {
        const lease = viewers.lease(request(slot));
        say(frames()[0] as HTMLIFrameElement, { type: 'error', message: 'reader-not-loaded', doc: 1 });
        lease.release();
      },
    ],
    [
      'a frame for another server’s files',
      (viewers: ViewerHost, slot: HTMLElement) => {
        viewers.lease(request(slot, { url: 'https://files.example/notes.pdf' })).release();
      },
    ],
  ])('is not kept after %s: the next reader gets a fresh one', (_case, before) => {
    const viewers = newHost();
    const { slot } = slotAt({ left: 0, top: 0, width: 800, height: 600 });
    before(viewers, slot);
    const old = frames();
    viewers.lease(request(slot));
    expect(frames()).toHaveLength(1);
    expect(frames()[0]).not.toBe(old[0]);
  });

  it('gives a second reader open at the same time a frame of its own, gone when it closes', () => {
    const viewers = newHost();
    const { slot } = slotAt({ left: 0, top: 0, width: 800, height: 600 });
    const below = viewers.lease(request(slot));
    const above = viewers.lease(request(slot));
    expect(frames()).toHaveLength(2);
    above.release();
    below.release();
    expect(frames()).toHaveLength(1);
  });

  it('leaves nothing behind however often readers open and close', () => {
    const viewers = newHost();
    const listeners = trackListeners();
    const { slot } = slotAt({ left: 0, top: 0, width: 800, height: 600 });
    let doc = 0;
    const cycle = () => {
      const lease = viewers.lease(request(slot));
      doc += 1;
      say(frames()[0] as HTMLIFrameElement, { type: 'loaded', total: 10, doc });
      lease.release();
    };
    cycle();
    const after = { listeners: listeners.live(), nodes: document.body.querySelectorAll('*').length };
    for (let i = 0; i < 5; i += 1) cycle();
    expect({ listeners: listeners.live(), nodes: document.body.querySelectorAll('*').length }).toEqual(after);
    listeners.stop();
  });
});
