import { type CSSProperties, type ReactNode, type Ref, useEffect, useImperativeHandle, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ADDRESS_FRAME_SANDBOX, frameAddress, frameMessageData, HTML_FRAME_SANDBOX, nextWebViewId, type PageCall, pageCallMessage, prepareHtml } from './frameBridge';

export type WebViewSource = { html?: string; baseUrl?: string } | { uri: string };

export interface WebViewMessageEvent {
  nativeEvent: { data: string };
}

export interface WebViewLoadEvent {
  nativeEvent: Record<string, never>;
}

export interface WebViewHandle {
  /** Calls a function of an inline document's page through its bridge; a web address has none. */
  callPage: (call: PageCall) => void;
  /** Posts the message to the frame's window as it is. */
  postMessage: (message: unknown) => void;
  reload: () => void;
  goBack: () => void;
  goForward: () => void;
  stopLoading: () => void;
}

export interface WebViewProps {
  source?: WebViewSource;
  onMessage?: (event: WebViewMessageEvent) => void;
  onLoad?: (event: WebViewLoadEvent) => void;
  onLoadEnd?: (event: WebViewLoadEvent) => void;
  style?: CSSProperties;
  startInLoadingState?: boolean;
  renderLoading?: () => ReactNode;
  scrollEnabled?: boolean;
  ref?: Ref<WebViewHandle>;
}

const frameLook: CSSProperties = { display: 'block', border: 'none', width: '100%', height: '100%', background: 'transparent' };
const nothing = () => undefined;

/** A sandboxed frame showing a page given as HTML text or an outside https address. */
export function WebView({ source = {}, onMessage, onLoad, onLoadEnd, style, startInLoadingState = false, renderLoading, scrollEnabled = true, ref }: WebViewProps) {
  const [id] = useState(nextWebViewId);
  const [loading, setLoading] = useState(startInLoadingState);
  const frame = useRef<HTMLIFrameElement>(null);

  const uri = 'uri' in source ? source.uri : null;
  const html = 'uri' in source ? null : (source.html ?? '');
  const baseUrl = 'uri' in source ? undefined : source.baseUrl;
  const address = useMemo(() => (uri === null ? null : frameAddress(uri, window.location.origin)), [uri]);
  const inlineDocument = useMemo(() => (html === null ? null : prepareHtml(html, baseUrl, id)), [html, baseUrl, id]);

  useEffect(() => {
    if (uri !== null && address === null) console.warn('[WebView] Refused to show an address that is not https:', uri);
  }, [uri, address]);

  const latest = useRef({ onMessage, onLoad, onLoadEnd });
  useLayoutEffect(() => {
    latest.current = { onMessage, onLoad, onLoadEnd };
  });

  // Listening from the commit on: a frame's first script can run before passive effects do.
  useLayoutEffect(() => {
    const listener = (event: MessageEvent) => {
      const data = frameMessageData(event, frame.current?.contentWindow ?? null, id);
      if (data !== null) latest.current.onMessage?.({ nativeEvent: { data } });
    };
    window.addEventListener('message', listener);
    return () => {
      window.removeEventListener('message', listener);
    };
  }, [id]);

  // An inline document has an opaque origin, so only "*" reaches it; an address gets its own origin.
  const targetOrigin = address ? address.origin : '*';

  useImperativeHandle(
    ref,
    () => ({
      callPage: (call) => {
        if (inlineDocument !== null) frame.current?.contentWindow?.postMessage(pageCallMessage(id, call), '*');
      },
      postMessage: (message) => {
        frame.current?.contentWindow?.postMessage(message, targetOrigin);
      },
      reload: () => {
        const element = frame.current;
        if (!element) return;
        if (inlineDocument !== null) {
          element.srcdoc = inlineDocument;
        } else {
          const current = element.src;
          element.src = current;
        }
      },
      goBack: nothing,
      goForward: nothing,
      stopLoading: nothing,
    }),
    [inlineDocument, id, targetOrigin],
  );

  // Deprecated in the standard, still the one switch that frames honour for their scroll bars.
  const scrolling: Record<string, string> = { scrolling: scrollEnabled ? 'auto' : 'no' };

  const loaded = () => {
    setLoading(false);
    latest.current.onLoad?.({ nativeEvent: {} });
    latest.current.onLoadEnd?.({ nativeEvent: {} });
  };

  return (
    <div style={{ position: 'relative', overflow: 'hidden', ...style }}>
      {inlineDocument !== null ? (
        <iframe ref={frame} title="Content" srcDoc={inlineDocument} sandbox={HTML_FRAME_SANDBOX} {...scrolling} style={frameLook} onLoad={loaded} />
      ) : (
        <iframe ref={frame} title="Web page" src={address?.href} sandbox={ADDRESS_FRAME_SANDBOX} {...scrolling} style={frameLook} onLoad={loaded} />
      )}
      {loading && renderLoading?.()}
    </div>
  );
}
