// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { createHash } from 'node:crypto';
import { BRIDGE_SCRIPT, BRIDGE_SCRIPT_HASH, frameAddress, frameMessageData, nextWebViewId, pageCallMessage, prepareHtml } from './frameBridge';

describe('nextWebViewId', () => {
  it('counts up over the page’s lifetime', () => {
    const first = Number(nextWebViewId().slice(4));
    expect(nextWebViewId()).toBe(`mvwv${String(first + 1)}`);
  });
});

describe('prepareHtml', () => {
  const bridge = `<script data-frame="mvwv9">${BRIDGE_SCRIPT}</script>`;
  it.each([
    ['after the first head tag', '<html><head><title>x</title></head><body></body></html>', undefined, `<html><head>${bridge}<title>x</title></head><body></body></html>`],
    ['after a head tag in any case, with attributes', '<HTML><HEAD lang="en"><meta charset="utf-8"></HEAD>', undefined, `<HTML><HEAD lang="en">${bridge}<meta charset="utf-8"></HEAD>`],
    ['at the very start without a head', '<body><header>Hi</header></body>', undefined, `${bridge}<body><header>Hi</header></body>`],
    ['with the base element first', '<head></head>', 'https://cdn.example/viewer/', `<head><base href="https://cdn.example/viewer/">${bridge}</head>`],
    ['with the base address kept inside its attribute', '', 'https://x.example/"><script>alert(1)</script>', `<base href="https://x.example/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;">${bridge}`],
    [
      'after the content policy that opens the head, so that it governs the bridge',
      '<head>\n<meta http-equiv="Content-Security-Policy" content="script-src \'none\'"><meta charset="utf-8">',
      undefined,
      `<head>\n<meta http-equiv="Content-Security-Policy" content="script-src 'none'">${bridge}<meta charset="utf-8">`,
    ],
  ])('puts the bridge %s', (_name, html, baseUrl, expected) => {
    expect(prepareHtml(html, baseUrl, 'mvwv9')).toBe(expected);
  });
});

describe('frameMessageData', () => {
  const own = { name: 'own frame' } as unknown as Window;
  const other = { name: 'another frame' } as unknown as Window;
  it.each([
    ['a bridge message of this instance', own, { __mvWebView: 'mvwv3', data: '{"page":2}' }, '{"page":2}'],
    ['a plain text message', own, 'ready', 'ready'],
    ['a bridge message of another instance', own, { __mvWebView: 'mvwv4', data: 'x' }, null],
    ['an object that is not a bridge message', own, { type: 'resize' }, null],
    ['a number', own, 42, null],
    ['a text from another frame', other, 'ready', null],
    ['a bridge message from another frame', other, { __mvWebView: 'mvwv3', data: 'x' }, null],
  ])('%s', (_name, source, data, taken) => {
    expect(frameMessageData({ source, data }, own, 'mvwv3')).toBe(taken);
  });

  it('takes nothing before the frame exists', () => {
    expect(frameMessageData({ source: null, data: 'ready' }, null, 'mvwv3')).toBeNull();
  });
});

describe('frameAddress', () => {
  it.each([
    ['https://www.youtube-nocookie.com/embed/abc', 'https://www.youtube-nocookie.com/embed/abc'],
    ['http://example.com/', null],
    ['javascript:alert(1)', null],
    ['mentorvale://localhost/index.html', null],
    ['https://app.example/index.html', null],
    ['not an address', null],
  ])('%s → %s', (uri, href) => {
    expect(frameAddress(uri, 'https://app.example')?.href ?? null).toBe(href);
  });
});

describe('the bridge script', () => {
  /** Runs the script against a stand-in frame window, as the element with `data-frame` = `id`. */
  function runBridge(id: string | null) {
    const parent = { postMessage: vi.fn() };
    const listeners: ((event: { source: unknown; data: unknown }) => void)[] = [];
    const frameWindow: Record<string, unknown> & { parent: typeof parent; FrameBridge?: { postMessage: (value: unknown) => void } } = {
      parent,
      addEventListener: (_type: string, listener: (typeof listeners)[number]) => listeners.push(listener),
    };
    const element = { getAttribute: (name: string) => (name === 'data-frame' ? id : null) };
    // eslint-disable-next-line @typescript-eslint/no-implied-eval -- the script under test is our own text
    const run = new Function('window', 'document', BRIDGE_SCRIPT) as (window: unknown, document: unknown) => void;
    run(frameWindow, { currentScript: element });
    const deliver = (source: unknown, data: unknown) => {
      for (const listener of listeners) listener({ source, data });
    };
    return { parent, frameWindow, deliver };
  }

  it('is the text its hash names', () => {
    expect(BRIDGE_SCRIPT_HASH).toBe(`'sha256-${createHash('sha256').update(BRIDGE_SCRIPT).digest('base64')}'`);
  });

  it('posts the page’s values to the parent as text, tagged with the instance', () => {
    const { parent, frameWindow } = runBridge('mvwv5');
    frameWindow.FrameBridge?.postMessage('page 3');
    frameWindow.FrameBridge?.postMessage({ page: 3 });
    expect(parent.postMessage.mock.calls).toEqual([
      [{ __mvWebView: 'mvwv5', data: 'page 3' }, '*'],
      [{ __mvWebView: 'mvwv5', data: '{"page":3}' }, '*'],
    ]);
  });

  it('calls the page’s own functions, only for the parent and its own instance', () => {
    const { parent, frameWindow, deliver } = runBridge('mvwv6');
    const goTo = vi.fn();
    const play = vi.fn(function (this: unknown) {
      return this;
    });
    const player = { play };
    const elsewhere = vi.fn();
    Object.assign(frameWindow, { mentorvaleGoTo: goTo, mentorvalePlayer: player, open: elsewhere, mentorvaleNothing: 'not a function' });
    deliver(parent, pageCallMessage('mvwv7', { name: 'mentorvaleGoTo', args: [1] }));
    deliver({}, pageCallMessage('mvwv6', { name: 'mentorvaleGoTo', args: [2] }));
    deliver(parent, 'plain text');
    deliver(parent, { __mvCall: 'mvwv6', name: 'mentorvaleGoTo', args: 'not a list' });
    deliver(parent, pageCallMessage('mvwv6', { name: 'open', args: [] }));
    deliver(parent, pageCallMessage('mvwv6', { name: 'mentorvaleNothing', args: [] }));
    deliver(parent, pageCallMessage('mvwv6', { name: 'mentorvaleMissing.play', args: [] }));
    deliver(parent, pageCallMessage('mvwv6', { name: 'mentorvaleGoTo', args: [3, Number.NaN, true, 'https://files.example/a.pdf'] }));
    deliver(parent, pageCallMessage('mvwv6', { name: 'mentorvalePlayer.play', args: [] }));
    expect(goTo.mock.calls).toEqual([[3, 0, true, 'https://files.example/a.pdf']]);
    expect(play.mock.results.map((result) => result.value as unknown)).toEqual([player]);
    expect(elsewhere).not.toHaveBeenCalled();
  });

  it('takes no calls when its element names no instance', () => {
    const { parent, frameWindow, deliver } = runBridge(null);
    const goTo = vi.fn();
    frameWindow.mentorvaleGoTo = goTo;
    deliver(parent, { __mvCall: null, name: 'mentorvaleGoTo', args: [1] });
    expect(goTo).not.toHaveBeenCalled();
  });
});
