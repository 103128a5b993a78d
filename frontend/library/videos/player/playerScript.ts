// The video player page's script. It is one fixed text, read from this module by the build as
// well as by the player page, so a content policy can allow it by its hash; its settings come
// from the page's JSON block "mv-player-settings".

export const PLAYER_SCRIPT = `(function () {
  "use strict";
  var SETTINGS = JSON.parse(document.getElementById("mv-player-settings").textContent);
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
      // Offline, or refused by the video site: say so at once rather than wait for a ready that never comes.
      script.onerror = function () { send({ type: "unreachable" }); };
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
})();`;

/** The script's SHA-256 as a content-policy source; a test holds it to the text. */
export const PLAYER_SCRIPT_HASH = "'sha256-ouS9UirBxCsmEiRzMHaSvCSJSiFQLv/pRJwnRo+SeL0='";

/** The page's style element, which the content policy allows by its hash. */
export const PLAYER_STYLE = 'html, body, #box { margin: 0; padding: 0; width: 100%; height: 100%; background: #000; overflow: hidden; }';

/** The style's SHA-256 as a content-policy source; a test holds it to the text. */
export const PLAYER_STYLE_HASH = "'sha256-PmPUYguLCHOpAMv6ge1GnltWrxpf8ZGYkI9TWrpGlRo='";
