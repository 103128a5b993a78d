import type { ComponentType } from 'react';
import type { TabName } from '../../navigation/routes';
import type { Navigation } from '../../navigation/StackNavigator';

export interface TabScreenProps {
  navigation: Navigation;
  onOpenTab: (tab: TabName) => void;
}

/** The main tabs' screens; each joins when it is built, until then its tab shows no content. */
export const TAB_SCREENS: Partial<Record<TabName, ComponentType<TabScreenProps>>> = {};
