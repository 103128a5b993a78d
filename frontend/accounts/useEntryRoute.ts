import { useCallback } from 'react';
import { isRouteName } from '../shell/navigation/routes';
import type { Navigation } from '../shell/navigation/StackNavigator';
import { resolveEntryRoute } from '../shell/storage/onboardingService';

/** After any sign-in: the screen replaces itself with onboarding while it is due, else the main tabs. */
export function useEntryRoute(navigation: Navigation): () => Promise<void> {
  return useCallback(async () => {
    let route: 'Onboarding' | 'MainTabs' = 'MainTabs';
    try {
      route = await resolveEntryRoute({ has: (name) => isRouteName(name) && navigation.canOpen(name) });
    } catch (error) {
      console.warn('[accounts] Could not tell whether onboarding is due:', error);
    }
    navigation.replace(route);
  }, [navigation]);
}
