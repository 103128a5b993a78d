// Dates as every screen writes them: day, short month, year ("17 Dec 2026"), with the weekday
// before and the time after where a screen wants them. Written out here rather than by the
// platform's formatter, whose order and short months follow the device's locale ("12/17/2026",
// "Sept"). Times are shown in the student's local time unless a zone is named.
import { timeOf } from './serverClock';

export const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'] as const;
export const WEEKDAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'] as const;

/** The zone the exam's times are given in: West Africa Time, the same all year. */
export const EXAM_TIME_ZONE = 'Africa/Lagos';

/** A day of the calendar: `month` 1 to 12. */
export interface CalendarDay {
  year: number;
  month: number;
  day: number;
}

/** A moment as a clock on the wall shows it: `weekday` 0 for Sunday, `hour` 0 to 23. */
export interface WallTime extends CalendarDay {
  weekday: number;
  hour: number;
  minute: number;
}

export interface ZoneOption {
  /** A zone name such as "Africa/Lagos"; without one, the device's own (the student's local time). */
  timeZone?: string;
}

const zoneFormats = new Map<string, Intl.DateTimeFormat>();

function zoneFormat(timeZone: string): Intl.DateTimeFormat {
  let format = zoneFormats.get(timeZone);
  if (!format) {
    format = new Intl.DateTimeFormat('en-US', { timeZone, hourCycle: 'h23', year: 'numeric', month: 'numeric', day: 'numeric', hour: 'numeric', minute: 'numeric' });
    zoneFormats.set(timeZone, format);
  }
  return format;
}

const weekdayOf = ({ year, month, day }: CalendarDay): number => new Date(Date.UTC(year, month - 1, day)).getUTCDay();

/** The wall time of `ms` in the zone; null for what is not a time. */
export function wallTime(ms: number, { timeZone }: ZoneOption = {}): WallTime | null {
  if (!Number.isFinite(ms)) return null;
  const date = new Date(ms);
  if (Number.isNaN(date.getTime())) return null;
  if (timeZone === undefined) {
    return { year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate(), weekday: date.getDay(), hour: date.getHours(), minute: date.getMinutes() };
  }
  const parts: Record<string, number> = {};
  for (const part of zoneFormat(timeZone).formatToParts(date)) {
    if (part.type !== 'literal') parts[part.type] = Number(part.value);
  }
  const day = { year: parts.year ?? 0, month: parts.month ?? 1, day: parts.day ?? 1 };
  // Some engines still write midnight as 24 under a 23-hour cycle.
  return { ...day, weekday: weekdayOf(day), hour: (parts.hour ?? 0) % 24, minute: parts.minute ?? 0 };
}

/** "2026-03-05" (a day with no time of day) as its calendar day; null for what is no real day. */
export function calendarDayOf(text: string): CalendarDay | null {
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(text.trim());
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const check = new Date(Date.UTC(year, month - 1, day));
  if (check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== day) return null;
  return { year, month, day };
}

export interface DateStyle {
  /** "Mon" or "Monday" before the day; none by default. */
  weekday?: 'short' | 'long';
  /** False leaves the year out ("17 Dec"). */
  year?: boolean;
}

/** "17 Dec 2026", "Thu 17 Dec", "Thursday 17 Dec 2026". */
export function dayText(day: CalendarDay & { weekday?: number }, { weekday, year = true }: DateStyle = {}): string {
  const words: string[] = [];
  if (weekday !== undefined) {
    const name = WEEKDAYS[day.weekday ?? weekdayOf(day)] ?? '';
    words.push(weekday === 'short' ? name.slice(0, 3) : name);
  }
  words.push(String(day.day), MONTHS[day.month - 1] ?? '');
  if (year) words.push(String(day.year));
  return words.join(' ');
}

/** The weekday's full name, "Monday". */
export const weekdayName = (time: WallTime): string => WEEKDAYS[time.weekday] ?? '';

/** "18:05" on the 24-hour clock, or "6:05 PM" on the 12-hour one. */
export function clockText({ hour, minute }: WallTime, clock: '24h' | '12h'): string {
  const minutes = String(minute).padStart(2, '0');
  if (clock === '24h') return `${String(hour).padStart(2, '0')}:${minutes}`;
  return `${String(hour % 12 === 0 ? 12 : hour % 12)}:${minutes} ${hour < 12 ? 'AM' : 'PM'}`;
}

/** A time from the backend or storage (ISO text or milliseconds) as a date; empty for what is no time. */
export function dateText(time: unknown, style: DateStyle & ZoneOption = {}): string {
  const ms = timeOf(time);
  const wall = ms === null ? null : wallTime(ms, style);
  return wall === null ? '' : dayText(wall, style);
}
