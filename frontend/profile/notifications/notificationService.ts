import { apiClient } from '../../shell/session/apiClient';
import { errorText, isRecord, type JsonRecord } from '../../shell/json';
import { askBeforePushPermission } from './pushPrimer';

export type PermissionStatus = 'granted' | 'denied' | 'undetermined';

/** A notification as its listeners see it: the payload's data record (it may carry `link`). */
export interface PushNotification {
  data: JsonRecord;
}

export interface Subscription {
  remove(): void;
}

export interface ForegroundPresentation {
  showBanner: boolean;
  showList: boolean;
  playSound: boolean;
  setBadge: boolean;
}

/** What the platform offers for notifications; a platform without one has none of this. */
export interface PushFacility {
  /** False on an emulator; a desktop web view counts as a device. */
  isDevice: boolean;
  /** A web platform's token needs the web-push public key from the build settings. */
  isWeb: boolean;
  getPermissionStatus(): Promise<PermissionStatus>;
  requestPermission(): Promise<PermissionStatus>;
  getPushToken(webPushKey: string | undefined): Promise<string>;
  setForegroundPresentation(presentation: ForegroundPresentation): void;
  onTap(listener: (notification: PushNotification) => void): Subscription;
  onReceive(listener: (notification: PushNotification) => void): Subscription;
}

export interface NotificationServiceOptions {
  /** Looked up once, on first use; null where the platform has no notification facility. */
  facility?: () => PushFacility | null;
  askPrimer?: () => Promise<boolean>;
  webPushKey?: string;
}

/** The desktop web view has no push facility, so this build never asks and never obtains a token. */
export function platformPushFacility(): PushFacility | null {
  return null;
}

const NO_SUBSCRIPTION: Subscription = { remove: () => undefined };

// A notification that arrives while the application is open still shows as usual, badge aside.
const FOREGROUND: ForegroundPresentation = { showBanner: true, showList: true, playSound: true, setBadge: false };

export function createNotificationService({
  facility: lookUp = platformPushFacility,
  askPrimer = askBeforePushPermission,
  // This build's settings carry no web-push key.
  webPushKey,
}: NotificationServiceOptions = {}) {
  let looked = false;
  let found: PushFacility | null = null;
  // Signing in gives two user records in a row (the reply's, then the fresh profile); the second
  // start joins the first, so the primer and the prompt come once.
  let running: Promise<string | null> | null = null;

  function facility(): PushFacility | null {
    if (looked) return found;
    looked = true;
    found = lookUp();
    found?.setForegroundPresentation(FOREGROUND);
    return found;
  }

  async function pushToken(platform: PushFacility): Promise<string | null> {
    try {
      if (platform.isWeb && !webPushKey) throw new Error('No web-push public key is configured for this build.');
      return await platform.getPushToken(webPushKey);
    } catch (error) {
      console.warn('[NotificationService] Error getting token:', error);
      return null;
    }
  }

  async function register(): Promise<string | null> {
    const platform = facility();
    if (!platform?.isDevice) return null;
    let status = await platform.getPermissionStatus();
    if (status !== 'granted') {
      if (status === 'undetermined' && !(await askPrimer())) return null;
      status = await platform.requestPermission();
    }
    return status === 'granted' ? pushToken(platform) : null;
  }

  return {
    get isAvailable(): boolean {
      return facility() !== null;
    },

    /**
     * The device's push token, or null. Asks for permission when it is still undecided, after the
     * primer; a refused permission is asked again without it (the platform answers at once).
     * Failing to read or request the permission rejects.
     */
    registerForPushNotificationsAsync(): Promise<string | null> {
      if (running) return running;
      const run = register();
      running = run;
      const settle = () => {
        if (running === run) running = null;
      };
      run.then(settle, settle);
      return run;
    },

    /** Registers the token with the backend and gives the reply body; null without a token or on failure. */
    async registerTokenWithBackend(token: string | null | undefined): Promise<unknown> {
      if (!token) return null;
      try {
        const response = await apiClient.post('/notifications/register-fcm', { token });
        return response.data;
      } catch (error) {
        console.warn('[NotificationService] Failed to register token with backend:', errorText(error));
        return null;
      }
    },

    /** Taps on notifications. */
    addNotificationResponseReceivedListener(listener: (notification: PushNotification) => void): Subscription {
      return facility()?.onTap(listener) ?? NO_SUBSCRIPTION;
    },

    /** Notifications arriving while the application is open. */
    addNotificationReceivedListener(listener: (notification: PushNotification) => void): Subscription {
      return facility()?.onReceive(listener) ?? NO_SUBSCRIPTION;
    },
  };
}

export type NotificationService = ReturnType<typeof createNotificationService>;

export const notificationService: NotificationService = createNotificationService();

/** The app-link key a notification carries, if any. */
export function notificationLink(notification: PushNotification | null | undefined): string | undefined {
  const data: unknown = notification?.data;
  return isRecord(data) && typeof data.link === 'string' ? data.link : undefined;
}
