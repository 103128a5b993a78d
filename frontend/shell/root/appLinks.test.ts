// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { APP_LINKS, openAppLink } from './appLinks';

function navigation(built: readonly string[] = Object.values(APP_LINKS).flatMap((target) => ('route' in target ? [target.route] : []))) {
  return { navigate: vi.fn(), canOpen: vi.fn((name: string) => built.includes(name)) };
}

describe('openAppLink', () => {
  it.each([
    ['practice', 'ExamConfig', { initialMode: 'practice' }],
    ['mock-exam', 'ExamConfig', { initialMode: 'exam' }],
    ['ask-vale', 'ValeChat', undefined],
    ['set-texts', 'Literature', undefined],
    ['support', 'HelpSupport', undefined],
  ])('"%s" opens %s', (key, route, params) => {
    const nav = navigation();
    expect(openAppLink(nav, key)).toBe(true);
    expect(nav.navigate).toHaveBeenCalledWith(route, params);
  });

  it('switches the tab in place when it can, and otherwise opens the main tabs on that tab', () => {
    const nav = navigation();
    const onOpenTab = vi.fn();
    expect(openAppLink(nav, 'notes', { onOpenTab })).toBe(true);
    expect(onOpenTab).toHaveBeenCalledWith('Study');
    expect(nav.navigate).not.toHaveBeenCalled();
    expect(openAppLink(nav, 'videos', { now: () => 1234 })).toBe(true);
    expect(nav.navigate).toHaveBeenCalledWith('MainTabs', { tab: 'Videos', at: 1234 });
  });

  it.each([
    ['an unknown key', 'promo', navigation()],
    ['an inherited name', 'toString', navigation()],
    ['no key', undefined, navigation()],
    ['a screen that is not built', 'games', navigation([])],
  ])('opens nothing for %s', (_name, key, nav) => {
    expect(openAppLink(nav, key)).toBe(false);
    expect(nav.navigate).not.toHaveBeenCalled();
  });

  it('opens nothing without a navigation', () => {
    expect(openAppLink(null, 'games')).toBe(false);
  });
});
