// The page that holds the video site's player inside the lesson player's sandboxed frame. It loads
// the player interface script, makes one player and talks to the owner through one-line JSON
// messages ("ready", "unreachable", "state", "error", "time"); the owner calls back through `mentorvalePlayer`.
import { scriptLiteral } from '../../reader/viewerPage';
import type { PageCall } from '../../../shell/widgets/frameBridge';
import { YOUTUBE_IFRAME_API_URL } from '../../../shell/session/config';
import { PLAYER_SCRIPT, PLAYER_STYLE } from './playerScript';

export interface PlayerPageOptions {
  videoId: string;
  /** Whole seconds to start at; 0 for the beginning. */
  start?: number;
  apiUrl?: string;
}

export type PlayerMessage =
  | { type: 'ready' }
  | { type: 'unreachable' }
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
    case 'unreachable':
      return { type: 'unreachable' };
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

/** A call of one operation of the page's player; the page ignores it before it has one. */
export function playerCall(operation: 'play' | 'pause'): PageCall;
export function playerCall(operation: 'seek', seconds: number, allowAhead: boolean): PageCall;
export function playerCall(operation: 'read', id: number): PageCall;
export function playerCall(operation: string, ...args: (number | boolean)[]): PageCall {
  return { name: `mentorvalePlayer.${operation}`, args: args.map((value) => (typeof value === 'boolean' ? value : Number.isFinite(value) ? value : 0)) };
}

/** The complete page. Outside values reach it only as JSON in a data block, which nothing runs. */
export function buildPlayerPage({ videoId, start = 0, apiUrl = YOUTUBE_IFRAME_API_URL }: PlayerPageOptions): string {
  const settings = { videoId, vars: playerVars(start), api: apiUrl };
  return `<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<style>${PLAYER_STYLE}</style>
<script type="application/json" id="mv-player-settings">${scriptLiteral(settings)}</script>
<script>${PLAYER_SCRIPT}</script>
</head>
<body><div id="box"></div></body>
</html>`;
}
