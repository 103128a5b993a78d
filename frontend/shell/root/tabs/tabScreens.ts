import type { ComponentType } from 'react';
import { HomeScreen } from '../../../home/HomeScreen';
import { StudyMaterialsScreen } from '../../../library/materials/StudyMaterialsScreen';
import { VideoLibraryScreen } from '../../../library/videos/VideoLibraryScreen';
import { ProfileScreen } from '../../../profile/tab/ProfileScreen';
import type { TabName } from '../../navigation/routes';
import type { Navigation } from '../../navigation/StackNavigator';

export interface TabScreenProps {
  navigation: Navigation;
  onOpenTab: (tab: TabName) => void;
  /** Whether a tab has its screen yet, so links to an empty tab can be left out. */
  hasTab?: (tab: TabName) => boolean;
}

/** The main tabs' screens; each joins when it is built, until then its tab shows no content. */
export const TAB_SCREENS: Partial<Record<TabName, ComponentType<TabScreenProps>>> = {
  Home: HomeScreen,
  Videos: VideoLibraryScreen,
  Study: StudyMaterialsScreen,
  Profile: ProfileScreen,
};

export const hasTabScreen = (tab: TabName): boolean => TAB_SCREENS[tab] !== undefined;
