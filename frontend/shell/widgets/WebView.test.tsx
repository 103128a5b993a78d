import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef, useLayoutEffect } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { WebView, type WebViewHandle } from './WebView';

const frameOf = (title: string) => screen.getByTitle<HTMLIFrameElement>(title);

function post(source: Window | null, data: unknown): void {
  act(() => {
    window.dispatchEvent(new MessageEvent('message', { data, source }));
  });
}

describe('WebView', () => {
  it('shows an inline document with the bridge in a frame that cannot reach the application', () => {
    render(<WebView source={{ html: '<html><head></head><body>Page</body></html>', baseUrl: 'https://cdn.example/' }} scrollEnabled={false} />);
    const frame = frameOf('Content');
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts allow-popups');
    expect(frame.getAttribute('scrolling')).toBe('no');
    expect(frame.srcdoc).toMatch(/^<html><head><base href="https:\/\/cdn\.example\/"><script data-frame="mvwv\d+">\(function \(\) \{/);
    expect(frame.srcdoc.endsWith('</head><body>Page</body></html>')).toBe(true);
  });

  it('shows an https address in its own sandbox', () => {
    render(<WebView source={{ uri: 'https://www.youtube-nocookie.com/embed/abc' }} />);
    const frame = frameOf('Web page');
    expect(frame.getAttribute('src')).toBe('https://www.youtube-nocookie.com/embed/abc');
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts allow-same-origin allow-forms allow-popups allow-popups-to-escape-sandbox');
    expect(frame.getAttribute('scrolling')).toBe('auto');
  });

  it.each([['http://example.com/'], ['javascript:alert(1)'], [`${window.location.origin}/index.html`]])('refuses to load %s', (uri) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    render(<WebView source={{ uri }} />);
    expect(frameOf('Web page').hasAttribute('src')).toBe(false);
    expect(console.warn).toHaveBeenCalledWith('[WebView] Refused to show an address that is not https:', uri);
  });

  it('passes on messages from its own frame only', () => {
    const onMessage = vi.fn();
    render(
      <>
        <WebView source={{ html: '<p>one</p>' }} onMessage={onMessage} />
        <WebView source={{ html: '<p>two</p>' }} />
      </>,
    );
    const [mine, theirs] = screen.getAllByTitle('Content') as [HTMLIFrameElement, HTMLIFrameElement];
    const id = /<script data-frame="(mvwv\d+)">/.exec(mine.srcdoc)?.[1];
    const otherId = /<script data-frame="(mvwv\d+)">/.exec(theirs.srcdoc)?.[1];
    post(mine.contentWindow, { __mvWebView: id, data: 'page 1' });
    post(mine.contentWindow, 'plain');
    post(mine.contentWindow, { __mvWebView: otherId, data: 'not mine' });
    post(theirs.contentWindow, 'from the other frame');
    post(window, 'from the page itself');
    expect(onMessage.mock.calls).toEqual([[{ nativeEvent: { data: 'page 1' } }], [{ nativeEvent: { data: 'plain' } }]]);
  });

  it('hears a message that the frame posts as soon as it is in the page', () => {
    // A frame's first script may run before passive effects; a layout effect of a later sibling
    // runs at that moment too.
    function FrameScriptRunsNow() {
      useLayoutEffect(() => {
        const frame = document.querySelector('iframe');
        window.dispatchEvent(new MessageEvent('message', { data: 'first words', source: frame?.contentWindow ?? null }));
      }, []);
      return null;
    }
    const onMessage = vi.fn();
    render(
      <>
        <WebView source={{ html: '<p>x</p>' }} onMessage={onMessage} />
        <FrameScriptRunsNow />
      </>,
    );
    expect(onMessage).toHaveBeenCalledWith({ nativeEvent: { data: 'first words' } });
  });

  it('sends page calls and messages to the frame’s window; a web address takes no page calls', () => {
    const inline = createRef<WebViewHandle>();
    const address = createRef<WebViewHandle>();
    render(
      <>
        <WebView ref={inline} source={{ html: '' }} />
        <WebView ref={address} source={{ uri: 'https://viewer.example/doc?id=1' }} />
      </>,
    );
    const inlineFrame = frameOf('Content');
    const inlinePost = vi.spyOn(inlineFrame.contentWindow as Window, 'postMessage');
    const addressPost = vi.spyOn(frameOf('Web page').contentWindow as Window, 'postMessage');
    inline.current?.callPage({ name: 'mentorvaleGoTo', args: [2] });
    inline.current?.postMessage({ page: 2 });
    address.current?.callPage({ name: 'mentorvaleGoTo', args: [2] });
    address.current?.postMessage('hello');
    const id = /<script data-frame="(mvwv\d+)">/.exec(inlineFrame.srcdoc)?.[1];
    expect(id).toBeDefined();
    expect(inlinePost.mock.calls).toEqual([
      [{ __mvCall: id, name: 'mentorvaleGoTo', args: [2] }, '*'],
      [{ page: 2 }, '*'],
    ]);
    expect(addressPost.mock.calls).toEqual([['hello', 'https://viewer.example']]);
  });

  it('shows the loading view until the frame has loaded, then reports the load', () => {
    const calls: string[] = [];
    render(
      <WebView
        source={{ html: '<p>x</p>' }}
        startInLoadingState
        renderLoading={() => <span>Loading…</span>}
        onLoad={(event) => calls.push(`load ${JSON.stringify(event)}`)}
        onLoadEnd={(event) => calls.push(`end ${JSON.stringify(event)}`)}
      />,
    );
    expect(screen.getByText('Loading…')).toBeDefined();
    fireEvent.load(frameOf('Content'));
    expect(screen.queryByText('Loading…')).toBeNull();
    expect(calls).toEqual(['load {"nativeEvent":{}}', 'end {"nativeEvent":{}}']);
  });
});
