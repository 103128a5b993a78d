import { describe, expect, it, vi } from 'vitest';
import { HOME_TOOLS, toolAvailable } from '../home/homeRules';
import { profileGroups } from '../profile/tab/profileRules';
import type { RouteName } from '../shell/navigation/routes';
import { openAppLink } from '../shell/root/appLinks';
import { APP_SCREENS } from './appScreens';
import { SIDEBAR_ITEMS } from '../shell/root/mainTabsRules';

// The application's own registry: every place that opens the chat or the voice screen shows it.
const canOpen = (route: RouteName) => APP_SCREENS[route] !== undefined;

describe('the chat and voice screens in the application', () => {
  it.each([false, true])("Home lists the Ask Vale tool (guest: %s)", (isGuest) => {
    const tools = HOME_TOOLS.filter((tool) => toolAvailable(tool, isGuest, canOpen, () => true));
    expect(tools.map((tool) => tool.key)).toContain('vale');
  });

  it("the side navigation's Ask Vale opens the chat", () => {
    const item = SIDEBAR_ITEMS.find((entry) => entry.key === 'ask-vale');
    expect(item?.action).toEqual({ link: 'ask-vale' });
    const navigation = { navigate: vi.fn(), canOpen };
    expect(openAppLink(navigation, 'ask-vale')).toBe(true);
    expect(navigation.navigate).toHaveBeenCalledWith('ValeChat', undefined);
  });

  it('the Profile tab has the row to the voice screen', () => {
    const rows = profileGroups({ isGuest: false, canOpen, privacyUrl: '', termsUrl: '', storeUrl: '', version: '1.0.0' }).flatMap((group) => group.rows);
    expect(rows.find((row) => row.title === 'How Vale talks to you')).toMatchObject({ kind: 'link', route: 'ValeCharacter' });
  });
});
