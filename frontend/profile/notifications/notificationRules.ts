import { dateText, type ZoneOption } from '../../shell/dates';
import { isRecord, nonEmptyText } from '../../shell/json';
import type { IconName } from '../../shell/widgets/Icon';

export interface InAppNotification {
  id: string | number | null;
  title: string;
  message: string;
  /** "success", or any other value. */
  type: string;
  isRead: boolean;
  createdAt: string | number | null;
}

function idOf(value: unknown): string | number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : (nonEmptyText(value) ?? null);
}

function createdAtOf(value: unknown): string | number | null {
  return typeof value === 'number' || typeof value === 'string' ? value : null;
}

/** The list a GET "/notifications" reply carries in `data`, in its order; empty when missing. */
export function notificationsFrom(body: unknown): InAppNotification[] {
  const list = isRecord(body) ? body.data : undefined;
  if (!Array.isArray(list)) return [];
  return list.filter(isRecord).map((entry) => ({
    id: idOf(entry.id),
    title: typeof entry.title === 'string' ? entry.title : '',
    message: typeof entry.message === 'string' ? entry.message : '',
    type: typeof entry.type === 'string' ? entry.type : '',
    isRead: entry.isRead === true,
    createdAt: createdAtOf(entry.createdAt),
  }));
}

export interface NotificationIcon {
  name: IconName;
  color: string;
}

const SUCCESS: NotificationIcon = { name: 'checkmark-circle', color: '#10B981' };
const INFORMATION: NotificationIcon = { name: 'information-circle', color: '#2563EB' };

export function notificationIcon(type: string): NotificationIcon {
  return type === 'success' ? SUCCESS : INFORMATION;
}

/** The zone the dates are read in; the student's own when absent. */
export type DateFormat = ZoneOption;

/** The day of `createdAt`, "17 Dec 2026"; nothing for a time that does not read as one. */
export const notificationDate = (createdAt: string | number | null, zone: DateFormat = {}): string => dateText(createdAt, zone);

export function allRead(list: readonly InAppNotification[]): InAppNotification[] {
  return list.map((entry) => (entry.isRead ? entry : { ...entry, isRead: true }));
}
