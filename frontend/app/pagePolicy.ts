// The application page's content policy with the hashes of the inline scripts of every page it
// puts in a frame; the build writes it into index.html.
import { SCROLL_STYLE_HASH } from '../desktop/desktopScroll';
import { PLAYER_SCRIPT_HASH, PLAYER_STYLE_HASH } from '../library/videos/player/playerScript';
import { VIEWER_SCRIPT_HASH, VIEWER_STYLE_HASH } from '../library/reader/viewerScript';
import { appPolicy } from '../shell/contentPolicy';
import type { AddressSettings } from '../shell/session/addresses';
import { BRIDGE_SCRIPT_HASH } from '../shell/widgets/frameBridge';

/**
 * `pageStyleHashes`: those of index.html's own style elements, as the build writes them; the
 * desktop scroll aids add one of their own.
 */
export function pagePolicy(env: AddressSettings, pageStyleHashes: readonly string[]): string {
  return appPolicy({
    env,
    frameScriptHashes: [BRIDGE_SCRIPT_HASH, VIEWER_SCRIPT_HASH, PLAYER_SCRIPT_HASH],
    styleHashes: [...pageStyleHashes, SCROLL_STYLE_HASH, VIEWER_STYLE_HASH, PLAYER_STYLE_HASH],
  });
}
