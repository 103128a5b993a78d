// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { allRead, notificationDate, notificationsFrom } from './notificationRules';

describe('notificationsFrom', () => {
  it.each<[string, unknown]>([
    ['no body', null],
    ['no data', { success: true }],
    ['data that is not a list', { data: { id: 1 } }],
  ])('%s: an empty list', (_name, body) => {
    expect(notificationsFrom(body)).toEqual([]);
  });

  it('keeps the order, drops entries that are not records and reads unknown fields as empty', () => {
    const body = {
      data: [
        { id: 7, title: 'Quiz duel', message: 'Ada challenged you', type: 'duel', isRead: false, createdAt: '2026-01-05T09:00:00Z' },
        'junk',
        { id: 'n-2', title: 'Badge earned', type: 'success', isRead: true, createdAt: 1767603600000 },
        { title: 42, isRead: 'yes' },
      ],
    };
    expect(notificationsFrom(body)).toEqual([
      { id: 7, title: 'Quiz duel', message: 'Ada challenged you', type: 'duel', isRead: false, createdAt: '2026-01-05T09:00:00Z' },
      { id: 'n-2', title: 'Badge earned', message: '', type: 'success', isRead: true, createdAt: 1767603600000 },
      { id: null, title: '', message: '', type: '', isRead: false, createdAt: null },
    ]);
  });
});

describe('notificationDate', () => {
  it.each<[string | number | null, string]>([
    // Late evening in UTC is already the next day in Lagos.
    ['2026-01-05T23:30:00Z', '6 Jan 2026'],
    [Date.UTC(2025, 11, 31, 12), '31 Dec 2025'],
    ['not a date', ''],
    ['', ''],
    [null, ''],
  ])('%j reads "%s"', (createdAt, expected) => {
    expect(notificationDate(createdAt, { timeZone: 'Africa/Lagos' })).toBe(expected);
  });
});

describe('allRead', () => {
  it('marks every entry read without changing the given list', () => {
    const list = notificationsFrom({ data: [{ id: 1, isRead: false }, { id: 2, isRead: true }] });
    expect(allRead(list).map((entry) => entry.isRead)).toEqual([true, true]);
    expect(list.map((entry) => entry.isRead)).toEqual([false, true]);
  });
});
