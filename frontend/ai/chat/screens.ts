import type { RouteName } from '../../shell/navigation/routes';
import type { ScreenComponent } from '../../shell/navigation/StackNavigator';

/** The chat and voice screens, as the application's stack registers them. */
export const CHAT_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {};
