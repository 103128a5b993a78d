// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { calendarDayOf, clockText, dateText, type DateStyle, dayText, wallTime, type ZoneOption } from './dates';

describe('dateText', () => {
  it.each<[string, unknown, DateStyle & ZoneOption, string]>([
    ['day, short month, year', '2026-12-17T10:00:00Z', { timeZone: 'Africa/Lagos' }, '17 Dec 2026'],
    ['milliseconds as well as ISO text', Date.UTC(2025, 11, 31, 12), { timeZone: 'Africa/Lagos' }, '31 Dec 2025'],
    ['late evening in UTC is the next day in Lagos', '2026-01-05T23:30:00Z', { timeZone: 'Africa/Lagos' }, '6 Jan 2026'],
    ['early morning in UTC is the day before in New York', '2026-01-06T03:00:00Z', { timeZone: 'America/New_York' }, '5 Jan 2026'],
    ['summer time moves London past midnight', '2026-07-01T23:30:00Z', { timeZone: 'Europe/London' }, '2 Jul 2026'],
    ['the last day of a year in UTC is New Year in Kolkata', '2026-12-31T19:00:00Z', { timeZone: 'Asia/Kolkata' }, '1 Jan 2027'],
    ['the short weekday of the zone, not of UTC', '2026-01-05T23:30:00Z', { timeZone: 'Africa/Lagos', weekday: 'short' }, 'Tue 6 Jan 2026'],
    ['the long weekday, without the year', '2026-12-14T12:00:00Z', { timeZone: 'UTC', weekday: 'long', year: false }, 'Monday 14 Dec'],
    ['September is "Sep"', '2026-09-09T12:00:00Z', { timeZone: 'UTC', year: false }, '9 Sep'],
    ['nothing for text that is no time', 'not a date', {}, ''],
    ['nothing for empty text', '', {}, ''],
    ['nothing for null', null, {}, ''],
    ['nothing for a number that is no time', Number.NaN, {}, ''],
    ['nothing for a time past what a date holds', 9e15, {}, ''],
  ])('%s', (_name, time, style, expected) => {
    expect(dateText(time, style)).toBe(expected);
  });

  it("reads the device's own clock without a zone", () => {
    // Built from local parts: a formatter that read UTC would move it on any machine east or west of it.
    expect(dateText(new Date(2026, 11, 31, 23, 30).getTime(), { weekday: 'short' })).toBe('Thu 31 Dec 2026');
    expect(dateText(new Date(2026, 0, 1, 0, 15).getTime())).toBe('1 Jan 2026');
  });
});

describe('wallTime and clockText', () => {
  it.each<[string, number, string, string, string]>([
    ['midnight in the zone is hour 0', Date.UTC(2026, 2, 4, 23, 0), 'Africa/Lagos', '00:00', '12:00 AM'],
    ['noon', Date.UTC(2026, 2, 5, 11, 0), 'Africa/Lagos', '12:00', '12:00 PM'],
    ['an evening minute keeps two digits', Date.UTC(2026, 2, 5, 17, 5), 'Africa/Lagos', '18:05', '6:05 PM'],
    ['a zone half an hour off', Date.UTC(2026, 2, 5, 3, 0), 'Asia/Kolkata', '08:30', '8:30 AM'],
  ])('%s', (_name, ms, timeZone, clock24, clock12) => {
    const wall = wallTime(ms, { timeZone });
    expect(wall).not.toBeNull();
    if (!wall) return;
    expect([clockText(wall, '24h'), clockText(wall, '12h')]).toEqual([clock24, clock12]);
  });

  it('gives the day of the zone with it', () => {
    expect(wallTime(Date.UTC(2026, 2, 4, 23, 0), { timeZone: 'Africa/Lagos' })).toEqual({ year: 2026, month: 3, day: 5, weekday: 4, hour: 0, minute: 0 });
  });
});

describe('calendarDayOf', () => {
  it.each<[string, string | null]>([
    ['2026-03-05', '5 Mar 2026'],
    ['2026-3-5', '5 Mar 2026'],
    [' 2026-12-31 ', '31 Dec 2026'],
    ['2028-02-29', '29 Feb 2028'],
    ['2026-02-29', null],
    ['2026-13-01', null],
    ['2026-00-10', null],
    ['5 March', null],
    ['2026-03-05T10:00:00Z', null],
  ])('%j', (text, expected) => {
    const day = calendarDayOf(text);
    expect(day === null ? null : dayText(day)).toBe(expected);
  });

  it('names the weekday of a plain day', () => {
    const day = calendarDayOf('2026-03-05');
    expect(day && dayText(day, { weekday: 'long', year: false })).toBe('Thursday 5 Mar');
  });
});
