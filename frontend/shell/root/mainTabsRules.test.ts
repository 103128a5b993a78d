// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { COMPETE_ITEMS, restoredTab, settingsLabel, SIDEBAR_ITEMS, tabRequest, visibleTabs } from './mainTabsRules';

const HOUR = 3_600_000;
const NOW = Date.UTC(2026, 5, 1, 12);

describe('restoredTab', () => {
  const member = visibleTabs(false);
  const guest = visibleTabs(true);
  it.each([
    ['Videos saved 5 hours ago', { name: 'Videos', at: NOW - 5 * HOUR }, member, 'Videos'],
    ['Videos saved exactly 6 hours ago', { name: 'Videos', at: NOW - 6 * HOUR }, member, 'Videos'],
    ['Videos saved 7 hours ago', { name: 'Videos', at: NOW - 7 * HOUR }, member, null],
    ['Study for a member', { name: 'Study', at: NOW - HOUR }, member, 'Study'],
    ['Study for a guest', { name: 'Study', at: NOW - HOUR }, guest, null],
    ['the first tab', { name: 'Home', at: NOW - HOUR }, member, null],
    ['an unknown tab', { name: 'Games', at: NOW - HOUR }, member, null],
    ['a record without a time', { name: 'Profile' }, member, null],
    ['nothing saved', null, member, null],
  ])('%s', (_name, saved, visible, expected) => {
    expect(restoredTab(saved, NOW, visible)).toBe(expected);
  });
});

describe('tabs', () => {
  it('leaves Study out for a guest', () => {
    expect(visibleTabs(false)).toEqual(['Home', 'Videos', 'Study', 'Profile']);
    expect(visibleTabs(true)).toEqual(['Home', 'Videos', 'Profile']);
  });

  it.each([
    ['Videos', false, { show: 'Videos' }],
    ['Study', false, { show: 'Study' }],
    ['Study', true, { gate: true }],
    ['Profile', true, { show: 'Profile' }],
  ] as const)('asking for %s as a guest (%s)', (name, isGuest, request) => {
    expect(tabRequest(name, visibleTabs(isGuest), isGuest)).toEqual(request);
  });
});

describe('side navigation', () => {
  it('lists the study items, then the compete items', () => {
    expect(SIDEBAR_ITEMS.map((item) => item.label)).toEqual(['Home', 'Practice', 'Mock exam (CBT)', 'Notes', 'Video lessons', 'Flashcards', 'Literature text', 'Ask Vale', 'Notes to quiz']);
    expect(COMPETE_ITEMS.map((item) => item.label)).toEqual(['Weekly challenge', 'Quiz duel', 'Leaderboard', 'Games', 'My progress', 'Help & support']);
  });

  it.each([
    ['Ada Okafor', 'Ada · Settings'],
    ['  Chidi  ', 'Chidi · Settings'],
    ['', 'Settings'],
    ['   ', 'Settings'],
    [undefined, 'Settings'],
  ])('the settings label for %j is %s', (name, label) => {
    expect(settingsLabel(name)).toBe(label);
  });
});
