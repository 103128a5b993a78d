import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';
import { GROUP_SCREENS } from './groups/screens';
import { HELP_SCREENS } from './help/screens';
import { NOTIFICATION_SCREENS } from './notifications/screens';
import { REFERRAL_SCREENS } from './referral/screens';

/** This folder's screens, as the application's stack registers them (the Profile tab itself is a main tab). */
export const PROFILE_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  ...HELP_SCREENS,
  ...GROUP_SCREENS,
  ...NOTIFICATION_SCREENS,
  ...REFERRAL_SCREENS,
};
