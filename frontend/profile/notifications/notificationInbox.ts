import { apiClient } from '../../shell/session/apiClient';
import { type InAppNotification, notificationsFrom } from './notificationRules';

/** The in-app notification list on the backend. */
export const notificationInbox = {
  async list(): Promise<InAppNotification[]> {
    const response = await apiClient.get('/notifications');
    return notificationsFrom(response.data);
  },
  async markAllRead(): Promise<void> {
    await apiClient.put('/notifications/all/read');
  },
};

export type NotificationInbox = typeof notificationInbox;
