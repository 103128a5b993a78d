import type { TabName } from './routes';
import type { Navigation } from './StackNavigator';

/** What the main tabs hand the screen of the tab they show. */
export interface TabScreenProps {
  navigation: Navigation;
  onOpenTab: (tab: TabName) => void;
  /** Whether a tab has its screen yet, so links to an empty tab can be left out. */
  hasTab?: (tab: TabName) => boolean;
}
