// The places that open the quiz-from-notes screens, the player and the guest practice, checked
// against the application's real screen registry: each shows (its screen is built) and opens it.
import { describe, expect, it, vi } from 'vitest';
import { HOME_TOOLS, type HomeTool, toolAvailable, toolTap, visitActionRoute } from '../home/homeRules';
import { ROUTES, type RouteName } from '../shell/navigation/routes';
import { openAppLink } from '../shell/root/appLinks';
import { APP_SCREENS } from './appScreens';
import { SIDEBAR_ITEMS } from '../shell/root/mainTabsRules';

const canOpen = (route: RouteName) => APP_SCREENS[route] !== undefined;
const noTabs = () => false;
const tool = (key: string) => HOME_TOOLS.find((entry) => entry.key === key) as HomeTool;

describe('wiring', () => {
  it('registers the screens, the player and guest practice open to guests, the rest behind the gate', () => {
    for (const route of ['MakeQuiz', 'AiQuiz', 'GuestQuiz', 'GuestPractice'] as const) expect(canOpen(route)).toBe(true);
    expect([ROUTES.GuestQuiz.gate, ROUTES.GuestPractice.gate, ROUTES.MakeQuiz.gate, ROUTES.AiQuiz.gate]).toEqual([null, null, 'Quiz creation', 'AI quizzes']);
  });

  it.each([
    ["Home's Notes to quiz tool", false, 'snap', { route: 'MakeQuiz' }],
    ["Home's Notes to quiz tool for a guest, through the gate", true, 'snap', { route: 'MakeQuiz', params: { feature: 'Notes to quiz' } }],
    ["Home's Practice UTME for a guest", true, 'past', { route: 'GuestPractice' }],
  ])('%s shows and opens its screen', (_case, guest, key, tap) => {
    expect(toolAvailable(tool(key), guest, canOpen, noTabs)).toBe(true);
    expect(toolTap(tool(key), guest)).toEqual(tap);
  });

  it("the daily visit's snap action opens the screen", () => {
    const target = visitActionRoute('snap');
    expect(target?.route).toBe('MakeQuiz');
    expect(canOpen(target?.route ?? 'Splash')).toBe(true);
  });

  it('the side navigation item and the app link open the screen', () => {
    const item = SIDEBAR_ITEMS.find((entry) => entry.key === 'notes-quiz');
    expect(item?.action).toEqual({ link: 'notes-quiz' });
    const navigation = { navigate: vi.fn(), canOpen };
    expect(openAppLink(navigation, 'notes-quiz')).toBe(true);
    expect(navigation.navigate).toHaveBeenCalledWith('MakeQuiz', undefined);
  });
});
