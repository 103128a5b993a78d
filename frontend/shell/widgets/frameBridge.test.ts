// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { bridgeScript, frameAddress, frameMessageData, nextWebViewId, prepareHtml } from './frameBridge';

describe('nextWebViewId', () => {
  it('counts up over the page’s lifetime', () => {
    const first = Number(nextWebViewId().slice(4));
    expect(nextWebViewId()).toBe(`mvwv${String(first + 1)}`);
  });
});

describe('prepareHtml', () => {
  const bridge = `<script>${bridgeScript('mvwv9')}</script>`;
  it.each([
    ['after the first head tag', '<html><head><title>x</title></head><body></body></html>', undefined, `<html><head>${bridge}<title>x</title></head><body></body></html>`],
    ['after a head tag in any case, with attributes', '<HTML><HEAD lang="en"><meta charset="utf-8"></HEAD>', undefined, `<HTML><HEAD lang="en">${bridge}<meta charset="utf-8"></HEAD>`],
    ['at the very start without a head', '<body><header>Hi</header></body>', undefined, `${bridge}<body><header>Hi</header></body>`],
    ['with the base element first', '<head></head>', 'https://cdn.example/viewer/', `<head><base href="https://cdn.example/viewer/">${bridge}</head>`],
    ['with the base address kept inside its attribute', '', 'https://x.example/"><script>alert(1)</script>', `<base href="https://x.example/&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;">${bridge}`],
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
  /** Runs the script against a stand-in frame window. */
  function runBridge(id: string) {
    const parent = { postMessage: vi.fn() };
    const listeners: ((event: { source: unknown; data: unknown }) => void)[] = [];
    const frameWindow: { parent: typeof parent; FrameBridge?: { postMessage: (value: unknown) => void }; addEventListener: (type: string, listener: (typeof listeners)[number]) => void } = {
      parent,
      addEventListener: (_type, listener) => listeners.push(listener),
    };
    // eslint-disable-next-line @typescript-eslint/no-implied-eval -- the script under test is our own text
    const run = new Function('window', bridgeScript(id)) as (window: unknown) => void;
    run(frameWindow);
    const deliver = (source: unknown, data: unknown) => {
      for (const listener of listeners) listener({ source, data });
    };
    return { parent, frameWindow, deliver };
  }

  it('posts the page’s values to the parent as text, tagged with the instance', () => {
    const { parent, frameWindow } = runBridge('mvwv5');
    frameWindow.FrameBridge?.postMessage('page 3');
    frameWindow.FrameBridge?.postMessage({ page: 3 });
    expect(parent.postMessage.mock.calls).toEqual([
      [{ __mvWebView: 'mvwv5', data: 'page 3' }, '*'],
      [{ __mvWebView: 'mvwv5', data: '{"page":3}' }, '*'],
    ]);
  });

  it('runs code only from the parent and only for its own instance', () => {
    const { parent, deliver } = runBridge('mvwv6');
    const probe = vi.fn();
    vi.stubGlobal('__bridgeProbe', probe);
    deliver(parent, { __mvInject: 'mvwv7', code: '__bridgeProbe("other instance")' });
    deliver({}, { __mvInject: 'mvwv6', code: '__bridgeProbe("not the parent")' });
    deliver(parent, 'plain text');
    deliver(parent, { __mvInject: 'mvwv6', code: '__bridgeProbe("ran")' });
    expect(probe.mock.calls).toEqual([['ran']]);
  });
});
