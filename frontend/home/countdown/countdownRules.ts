// The exam countdown's rules: reading the backend's settings, West Africa Time dates, the time
// left, and everything the card draws, worked out from the settings and the backend's now.
import { clockText, dateText, dayText, EXAM_TIME_ZONE, wallTime } from '../../shell/dates';
import { isRecord, nonEmptyText } from '../../shell/json';
import { timeOf } from '../../shell/serverClock';
import { plural } from '../../shell/words';
import { EXAM_ON_MESSAGE, messageFor } from './countdownTexts';

/** West Africa Time is UTC+1 all year, with no summer time. */
const WAT_OFFSET_MS = 3_600_000;
const DAY_MS = 86_400_000;
/** The road starts this long before the exam when the backend names no start. */
export const DEFAULT_ROAD_MS = 15_552_000_000;
/** The card stays this long after the exam's start, with the "is on" texts. */
export const SHOWN_AFTER_START_MS = 172_800_000;
export const DEFAULT_LABEL = 'UTME';

const LOOKS = ['tiles', 'ring', 'journey', 'calendar'] as const;
export type CountdownLook = (typeof LOOKS)[number];

/** The countdown settings, read once from the backend's reply (or the stored copy). */
export interface ExamCountdown {
  enabled: boolean;
  /** ISO time; null when missing or not a time. */
  examAt: string | null;
  startAt: string | null;
  label: string | null;
  style: string | null;
  /** The backend's own daily messages; empty for the built-in list. */
  messages: string[];
  serverNow: string | null;
  /** The backend's clock minus the local clock at the reply. */
  offsetMs: number;
}

function isoTime(value: unknown): string | null {
  const ms = timeOf(value);
  if (ms === null) return null;
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

/**
 * The settings from a reply or a stored copy; null when it is not an object. Times that do not
 * read as times count as missing, and only texts count as messages, so nothing the card shows can
 * come out as "NaN" or "undefined".
 */
export function readCountdown(value: unknown): ExamCountdown | null {
  if (!isRecord(value)) return null;
  const messages = Array.isArray(value.messages) ? value.messages.filter((message): message is string => nonEmptyText(message) !== undefined) : [];
  const offsetMs = value.offsetMs;
  return {
    enabled: value.enabled === true,
    examAt: isoTime(value.examAt),
    startAt: isoTime(value.startAt),
    label: nonEmptyText(value.label)?.trim() ?? null,
    style: typeof value.style === 'string' ? value.style : null,
    messages,
    serverNow: isoTime(value.serverNow),
    offsetMs: typeof offsetMs === 'number' && Number.isFinite(offsetMs) ? offsetMs : 0,
  };
}

/** Whole calendar days in West Africa Time from a's day to b's day (times in milliseconds). */
export function calendarDaysBetween(a: number, b: number): number {
  return Math.floor((b + WAT_OFFSET_MS) / DAY_MS) - Math.floor((a + WAT_OFFSET_MS) / DAY_MS);
}

const twoDigits = (n: number) => String(n).padStart(2, '0');

/** "Sat 18 Apr 2026 · 8:00 AM" in West Africa Time; empty for what is no time. */
export function formatExamTime(time: string | number): string {
  const ms = timeOf(time);
  const wall = ms === null ? null : wallTime(ms, { timeZone: EXAM_TIME_ZONE });
  return wall === null ? '' : `${dayText(wall, { weekday: 'short' })} · ${clockText(wall, '12h')}`;
}

/** "18 Apr" in West Africa Time; empty for what is no time. */
export const formatShortDate = (time: string | number): string => dateText(time, { timeZone: EXAM_TIME_ZONE, year: false });

export interface TimeLeft {
  /** Milliseconds, never below 0. */
  total: number;
  days: number;
  hours: number;
  minutes: number;
  seconds: number;
}

/** What is left until the exam, split from its whole seconds. */
export function timeLeft(exam: number, now: number): TimeLeft {
  const total = Math.max(0, exam - now);
  const whole = Math.floor(total / 1000);
  return {
    total,
    days: Math.floor(whole / 86_400),
    hours: Math.floor(whole / 3600) % 24,
    minutes: Math.floor(whole / 60) % 60,
    seconds: whole % 60,
  };
}

/** The marker's left edge on a road this wide, kept inside it (the marker is 28 wide). */
export function markerLeft(trackWidth: number, progress: number): number {
  return Math.max(0, Math.min(trackWidth - 28, trackWidth * progress - 14));
}

export interface CountdownTile {
  value: string;
  unit: string;
}

interface CommonView {
  label: string;
  /** The exam has started. */
  on: boolean;
  examTime: string;
  left: TimeLeft;
  /** "05h 09m 03s". */
  clock: string;
  /** How far along the road from its start to the exam, 0 to 1. */
  progress: number;
  message: string;
  accessibilityLabel: string;
}

export type CountdownView = CommonView &
  (
    | { look: 'tiles'; head: string; tiles: CountdownTile[] }
    | { look: 'ring'; eyebrow: string; ringUnit: string; after: string }
    | { look: 'journey'; head: string; toGo: string; started: string; line: string }
    | { look: 'calendar'; pageHead: string; pageFoot: string | null; title: string; tiles: CountdownTile[] }
  );

function lookOf(style: string | null): CountdownLook {
  return LOOKS.find((look) => look === style) ?? 'journey';
}

/**
 * What the card shows at the backend's `now`, or null when it shows nothing: settings missing or
 * off, no exam time, or more than two days past the exam's start.
 */
export function countdownView(settings: ExamCountdown | null, now: number): CountdownView | null {
  if (!settings?.enabled) return null;
  const exam = timeOf(settings.examAt);
  if (exam === null || now - exam > SHOWN_AFTER_START_MS) return null;

  const left = timeLeft(exam, now);
  const on = left.total === 0;
  const message = on ? EXAM_ON_MESSAGE : messageFor(calendarDaysBetween(now, exam), settings.messages);
  const start = timeOf(settings.startAt) ?? exam - DEFAULT_ROAD_MS;
  const progress = Math.min(1, Math.max(0, (now - start) / Math.max(1, exam - start)));
  const clock = `${twoDigits(left.hours)}h ${twoDigits(left.minutes)}m ${twoDigits(left.seconds)}s`;
  const label = settings.label ?? DEFAULT_LABEL;
  const upper = label.toUpperCase();
  const examTime = formatExamTime(exam);
  const { days } = left;
  const accessibilityLabel = on
    ? `${label} has started. ${message}`
    : `${plural(days, 'day')}, ${plural(left.hours, 'hour')} and ${plural(left.minutes, 'minute')} to ${label}, on ${examTime}. ${message}`;
  const common: CommonView = { label, on, examTime, left, clock, progress, message, accessibilityLabel };
  const clockTiles = (hours: string, minutes: string, seconds: string): CountdownTile[] => [
    { value: twoDigits(left.hours), unit: hours },
    { value: twoDigits(left.minutes), unit: minutes },
    { value: twoDigits(left.seconds), unit: seconds },
  ];

  switch (lookOf(settings.style)) {
    case 'tiles':
      return {
        ...common,
        look: 'tiles',
        head: on ? `${upper} IS ON` : `${upper} STARTS IN`,
        tiles: [...(days > 0 || on ? [{ value: String(days), unit: days === 1 ? 'Day' : 'Days' }] : []), ...clockTiles('Hrs', 'Mins', 'Secs')],
      };
    case 'ring':
      return {
        ...common,
        look: 'ring',
        eyebrow: on ? `${upper} IS ON` : `COUNTDOWN TO ${upper}`,
        ringUnit: days === 1 ? 'day' : 'days',
        after: on ? 'Good luck!' : `and ${clock}`,
      };
    case 'calendar':
      return {
        ...common,
        look: 'calendar',
        pageHead: on ? 'TODAY' : 'DAYS LEFT',
        pageFoot: on ? null : `to ${label}`,
        title: upper,
        tiles: on ? [] : clockTiles('hrs', 'min', 'sec'),
      };
    case 'journey':
      return {
        ...common,
        look: 'journey',
        head: `THE ROAD TO ${upper}`,
        toGo: on ? 'Today!' : `${plural(days, 'day')} to go`,
        started: `Started ${formatShortDate(start)}`,
        line: on ? 'The exam is on.' : `${plural(days, 'day')}, ${clock} left`,
      };
  }
}
