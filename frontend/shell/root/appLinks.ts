// App links: short keys in banners, push notifications and the side navigation that name a screen
// or a main tab.
import type { NavigationActions } from '../navigation/StackNavigator';
import type { RouteName, TabName } from '../navigation/routes';

export type AppLinkTarget = { route: RouteName; params?: Readonly<Record<string, unknown>> } | { tab: TabName };

export const APP_LINKS = {
  practice: { route: 'ExamConfig', params: { initialMode: 'practice' } },
  'mock-exam': { route: 'ExamConfig', params: { initialMode: 'exam' } },
  'weekly-challenge': { route: 'WeeklyChallenge' },
  games: { route: 'Games' },
  duel: { route: 'Duel' },
  leaderboard: { route: 'Leaderboard' },
  flashcards: { route: 'FlashCard' },
  'ask-vale': { route: 'ValeChat' },
  'notes-quiz': { route: 'MakeQuiz' },
  progress: { route: 'Performance' },
  'set-texts': { route: 'Literature' },
  notes: { tab: 'Study' },
  videos: { tab: 'Videos' },
  'admission-goal': { route: 'AdmissionGoal' },
  'study-groups': { route: 'StudyGroups' },
  referral: { route: 'ReferralProgram' },
  support: { route: 'HelpSupport' },
} as const satisfies Record<string, AppLinkTarget>;

export type AppLinkKey = keyof typeof APP_LINKS;

export interface OpenAppLinkOptions {
  /** Switches the main tab in place, where the main tabs are shown. */
  onOpenTab?: (tab: TabName) => void;
  now?: () => number;
}

type LinkNavigation = Pick<NavigationActions, 'navigate' | 'canOpen'>;

/** Opens the screen or tab a link key names; answers whether it opened something. */
export function openAppLink(navigation: LinkNavigation | null | undefined, key: string | null | undefined, options: OpenAppLinkOptions = {}): boolean {
  if (!navigation || typeof key !== 'string' || !Object.hasOwn(APP_LINKS, key)) return false;
  const target: AppLinkTarget = APP_LINKS[key as AppLinkKey];
  if ('tab' in target) {
    if (options.onOpenTab) options.onOpenTab(target.tab);
    else navigation.navigate('MainTabs', { tab: target.tab, at: (options.now ?? Date.now)() });
    return true;
  }
  // A screen that is not built yet opens nothing, so a caller can fall back.
  if (!navigation.canOpen(target.route)) return false;
  navigation.navigate(target.route, target.params);
  return true;
}
