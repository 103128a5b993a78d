// The daily study reminder: its stored settings and its scheduling. Scheduling needs local
// notifications from the platform; the desktop web view has none, so nothing is scheduled here and
// the Profile tab offers no reminder rows.
import { isRecord, parseJson } from '../../shell/json';
import { signedInStore } from '../../shell/storage/owned';

export interface ReminderSettings {
  enabled: boolean;
  /** 0 to 23. */
  hour: number;
  /** 0 to 59. */
  minute: number;
}

export type ReminderStatus = 'scheduled' | 'denied' | 'unavailable';

export const REMINDERS_KEY = 'studyReminders.settings';

export const DEFAULT_REMINDERS: Readonly<ReminderSettings> = Object.freeze({ enabled: true, hour: 19, minute: 0 });

const inRange = (value: unknown, max: number): value is number => Number.isInteger(value) && (value as number) >= 0 && (value as number) <= max;

/** A stored value laid over the defaults field by field; a field of the wrong kind keeps its default. */
export function reminderSettingsFrom(stored: unknown): ReminderSettings {
  const record = isRecord(stored) ? stored : {};
  return {
    enabled: typeof record.enabled === 'boolean' ? record.enabled : DEFAULT_REMINDERS.enabled,
    hour: inRange(record.hour, 23) ? record.hour : DEFAULT_REMINDERS.hour,
    minute: inRange(record.minute, 59) ? record.minute : DEFAULT_REMINDERS.minute,
  };
}

export async function getReminderSettings(): Promise<ReminderSettings> {
  try {
    return reminderSettingsFrom(parseJson(await signedInStore.getItem(REMINDERS_KEY)));
  } catch {
    return { ...DEFAULT_REMINDERS };
  }
}

/** This platform has no local notifications to schedule with. */
export function remindersAvailable(): boolean {
  return false;
}

export type ScheduleReminders = (settings: ReminderSettings, options?: { prompt?: boolean }) => Promise<ReminderStatus>;

/** Schedules the daily reminder (asking for permission unless `prompt` is false); nothing to schedule with here. */
export const scheduleReminders: ScheduleReminders = () => Promise.resolve('unavailable');

export async function setReminderSettings(settings: ReminderSettings): Promise<ReminderStatus> {
  await signedInStore.setItem(REMINDERS_KEY, JSON.stringify(settings));
  return scheduleReminders(settings);
}

/** Schedules the stored settings again without asking for permission; run after signing in. */
export async function refreshReminders(): Promise<void> {
  try {
    await scheduleReminders(await getReminderSettings(), { prompt: false });
  } catch {
    // A reminder that cannot be scheduled now is scheduled at the next sign-in.
  }
}

/** "7:05 pm": a 12-hour clock, 0 and 12 shown as 12. */
export function formatTime({ hour, minute }: Pick<ReminderSettings, 'hour' | 'minute'>): string {
  const twelve = hour % 12 === 0 ? 12 : hour % 12;
  return `${String(twelve)}:${String(minute).padStart(2, '0')} ${hour < 12 ? 'am' : 'pm'}`;
}
