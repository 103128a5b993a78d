// The message bridge between a WebView frame and its owner. The frame's page posts through the
// FrameBridge object that the bridge script defines; the owner sends code for the bridge to run.

/** An inline document runs scripts with an opaque origin, so it can never reach the application. */
export const HTML_FRAME_SANDBOX = 'allow-scripts allow-popups';
export const ADDRESS_FRAME_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-popups allow-popups-to-escape-sandbox';

let instances = 0;

/** "mvwv1", "mvwv2", … over the page's lifetime. */
export function nextWebViewId(): string {
  instances += 1;
  return `mvwv${String(instances)}`;
}

/** The script placed in an inline document: FrameBridge.postMessage out, code from the parent in. */
export function bridgeScript(id: string): string {
  return `(function () {
  var id = ${JSON.stringify(id)};
  window.FrameBridge = {
    postMessage: function (value) {
      var data = typeof value === "string" ? value : JSON.stringify(value);
      window.parent.postMessage({ __mvWebView: id, data: data === undefined ? String(value) : data }, "*");
    }
  };
  window.addEventListener("message", function (event) {
    var message = event.data;
    if (event.source !== window.parent || !message || typeof message !== "object" || message.__mvInject !== id) return;
    (0, eval)(String(message.code));
  });
})();`;
}

function escapeAttribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** The inline document with a base element (when given) and the bridge right after its head tag. */
export function prepareHtml(html: string, baseUrl: string | undefined, id: string): string {
  const base = baseUrl ? `<base href="${escapeAttribute(baseUrl)}">` : '';
  const piece = `${base}<script>${bridgeScript(id)}</script>`;
  const head = /<head\b[^>]*>/i.exec(html);
  if (!head) return piece + html;
  const at = head.index + head[0].length;
  return html.slice(0, at) + piece + html.slice(at);
}

/**
 * What the owner takes from a message event: only events from its own frame; from those, a text
 * as it is and a bridge object of this instance by its data. Everything else is null.
 */
export function frameMessageData(event: Pick<MessageEvent, 'source' | 'data'>, frame: Window | null, id: string): string | null {
  if (frame === null || event.source !== frame) return null;
  const message: unknown = event.data;
  if (typeof message === 'string') return message;
  if (typeof message !== 'object' || message === null) return null;
  const bridged = message as { __mvWebView?: unknown; data?: unknown };
  return bridged.__mvWebView === id && typeof bridged.data === 'string' ? bridged.data : null;
}

/**
 * The address a frame may load: https only, and never the application's own origin, which the
 * frame's sandbox would otherwise let scripts escape from.
 */
export function frameAddress(uri: string, pageOrigin: string): URL | null {
  try {
    const url = new URL(uri);
    return url.protocol === 'https:' && url.origin !== pageOrigin ? url : null;
  } catch {
    return null;
  }
}
