import { lazyScreen } from '../../shell/navigation/lazyScreen';
import type { RouteName } from '../../shell/navigation/routes';
import type { ScreenComponent } from '../../shell/navigation/StackNavigator';

/** The chat and voice screens, as the application's stack registers them. */
export const CHAT_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  ValeChat: lazyScreen(() => import('./ValeChatScreen').then((module) => module.ValeChatScreen as ScreenComponent)),
  ValeCharacter: lazyScreen(() => import('./ValeCharacterScreen').then((module) => module.ValeCharacterScreen as ScreenComponent)),
};
