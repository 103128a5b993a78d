import { type RefObject, useEffect } from 'react';
import type { NavigationActions } from '../../shell/navigation/StackNavigator';
import { openAppLink } from '../../shell/root/appLinks';
import { refreshReminders as refreshStudyReminders } from '../tab/reminders';
import { type NotificationService, notificationLink, notificationService } from './notificationService';

export type PushRegistrationService = Pick<
  NotificationService,
  'registerForPushNotificationsAsync' | 'registerTokenWithBackend' | 'addNotificationResponseReceivedListener'
>;

export interface PushRegistrationOptions {
  service?: PushRegistrationService;
  refreshReminders?: () => Promise<void>;
}

/**
 * The root's share of push notifications: registration, then the study reminders, each time a
 * user record arrives (a repeated start is harmless), and taps routed to the link they carry or
 * else to the list.
 */
export function usePushRegistration(
  user: unknown,
  navigation: RefObject<NavigationActions | null>,
  { service = notificationService, refreshReminders = refreshStudyReminders }: PushRegistrationOptions = {},
): void {
  useEffect(() => {
    if (user) {
      void (async () => {
        try {
          const token = await service.registerForPushNotificationsAsync();
          if (token) await service.registerTokenWithBackend(token);
          await refreshReminders();
        } catch (error) {
          console.warn('[AppNavigator] Error setting up notifications:', error);
        }
      })();
    }
    const taps = service.addNotificationResponseReceivedListener((notification) => {
      const stack = navigation.current;
      if (!stack || openAppLink(stack, notificationLink(notification))) return;
      stack.navigate('Notification');
    });
    return () => {
      taps.remove();
    };
  }, [navigation, refreshReminders, service, user]);
}
