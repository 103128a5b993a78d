import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';
import { READER_SCREENS } from './reader/screens';

/** This folder's screens, as the application's stack registers them (the Study tab draws StudyMaterials too). */
export const LIBRARY_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  ...READER_SCREENS,
  StudyMaterials: lazyScreen(() => import('./materials/StudyMaterialsScreen').then((module) => module.StudyMaterialsScreen as ScreenComponent)),
  StudyMaterialDetail: lazyScreen(() => import('./materials/StudyMaterialDetailScreen').then((module) => module.StudyMaterialDetailScreen as ScreenComponent)),
  StudyContent: lazyScreen(() => import('./materials/StudyContentScreen').then((module) => module.StudyContentScreen as ScreenComponent)),
  Literature: lazyScreen(() => import('./literature/LiteratureScreen').then((module) => module.LiteratureScreen as ScreenComponent)),
  LiteratureDetail: lazyScreen(() => import('./literature/LiteratureDetailScreen').then((module) => module.LiteratureDetailScreen as ScreenComponent)),
  LiteratureContent: lazyScreen(() => import('./literature/LiteratureContentScreen').then((module) => module.LiteratureContentScreen as ScreenComponent)),
  VideoTopics: lazyScreen(() => import('./videos/VideoTopicsScreen').then((module) => module.VideoTopicsScreen as ScreenComponent)),
  VideoList: lazyScreen(() => import('./videos/VideoListScreen').then((module) => module.VideoListScreen as ScreenComponent)),
  VideoPlayer: lazyScreen(() => import('./videos/VideoPlayerScreen').then((module) => module.VideoPlayerScreen as ScreenComponent)),
  SubjectVideos: lazyScreen(() => import('./videos/SubjectVideosScreen').then((module) => module.SubjectVideosScreen as ScreenComponent)),
  FlashCard: lazyScreen(() => import('./flashcards/FlashCardScreen').then((module) => module.FlashCardScreen as ScreenComponent)),
};
