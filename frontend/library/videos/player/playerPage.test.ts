// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { createHash } from 'node:crypto';
import { buildPlayerPage, parsePlayerMessage, playerCall, playerVars } from './playerPage';
import { PLAYER_SCRIPT, PLAYER_SCRIPT_HASH, PLAYER_STYLE, PLAYER_STYLE_HASH } from './playerScript';

const ID = 'dQw4w9WgXcQ';

function scriptOf(page: string): string {
  const match = /<script>([\s\S]*?)<\/script>/.exec(page);
  if (!match?.[1]) throw new Error('no script');
  return match[1];
}

/** The text of the page's settings block. */
function settingsOf(page: string): string {
  const match = /<script type="application\/json" id="mv-player-settings">([\s\S]*?)<\/script>/.exec(page);
  if (!match?.[1]) throw new Error('no settings');
  return match[1];
}

interface FakePlayerOptions {
  videoId: string;
  playerVars: Record<string, number>;
  events: { onReady: () => void; onStateChange: (event: { data: number }) => void; onError: (event: { data: number }) => void };
}

/** Runs the page's script against a small fake window and document. */
function runPage(page: string, { withInterface = false, previousReady }: { withInterface?: boolean; previousReady?: () => void } = {}) {
  const sent: unknown[] = [];
  const scripts: { src: string; onerror?: () => void }[] = [];
  const made: FakePlayerOptions[] = [];
  let loaded: (() => void) | undefined;
  const player = { playVideo: vi.fn(), pauseVideo: vi.fn(), seekTo: vi.fn(), getCurrentTime: () => 42.5, getDuration: () => 900 };
  const Player = vi.fn(function (this: unknown, _holder: unknown, options: FakePlayerOptions) {
    made.push(options);
    return player;
  });
  const win: Record<string, unknown> = {
    FrameBridge: { postMessage: (text: string) => sent.push(JSON.parse(text)) },
    onYouTubeIframeAPIReady: previousReady,
    addEventListener: (_name: string, listener: () => void) => {
      loaded = listener;
    },
    YT: withInterface ? { Player } : undefined,
  };
  const doc = {
    createElement: () => ({ src: '' }),
    head: { appendChild: (element: { src: string; onerror?: () => void }) => scripts.push(element) },
    getElementById: (id: string) => (id === 'mv-player-settings' ? { textContent: settingsOf(page) } : { appendChild: vi.fn() }),
  };
  // eslint-disable-next-line @typescript-eslint/no-implied-eval -- the page's own script, run as the frame runs it
  (new Function('window', 'document', scriptOf(page)) as (w: unknown, d: unknown) => void)(win, doc);
  loaded?.();
  const interfaceArrives = () => {
    win.YT = { Player };
    (win.onYouTubeIframeAPIReady as () => void)();
  };
  return { sent, scripts, made, player, win, interfaceArrives };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('player page', () => {
  it('loads the player interface from the setting once and keeps the page callback working', async () => {
    const previous = vi.fn();
    const page = runPage(buildPlayerPage({ videoId: ID, start: 600, apiUrl: 'https://yt.test/iframe_api' }), { previousReady: previous });
    expect(page.scripts.map((script) => script.src)).toEqual(['https://yt.test/iframe_api']);
    expect(page.made).toHaveLength(0);
    page.interfaceArrives();
    await settle();
    expect(previous).toHaveBeenCalled();
    expect(page.made).toEqual([expect.objectContaining({ videoId: ID, playerVars: { playsinline: 1, rel: 0, start: 600 } })]);
  });

  it('tells the owner at once when the interface script cannot be fetched, and makes no player', async () => {
    const page = runPage(buildPlayerPage({ videoId: ID }));
    page.scripts[0]?.onerror?.();
    await settle();
    expect(page.sent).toEqual([{ type: 'unreachable' }]);
    expect(page.made).toHaveLength(0);
  });

  it('uses an interface the page already has without adding its script again', async () => {
    const page = runPage(buildPlayerPage({ videoId: ID }), { withInterface: true });
    await settle();
    expect(page.scripts).toHaveLength(0);
    expect(page.made).toHaveLength(1);
  });

  it('reports ready, states and errors, and answers reads', async () => {
    const page = runPage(buildPlayerPage({ videoId: ID }), { withInterface: true });
    await settle();
    const mentorvale = page.win.mentorvalePlayer as { play: () => void; read: (id: number) => void };
    mentorvale.play();
    expect(page.player.playVideo).not.toHaveBeenCalled();
    const events = page.made[0]?.events;
    events?.onReady();
    events?.onStateChange({ data: 1 });
    events?.onError({ data: 150 });
    mentorvale.play();
    mentorvale.read(4);
    expect(page.player.playVideo).toHaveBeenCalledTimes(1);
    expect(page.sent).toEqual([
      { type: 'ready' },
      { type: 'state', code: 1 },
      { type: 'error', code: '150' },
      expect.objectContaining({ type: 'time', id: 4, time: 42.5, duration: 900 }),
    ]);
  });

  it('writes a hostile id only as data that cannot end its block', () => {
    const videoId = '</script><script>alert(1)</script>';
    const page = buildPlayerPage({ videoId });
    // The settings block and the page's script.
    expect(page.match(/<\/script>/g)).toHaveLength(2);
    expect((JSON.parse(settingsOf(page)) as { videoId: string }).videoId).toBe(videoId);
  });

  it('runs the one script its hash names', () => {
    expect(scriptOf(buildPlayerPage({ videoId: ID }))).toBe(PLAYER_SCRIPT);
    expect(PLAYER_SCRIPT_HASH).toBe(`'sha256-${createHash('sha256').update(PLAYER_SCRIPT).digest('base64')}'`);
  });

  it('holds the one style element its hash names', () => {
    const styles = [...buildPlayerPage({ videoId: ID }).matchAll(/<style>([\s\S]*?)<\/style>/g)].map((match) => match[1]);
    expect(styles).toEqual([PLAYER_STYLE]);
    expect(PLAYER_STYLE_HASH).toBe(`'sha256-${createHash('sha256').update(PLAYER_STYLE).digest('base64')}'`);
  });
});

describe('player page messages', () => {
  it.each([
    ['{"type":"ready"}', { type: 'ready' }],
    ['{"type":"unreachable"}', { type: 'unreachable' }],
    ['{"type":"state","code":2}', { type: 'state', code: 2 }],
    ['{"type":"state","code":"2"}', null],
    ['{"type":"error","code":101}', { type: 'error', code: '101' }],
    ['{"type":"time","time":3}', null],
    ['{"type":"other"}', null],
    ['not json', null],
  ])('%s', (text, message) => {
    expect(parsePlayerMessage(text)).toEqual(message);
  });

  it('passes a start only when it is not zero, in whole seconds', () => {
    expect(playerVars(0)).toEqual({ playsinline: 1, rel: 0 });
    expect(playerVars(65.9)).toEqual({ playsinline: 1, rel: 0, start: 65 });
  });

  it('calls the player with plain numbers and flags only', () => {
    expect(playerCall('seek', Number.NaN, true)).toEqual({ name: 'mentorvalePlayer.seek', args: [0, true] });
    expect(playerCall('read', 3)).toEqual({ name: 'mentorvalePlayer.read', args: [3] });
  });
});
