import { type CSSProperties, useEffect, useState } from 'react';
import { openExternalUrl } from '../../desktop/openExternalUrl';
import { apiClient } from '../session/apiClient';
import { APP_LINKS, openAppLink } from './appLinks';
import { useAuth } from '../session/AuthContext';
import { APP_VERSION } from '../session/config';
import { Icon } from '../widgets/Icon';
import { COMPETE_HEADING, COMPETE_ITEMS, settingsLabel, SIDEBAR_ITEMS, type SidebarItem } from './mainTabsRules';
import { Mascot } from '../mascot/Mascot';
import type { TabName } from '../navigation/routes';
import type { NavigationActions } from '../navigation/StackNavigator';
import { dueRelease } from './releaseNotice';
import { useTheme } from '../theme/ThemeContext';

export const SIDEBAR_WIDTH = 248;

export interface DesktopSidebarProps {
  activeTab: TabName;
  onOpenTab: (tab: TabName) => void;
  navigation: Pick<NavigationActions, 'navigate' | 'canOpen'>;
  /** Whether a tab has its screen; items leading to an empty tab or an unbuilt screen are left out. */
  hasTab?: (tab: TabName) => boolean;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The desktop arrangement's side navigation: tabs, the most used screens and a release notice. */
export function DesktopSidebar({ activeTab, onOpenTab, navigation, hasTab = () => true }: DesktopSidebarProps) {
  const { theme } = useTheme();
  const { user } = useAuth();
  const [release, setRelease] = useState<unknown>(null);

  useEffect(() => {
    let active = true;
    apiClient.get('/settings/desktop-release').then(
      (reply) => {
        if (active) setRelease(reply.data);
      },
      (error: unknown) => {
        console.warn('[DesktopSidebar] Release check unavailable:', messageOf(error));
      },
    );
    return () => {
      active = false;
    };
  }, []);

  const due = dueRelease(release, APP_VERSION);
  const press = (item: SidebarItem) => {
    if ('tab' in item.action) onOpenTab(item.action.tab);
    else openAppLink(navigation, item.action.link, { onOpenTab });
  };
  const available = (item: SidebarItem) => {
    if ('tab' in item.action) return hasTab(item.action.tab);
    const target = APP_LINKS[item.action.link];
    return 'tab' in target ? hasTab(target.tab) : navigation.canOpen(target.route);
  };
  const compete = COMPETE_ITEMS.filter(available);
  const selected = (item: SidebarItem) => 'tab' in item.action && item.action.tab === activeTab;

  const bar: CSSProperties = {
    display: 'flex',
    flexDirection: 'column',
    width: SIDEBAR_WIDTH,
    flexShrink: 0,
    borderRight: `1px solid ${theme.border}`,
    background: theme.card,
    color: theme.text,
    fontFamily: 'DMSans-Regular, system-ui, sans-serif',
    minHeight: 0,
  };
  const list: CSSProperties = { flex: 1, overflowY: 'auto', scrollbarWidth: 'none', padding: '4px 12px', minHeight: 0 };

  return (
    <nav aria-label="Main" style={bar}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '20px 18px 14px' }}>
        <Mascot size={34} animate={false} />
        <div>
          <div style={{ fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 18 }}>Mentorvale</div>
          <div style={{ color: theme.textSecondary, fontSize: 12 }}>UTME prep</div>
        </div>
      </div>
      <div style={list}>
        {SIDEBAR_ITEMS.filter(available).map((item) => (
          <SidebarRow key={item.key} item={item} selected={selected(item)} onPress={() => { press(item); }} />
        ))}
        {compete.length > 0 && (
          <div style={{ padding: '16px 12px 6px', color: theme.textSecondary, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 11, letterSpacing: 1 }}>{COMPETE_HEADING}</div>
        )}
        {compete.map((item) => (
          <SidebarRow key={item.key} item={item} selected={false} onPress={() => { press(item); }} />
        ))}
      </div>
      {due && <ReleaseCard version={due.version} downloadUrl={due.downloadUrl} />}
      <div style={{ padding: '8px 12px 16px', borderTop: `1px solid ${theme.border}` }}>
        <SidebarRow
          item={{ key: 'settings', label: settingsLabel(user?.name), icon: 'settings-outline', action: { tab: 'Profile' } }}
          selected={activeTab === 'Profile'}
          onPress={() => { onOpenTab('Profile'); }}
        />
      </div>
    </nav>
  );
}

function SidebarRow({ item, selected, onPress }: { item: SidebarItem; selected: boolean; onPress: () => void }) {
  const { theme } = useTheme();
  const [hovered, setHovered] = useState(false);
  const hover = theme.mode === 'light' ? '#F8FAFC' : theme.border;
  // The darker primary on the tint, as far as the theme lets it read.
  const color = selected ? theme.primaryOnTint : theme.text;
  const row: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 12,
    width: '100%',
    padding: '10px 12px',
    margin: '1px 0',
    border: 'none',
    borderRadius: 10,
    background: selected ? theme.tint : hovered ? hover : 'transparent',
    color,
    fontFamily: selected ? 'DMSans-Bold, system-ui, sans-serif' : 'DMSans-Medium, system-ui, sans-serif',
    fontSize: 14,
    textAlign: 'left',
    cursor: 'pointer',
  };
  return (
    <button
      type="button"
      role="link"
      aria-current={selected ? 'page' : undefined}
      style={row}
      onClick={onPress}
      onMouseEnter={() => { setHovered(true); }}
      onMouseLeave={() => { setHovered(false); }}
    >
      {item.icon === 'mascot' ? (
        // The figure stands in for an icon: the item's name is its label alone.
        <span aria-hidden="true" style={{ display: 'flex', flexShrink: 0 }}>
          <Mascot size={22} animate={false} />
        </span>
      ) : (
        <span style={{ display: 'flex', flexShrink: 0 }}>
          <Icon name={item.icon} size={20} color={color} />
        </span>
      )}
      {/* A long first name ends in an ellipsis; the whole label shows on hover. */}
      <span title={item.label} style={{ minWidth: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
        {item.label}
      </span>
    </button>
  );
}

function ReleaseCard({ version, downloadUrl }: { version: string; downloadUrl: string }) {
  const { theme } = useTheme();
  const download = () => {
    openExternalUrl(downloadUrl).catch((error: unknown) => {
      console.warn('[DesktopSidebar] Could not open installer:', messageOf(error));
    });
  };
  return (
    <section aria-label="Update available" style={{ margin: '8px 12px', padding: 14, borderRadius: 14, background: theme.tint, color: theme.text }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 14 }}>
        <Icon name="download-outline" size={18} color={theme.primary} />
        Update available
      </div>
      <p style={{ margin: '6px 0 8px', color: theme.textSecondary, fontSize: 13 }}>{`Mentorvale ${version} is ready to install`}</p>
      <button type="button" onClick={download} style={{ padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 13, cursor: 'pointer' }}>
        Download installer
      </button>
    </section>
  );
}
