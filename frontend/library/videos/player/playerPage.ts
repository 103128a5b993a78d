// The page that holds the video site's player inside the lesson player's sandboxed frame. It loads
// the player interface script, makes one player and talks to the owner through one-line JSON
// messages ("ready", "state", "error", "time"); the owner calls back through `mentorvalePlayer`.
import { scriptLiteral } from '../../reader/viewerPage';
import { YOUTUBE_IFRAME_API_URL } from '../../../shell/session/config';

export interface PlayerPageOptions {
  videoId: string;
  /** Whole seconds to start at; 0 for the beginning. */
  start?: number;
  apiUrl?: string;
}

export type PlayerMessage =
  | { type: 'ready' }
  | { type: 'state'; code: number }
  | { type: 'error'; code: string }
  | { type: 'time'; id: number; time: number; duration: number; url: string; muted: boolean; volume: number; rate: number };

/** A message of the player page, or null for anything else. */
export function parsePlayerMessage(text: string): PlayerMessage | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const message = value as Record<string, unknown>;
  switch (message.type) {
    case 'ready':
      return { type: 'ready' };
    case 'state':
      return typeof message.code === 'number' ? { type: 'state', code: message.code } : null;
    case 'error':
      return { type: 'error', code: typeof message.code === 'number' || typeof message.code === 'string' ? String(message.code) : '' };
    case 'time':
      return typeof message.id === 'number'
        ? {
            type: 'time',
            id: message.id,
            time: Number(message.time),
            duration: Number(message.duration),
            url: typeof message.url === 'string' ? message.url : '',
            muted: message.muted === true,
            volume: typeof message.volume === 'number' ? message.volume : 100,
            rate: typeof message.rate === 'number' ? message.rate : 1,
          }
        : null;
    default:
      return null;
  }
}

/** The player variables: inline playback, no related videos, and a start only when there is one. */
export function playerVars(start: number): Record<string, number> {
  const whole = Number.isFinite(start) ? Math.floor(start) : 0;
  return whole !== 0 ? { playsinline: 1, rel: 0, start: whole } : { playsinline: 1, rel: 0 };
}

/** Code for the page: one operation of its player, a no-op before the page has one. */
export function playerCall(operation: 'play' | 'pause'): string;
export function playerCall(operation: 'seek', seconds: number, allowAhead: boolean): string;
export function playerCall(operation: 'read', id: number): string;
export function playerCall(operation: string, ...args: (number | boolean)[]): string {
  const list = args.map((value) => (typeof value === 'boolean' ? String(value) : String(Number.isFinite(value) ? value : 0))).join(', ');
  return `if (window.mentorvalePlayer) window.mentorvalePlayer.${operation}(${list});`;
}

/** The complete page. Outside values reach it only as script literals. */
export function buildPlayerPage({ videoId, start = 0, apiUrl = YOUTUBE_IFRAME_API_URL }: PlayerPageOptions): string {
  const settings = { videoId, vars: playerVars(start), api: apiUrl };
  return `<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<style>html, body, #box { margin: 0; padding: 0; width: 100%; height: 100%; background: #000; overflow: hidden; }</style>
<script>
(function () {
  "use strict";
  var SETTINGS = ${scriptLiteral(settings)};
  var player = null;
  var ready = false;
  function send(value) { window.FrameBridge.postMessage(JSON.stringify(value)); }
  // One loading promise for the page: later players wait for the same script.
  function loadInterface() {
    if (window.__mvYouTubeLoading) return window.__mvYouTubeLoading;
    window.__mvYouTubeLoading = new Promise(function (resolve) {
      if (window.YT && typeof window.YT.Player === "function") { resolve(); return; }
      var previous = window.onYouTubeIframeAPIReady;
      window.onYouTubeIframeAPIReady = function () {
        if (typeof previous === "function") { try { previous(); } catch (e) {} }
        resolve();
      };
      var script = document.createElement("script");
      script.src = SETTINGS.api;
      document.head.appendChild(script);
    });
    return window.__mvYouTubeLoading;
  }
  function read(name, fallback) {
    try { var value = ready && player ? player[name]() : fallback; return value === undefined ? fallback : value; } catch (e) { return fallback; }
  }
  window.mentorvalePlayer = {
    play: function () { if (ready) player.playVideo(); },
    pause: function () { if (ready) player.pauseVideo(); },
    seek: function (seconds, ahead) { if (ready) player.seekTo(seconds, ahead); },
    read: function (id) {
      send({ type: "time", id: id, time: read("getCurrentTime", 0), duration: read("getDuration", 0), url: read("getVideoUrl", ""),
        muted: read("isMuted", false), volume: read("getVolume", 100), rate: read("getPlaybackRate", 1) });
    }
  };
  function create() {
    var box = document.getElementById("box");
    if (!box) return;
    var holder = document.createElement("div");
    box.appendChild(holder);
    player = new window.YT.Player(holder, {
      videoId: SETTINGS.videoId,
      width: "100%",
      height: "100%",
      playerVars: SETTINGS.vars,
      events: {
        onReady: function () { ready = true; send({ type: "ready" }); },
        onStateChange: function (event) { send({ type: "state", code: Number(event.data) }); },
        onError: function (event) { send({ type: "error", code: String(event.data) }); }
      }
    });
  }
  window.addEventListener("DOMContentLoaded", function () { loadInterface().then(create); });
})();
</script>
</head>
<body><div id="box"></div></body>
</html>`;
}
