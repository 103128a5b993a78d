// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { calendarDaysBetween, countdownView, type ExamCountdown, formatExamTime, formatShortDate, markerLeft, readCountdown, timeLeft } from './countdownRules';

const EXAM = '2026-04-18T07:00:00Z'; // Saturday, 08:00 West Africa Time
const exam = Date.parse(EXAM);
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const TOMORROW = 'Tomorrow is the day. Light revision only, put your exam slip and pen in your bag, and sleep early tonight.';
const EXAM_ON = "The exam is on. Stay calm, read every question carefully and do your best. We're proud of you!";

const settings = (extra: Partial<ExamCountdown> = {}): ExamCountdown => ({
  enabled: true,
  examAt: EXAM,
  startAt: null,
  label: null,
  style: 'journey',
  messages: [],
  serverNow: null,
  offsetMs: 0,
  ...extra,
});

describe('West Africa Time', () => {
  it.each([
    ['2026-04-18T07:00:00Z', 'Sat 18 Apr 2026 · 8:00 AM'],
    ['2026-04-18T11:30:00Z', 'Sat 18 Apr 2026 · 12:30 PM'],
    ['2026-04-18T23:15:00Z', 'Sun 19 Apr 2026 · 12:15 AM'],
    ['2026-04-18T13:05:00Z', 'Sat 18 Apr 2026 · 2:05 PM'],
    ['soon', ''],
  ])('formatExamTime(%s) is "%s"', (time, text) => {
    expect(formatExamTime(time)).toBe(text);
  });

  it('gives short dates on the West African day', () => {
    expect(formatShortDate('2025-10-19T23:30:00Z')).toBe('20 Oct');
    expect(formatShortDate('2025-10-19T22:30:00Z')).toBe('19 Oct');
    expect(formatShortDate('')).toBe('');
  });

  it.each([
    ['23:30 today to 08:00 tomorrow', '2026-04-17T22:30:00Z', 1],
    ['00:30 to 08:00 the same day, UTC still on the day before', '2026-04-17T23:30:00Z', 0],
    ['22:59 (UTC) the day before', '2026-04-16T22:59:00Z', 2],
    ['after the exam on its day', '2026-04-18T20:00:00Z', 0],
    ['the next morning', '2026-04-19T06:00:00Z', -1],
  ])('calendar days from %s', (_name, now, days) => {
    expect(calendarDaysBetween(Date.parse(now), exam)).toBe(days);
  });
});

describe('timeLeft', () => {
  it('splits the whole seconds left and never goes below nothing', () => {
    expect(timeLeft(exam, exam - (DAY + HOUR + MINUTE + 5.9 * SECOND))).toEqual({ total: DAY + HOUR + MINUTE + 5900, days: 1, hours: 1, minutes: 1, seconds: 5 });
    expect(timeLeft(exam, exam + MINUTE)).toEqual({ total: 0, days: 0, hours: 0, minutes: 0, seconds: 0 });
  });
});

describe('readCountdown', () => {
  it('reads times as times and drops what is not one', () => {
    expect(readCountdown({ enabled: true, examAt: '2026-04-18T08:00:00+01:00', startAt: 'next week', serverNow: Date.parse(EXAM), messages: 'read more', label: '  ', offsetMs: '60' })).toEqual(
      settings({ style: null, serverNow: '2026-04-18T07:00:00.000Z', examAt: '2026-04-18T07:00:00.000Z' }),
    );
  });

  it.each([[null], ['on'], [[1, 2]]])('reads %j as no settings', (value) => {
    expect(readCountdown(value)).toBeNull();
  });
});

describe('countdownView', () => {
  it.each([
    ['turned off', { enabled: false, examAt: EXAM }, exam - DAY],
    ['"enabled" as text', { enabled: 'true', examAt: EXAM }, exam - DAY],
    ['no exam time', { enabled: true }, exam - DAY],
    ['an exam time that is no time', { enabled: true, examAt: 'April' }, exam - DAY],
    ['more than 48 hours after the start', { enabled: true, examAt: EXAM }, exam + 48 * HOUR + 1],
    ['no settings at all', null, exam - DAY],
  ])('shows nothing when %s', (_name, raw, now) => {
    expect(countdownView(readCountdown(raw), now)).toBeNull();
  });

  it('tells the calendar days in the message and the whole days in the numbers', () => {
    const view = countdownView(settings({ style: 'tiles' }), Date.parse('2026-04-17T22:30:00Z'));
    expect(view).toMatchObject({
      message: TOMORROW,
      left: { days: 0, hours: 8, minutes: 30 },
      tiles: [
        { value: '08', unit: 'Hrs' },
        { value: '30', unit: 'Mins' },
        { value: '00', unit: 'Secs' },
      ],
      accessibilityLabel: `0 days, 8 hours and 30 minutes to UTME, on Sat 18 Apr 2026 · 8:00 AM. ${TOMORROW}`,
    });
  });

  const beforeByOneOfEach = exam - (DAY + HOUR + MINUTE + 5 * SECOND);
  it.each([
    ['tiles', { head: 'UTME STARTS IN', tiles: [{ value: '1', unit: 'Day' }, { value: '01', unit: 'Hrs' }, { value: '01', unit: 'Mins' }, { value: '05', unit: 'Secs' }] }],
    ['ring', { eyebrow: 'COUNTDOWN TO UTME', ringUnit: 'day', after: 'and 01h 01m 05s' }],
    ['journey', { head: 'THE ROAD TO UTME', toGo: '1 day to go', started: 'Started 20 Oct', line: '1 day, 01h 01m 05s left' }],
    ['calendar', { pageHead: 'DAYS LEFT', pageFoot: 'to UTME', title: 'UTME', tiles: [{ value: '01', unit: 'hrs' }, { value: '01', unit: 'min' }, { value: '05', unit: 'sec' }] }],
  ])('counts down in the %s look, with singular words for one', (style, texts) => {
    expect(countdownView(settings({ style }), beforeByOneOfEach)).toMatchObject({
      look: style,
      on: false,
      accessibilityLabel: `1 day, 1 hour and 1 minute to UTME, on Sat 18 Apr 2026 · 8:00 AM. ${TOMORROW}`,
      ...texts,
    });
  });

  it.each([
    ['tiles', { head: 'POST-UTME IS ON', tiles: [{ value: '0', unit: 'Days' }, { value: '00', unit: 'Hrs' }, { value: '00', unit: 'Mins' }, { value: '00', unit: 'Secs' }] }],
    ['ring', { eyebrow: 'POST-UTME IS ON', ringUnit: 'days', after: 'Good luck!' }],
    ['journey', { head: 'THE ROAD TO POST-UTME', toGo: 'Today!', line: 'The exam is on.' }],
    ['calendar', { pageHead: 'TODAY', pageFoot: null, title: 'POST-UTME', tiles: [] }],
  ])('says the exam is on in the %s look from its start until 48 hours after', (style, texts) => {
    for (const now of [exam, exam + 10 * MINUTE, exam + 48 * HOUR]) {
      expect(countdownView(settings({ style, label: 'Post-UTME', messages: ['Own message.'] }), now)).toMatchObject({
        on: true,
        message: EXAM_ON,
        accessibilityLabel: `Post-UTME has started. ${EXAM_ON}`,
        ...texts,
      });
    }
  });

  it.each([['poster'], [null]])('draws the journey for the style %j', (style) => {
    expect(countdownView(settings({ style }), exam - DAY)?.look).toBe('journey');
  });

  it.each([
    ['no start: 180 days before the exam', { enabled: true, examAt: EXAM }, exam - 90 * DAY, 0.5, 'Started 20 Oct'],
    ['a start of its own', { enabled: true, examAt: EXAM, startAt: '2026-01-18T07:00:00Z' }, Date.parse('2026-03-04T07:00:00Z'), 0.5, 'Started 18 Jan'],
    ['a start that is no time counts as none', { enabled: true, examAt: EXAM, startAt: 'January' }, exam - 90 * DAY, 0.5, 'Started 20 Oct'],
    ['before the start', { enabled: true, examAt: EXAM, startAt: '2026-01-18T07:00:00Z' }, Date.parse('2026-01-01T07:00:00Z'), 0, 'Started 18 Jan'],
    ['a start after the exam', { enabled: true, examAt: EXAM, startAt: '2026-05-01T07:00:00Z' }, exam - HOUR, 0, 'Started 1 May'],
    ['the exam on', { enabled: true, examAt: EXAM }, exam + HOUR, 1, 'Started 20 Oct'],
  ])('measures the road with %s', (_name, raw, now, progress, started) => {
    expect(countdownView(readCountdown(raw), now)).toMatchObject({ progress, started });
  });

  it.each([
    ['a list that is not a list gives the built-in one', 'Keep going!', 'Mistakes in practice are gifts: each one shows you exactly what to fix.'],
    ['only texts of the list count', [7, '', 'Own message.', null], 'Own message.'],
  ])('daily message: %s', (_name, messages, message) => {
    expect(countdownView(readCountdown({ enabled: true, examAt: EXAM, messages }), exam - 4 * DAY)?.message).toBe(message);
  });
});

describe('markerLeft', () => {
  it.each([
    [300, 0, 0],
    [300, 0.5, 136],
    [300, 1, 272],
    [300, 0.02, 0],
    [20, 0.5, 0],
  ])('on a road %d wide at %d', (width, progress, left) => {
    expect(markerLeft(width, progress)).toBe(left);
  });
});
