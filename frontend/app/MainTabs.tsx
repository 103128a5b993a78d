import { type CSSProperties, type ReactNode, useCallback, useEffect, useState } from 'react';
import { useAuth } from '../shell/session/AuthContext';
import { DesktopSidebar } from '../shell/root/DesktopSidebar';
import { Icon } from '../shell/widgets/Icon';
import { TABS } from '../shell/root/mainTabsRules';
import type { TabName } from '../shell/navigation/routes';
import { FocusScope, type ScreenProps, useFocusEffect } from '../shell/navigation/StackNavigator';
import { useSafeAreaInsets } from '../shell/root/SafeArea';
import { hasTabScreen, TAB_SCREENS } from './tabScreens';
import { useTheme } from '../shell/theme/ThemeContext';
import { useDesktop } from '../shell/useDesktop';
import { useMainTab } from '../shell/root/useMainTab';
import { ValeCameo } from '../onboarding/ValeCameo';

/** The home base: one of the main tabs, under a bottom bar or beside the side navigation. */
export function MainTabs({ navigation, route }: ScreenProps<'MainTabs'>) {
  const auth = useAuth();
  const { isGuest } = auth;
  const { theme } = useTheme();
  const desktop = useDesktop();
  const openNotesGate = useCallback(() => {
    navigation.navigate('StudyMaterials', { feature: 'Study Materials' });
  }, [navigation]);
  const { shown, visible, openTab } = useMainTab({ isGuest, tab: route.params?.tab, at: route.params?.at, openNotesGate });

  useFocusEffect(() => {
    if (!isGuest) void auth.refreshProfile().catch(() => undefined);
  });

  // The crash reporter names the tab, not just "MainTabs".
  useEffect(() => {
    navigation.setFocusedChild(shown);
  }, [navigation, shown]);

  // A tab once opened stays mounted, out of sight while another is shown, as the tabs of a phone
  // app do: coming back finds it as it was, with what it last loaded (offline, what it could not
  // load again). Its focus follows the tab.
  const [opened, setOpened] = useState<readonly TabName[]>([shown]);
  if (!opened.includes(shown)) setOpened([...opened, shown]);
  const panes = opened.filter((tab) => visible.includes(tab) || tab === shown);
  const pane = (tab: TabName, look: CSSProperties, wrap: (child: ReactNode) => ReactNode = (child) => child) => {
    const Screen = TAB_SCREENS[tab];
    if (!Screen) return null;
    const shownHere = tab === shown;
    return (
      <FocusScope key={tab} focused={shownHere}>
        <div style={{ ...look, ...(shownHere ? null : { display: 'none' }) }} data-tab={tab} hidden={!shownHere}>
          {wrap(<Screen navigation={navigation} onOpenTab={openTab} hasTab={hasTabScreen} />)}
        </div>
      </FocusScope>
    );
  };
  const page: CSSProperties = { flex: 1, display: 'flex', minHeight: 0, background: theme.background, color: theme.text };
  // Vale's cameos lie over the content only, clear of the bar and the side navigation; the
  // scrolling stays inside, so the overlay does not scroll away.
  const overContent: CSSProperties = { position: 'relative', flex: 1, display: 'flex', minHeight: 0 };

  if (desktop) {
    // Each tab scrolls on its own, so each keeps its place.
    const column: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minWidth: 0, minHeight: 0, overflowY: 'auto' };
    const inner = (tab: TabName): CSSProperties => ({ display: 'flex', flexDirection: 'column', width: '100%', maxWidth: tab === 'Home' ? 1240 : 880, margin: '0 auto', flex: 1 });
    return (
      <div style={{ ...page, flexDirection: 'row' }}>
        <DesktopSidebar activeTab={shown} onOpenTab={openTab} navigation={navigation} hasTab={hasTabScreen} />
        <div style={{ ...overContent, flexDirection: 'row', minWidth: 0 }}>
          {panes.map((tab) => pane(tab, column, (child) => <div style={inner(tab)}>{child}</div>))}
          <ValeCameo />
        </div>
      </div>
    );
  }
  return (
    <div style={{ ...page, flexDirection: 'column' }}>
      <div style={{ ...overContent, flexDirection: 'column' }}>
        {panes.map((tab) => pane(tab, { flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column', overflowY: 'auto' }))}
        <ValeCameo />
      </div>
      <BottomBar tabs={visible} shown={shown} onOpenTab={openTab} />
    </div>
  );
}

function BottomBar({ tabs, shown, onOpenTab }: { tabs: readonly TabName[]; shown: TabName; onOpenTab: (tab: TabName) => void }) {
  const { theme } = useTheme();
  const insets = useSafeAreaInsets();
  const bar: CSSProperties = {
    display: 'flex',
    justifyContent: 'space-around',
    padding: `8px 8px ${String(insets.bottom + 10)}px`,
    borderTop: `1px solid ${theme.border}`,
    background: theme.card,
  };
  return (
    <nav aria-label="Tabs" style={bar}>
      {tabs.map((name) => {
        const active = name === shown;
        const color = active ? theme.primary : theme.textSecondary;
        const icon = TABS.find((tab) => tab.name === name)?.icon ?? 'home';
        return (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={active}
            onClick={() => { onOpenTab(name); }}
            style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 3, flex: 1, padding: '4px 0', border: 'none', background: 'transparent', color, fontFamily: 'DMSans-Medium, system-ui, sans-serif', fontSize: 12, cursor: 'pointer' }}
          >
            <Icon name={icon} size={18} color={color} />
            {name}
          </button>
        );
      })}
    </nav>
  );
}
