// The main tabs' rules: which tabs a student sees, which one comes back after a restart, and the
// side navigation's items.
import type { AppLinkKey } from './appLinks';
import type { IconName } from '../widgets/Icon';
import type { TabName } from '../navigation/routes';

export interface TabSpec {
  name: TabName;
  icon: IconName;
}

export const TABS: readonly TabSpec[] = [
  { name: 'Home', icon: 'home' },
  { name: 'Videos', icon: 'play-circle' },
  { name: 'Study', icon: 'book' },
  { name: 'Profile', icon: 'person' },
];

/** A restored tab may be at most six hours old. */
export const LAST_TAB_MAX_AGE_MS = 21_600_000;

export function visibleTabs(isGuest: boolean): TabName[] {
  return TABS.map((tab) => tab.name).filter((name) => !(isGuest && name === 'Study'));
}

export function isTabName(value: unknown): value is TabName {
  return TABS.some((tab) => tab.name === value);
}

/** The saved tab to show on start, or null to keep the first. */
export function restoredTab(saved: unknown, now: number, visible: readonly TabName[]): TabName | null {
  if (typeof saved !== 'object' || saved === null) return null;
  const { name, at } = saved as { name?: unknown; at?: unknown };
  if (!isTabName(name) || typeof at !== 'number' || !Number.isFinite(at)) return null;
  if (now - at > LAST_TAB_MAX_AGE_MS || !visible.includes(name) || name === visible[0]) return null;
  return name;
}

export type TabRequest = { show: TabName } | { gate: true } | null;

/** What a request to open a tab does: show it, send a guest to the gate for notes, or nothing. */
export function tabRequest(name: TabName, visible: readonly TabName[], isGuest: boolean): TabRequest {
  if (visible.includes(name)) return { show: name };
  if (isGuest && name === 'Study') return { gate: true };
  return null;
}

export interface SidebarItem {
  key: string;
  label: string;
  /** "mascot" draws the mascot figure in place of an icon. */
  icon: IconName | 'mascot';
  action: { tab: TabName } | { link: AppLinkKey };
}

export const SIDEBAR_ITEMS: readonly SidebarItem[] = [
  { key: 'home', label: 'Home', icon: 'home-outline', action: { tab: 'Home' } },
  { key: 'practice', label: 'Practice', icon: 'checkbox-outline', action: { link: 'practice' } },
  { key: 'mock-exam', label: 'Mock exam (CBT)', icon: 'desktop-outline', action: { link: 'mock-exam' } },
  { key: 'notes', label: 'Notes', icon: 'document-text-outline', action: { tab: 'Study' } },
  { key: 'videos', label: 'Video lessons', icon: 'play-circle-outline', action: { tab: 'Videos' } },
  { key: 'flashcards', label: 'Flashcards', icon: 'layers-outline', action: { link: 'flashcards' } },
  { key: 'set-texts', label: 'Literature text', icon: 'book-outline', action: { link: 'set-texts' } },
  { key: 'ask-vale', label: 'Ask Vale', icon: 'mascot', action: { link: 'ask-vale' } },
  { key: 'notes-quiz', label: 'Notes to quiz', icon: 'camera-outline', action: { link: 'notes-quiz' } },
];

export const COMPETE_HEADING = 'COMPETE';

export const COMPETE_ITEMS: readonly SidebarItem[] = [
  { key: 'weekly-challenge', label: 'Weekly challenge', icon: 'flash-outline', action: { link: 'weekly-challenge' } },
  { key: 'duel', label: 'Quiz duel', icon: 'people-outline', action: { link: 'duel' } },
  { key: 'leaderboard', label: 'Leaderboard', icon: 'trophy-outline', action: { link: 'leaderboard' } },
  { key: 'games', label: 'Games', icon: 'game-controller-outline', action: { link: 'games' } },
  { key: 'progress', label: 'My progress', icon: 'bar-chart-outline', action: { link: 'progress' } },
  { key: 'support', label: 'Help & support', icon: 'headset-outline', action: { link: 'support' } },
];

/** The settings item's label: the first word of the user's name, or "Settings" alone. */
export function settingsLabel(name: unknown): string {
  const first = typeof name === 'string' ? name.trim().split(/\s+/)[0] : undefined;
  return first ? `${first} · Settings` : 'Settings';
}
