import type { ComponentType } from 'react';
import { HomeScreen } from '../home/HomeScreen';
import { StudyMaterialsScreen } from '../library/materials/StudyMaterialsScreen';
import { VideoLibraryScreen } from '../library/videos/VideoLibraryScreen';
import { ProfileScreen } from '../profile/tab/ProfileScreen';
import type { TabName } from '../shell/navigation/routes';
import type { TabScreenProps } from '../shell/navigation/tabScreenProps';

/** The main tabs' screens; each joins when it is built, until then its tab shows no content. */
export const TAB_SCREENS: Partial<Record<TabName, ComponentType<TabScreenProps>>> = {
  Home: HomeScreen,
  Videos: VideoLibraryScreen,
  Study: StudyMaterialsScreen,
  Profile: ProfileScreen,
};

export const hasTabScreen = (tab: TabName): boolean => TAB_SCREENS[tab] !== undefined;
