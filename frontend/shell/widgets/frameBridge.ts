// The message bridge between a WebView frame and its owner. The frame's page posts through the
// FrameBridge object that the bridge script defines; the owner calls the page's own functions
// through it.

/** An inline document runs scripts with an opaque origin, so it can never reach the application. */
export const HTML_FRAME_SANDBOX = 'allow-scripts allow-popups';
export const ADDRESS_FRAME_SANDBOX = 'allow-scripts allow-same-origin allow-forms allow-popups allow-popups-to-escape-sandbox';

let instances = 0;

/** "mvwv1", "mvwv2", … over the page's lifetime. */
export function nextWebViewId(): string {
  instances += 1;
  return `mvwv${String(instances)}`;
}

/** A call into an inline document's page: a function it defines, by name, and plain arguments. */
export interface PageCall {
  /** "mentorvale…" on the page's window, or one dot below it ("mentorvalePlayer.play"). */
  name: string;
  /** Data only: the page's function reads them as values, never as code. */
  args: readonly (number | boolean | string)[];
}

/** The names a page call may reach: the page's own functions, never the window's. */
export const PAGE_CALL_NAME = /^mentorvale[A-Za-z]*(\.[A-Za-z]+)?$/;

/**
 * The script placed in an inline document: FrameBridge.postMessage out, page calls from the parent
 * in. It is the same text in every frame (the instance comes from its element's data-frame
 * attribute), so the page's content policy can name it by its hash; it never evaluates code.
 */
export const BRIDGE_SCRIPT = `(function () {
  "use strict";
  var element = document.currentScript;
  var id = element ? element.getAttribute("data-frame") : null;
  var NAME = ${String(PAGE_CALL_NAME)};
  window.FrameBridge = {
    postMessage: function (value) {
      var data = typeof value === "string" ? value : JSON.stringify(value);
      window.parent.postMessage({ __mvWebView: id, data: data === undefined ? String(value) : data }, "*");
    }
  };
  window.addEventListener("message", function (event) {
    var message = event.data;
    if (id === null || event.source !== window.parent || !message || typeof message !== "object" || message.__mvCall !== id) return;
    if (typeof message.name !== "string" || !NAME.test(message.name) || !Array.isArray(message.args)) return;
    var path = message.name.split(".");
    var owner = path.length > 1 ? window[path[0]] : window;
    var target = owner ? owner[path[path.length - 1]] : undefined;
    if (typeof target === "function") target.apply(owner, message.args);
  });
})();`;

/** The script's SHA-256 as a content-policy source; a test holds it to the text. */
export const BRIDGE_SCRIPT_HASH = "'sha256-rQa7+QVodVe8yunu7tnWNCzbbVCNGUWr70nw4w6R4ks='";

/** The message that makes the bridge of instance `id` call a function of its page. */
export function pageCallMessage(id: string, call: PageCall): { __mvCall: string; name: string; args: (number | boolean | string)[] } {
  return { __mvCall: id, name: call.name, args: call.args.map((value) => (typeof value !== 'number' || Number.isFinite(value) ? value : 0)) };
}

function escapeAttribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

// A content policy that opens the head governs the bridge too, so the bridge goes after it.
const HEAD_START = /<head\b[^>]*>(\s*<meta\s+http-equiv=["']?content-security-policy["']?[^>]*>)?/i;

/**
 * The inline document with a base element (when given) and the bridge right after its head tag,
 * or after the content-policy element that opens the head.
 */
export function prepareHtml(html: string, baseUrl: string | undefined, id: string): string {
  const base = baseUrl ? `<base href="${escapeAttribute(baseUrl)}">` : '';
  const piece = `${base}<script data-frame="${escapeAttribute(id)}">${BRIDGE_SCRIPT}</script>`;
  const head = HEAD_START.exec(html);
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
