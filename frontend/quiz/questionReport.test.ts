// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildReportMessage, createReportNumberSource, REPORT_NUMBER_KEY, reportNumberDigits, sendReport, shortenQuestionText } from './questionReport';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('buildReportMessage', () => {
  it('writes every line of a full report', () => {
    const text = buildReportMessage({ questionId: 'q42', subjectName: 'Physics', year: 2022, position: 3, total: 40, questionText: 'Find $x$ if \\frac{1}{2}x = 4', reason: 'typo' });
    expect(text.split('\n')).toEqual([
      "Hello Mentorvale, I'm reporting a problem with a question.",
      '',
      'Question ID: q42',
      'Subject: Physics, 2022',
      'Question 3 of 40 in my paper',
      '"Find x if {1}{2}x = 4"',
      '',
      'Problem: A typo or unclear wording',
      'Details: ',
    ]);
  });

  it('leaves the optional lines out and names what is missing', () => {
    const text = buildReportMessage({ questionId: null, subjectName: null, year: null, reason: 'nonsense' });
    expect(text.split('\n')).toEqual([
      "Hello Mentorvale, I'm reporting a problem with a question.",
      '',
      'Question ID: unknown',
      'Subject: unknown',
      '',
      'Problem: Something else',
      'Details: ',
    ]);
    expect(buildReportMessage({ questionId: 7, subjectName: 'Biology', year: null, position: 5, reason: 'answer' })).toContain('\nQuestion 5 in my paper\n');
  });
});

describe('shortenQuestionText', () => {
  it.each([
    ['Find $x$ if \\frac{1}{2}x = 4', 'Find x if {1}{2}x = 4'],
    ['  $$\\sqrt{2}$$   and \n\n more  ', '{2} and more'],
    ['x'.repeat(160), 'x'.repeat(160)],
    ['x'.repeat(200), `${'x'.repeat(159)}…`],
    // Cut by characters: half an emoji could not be written into the chat address.
    [`x${'😀'.repeat(200)}`, `x${'😀'.repeat(158)}…`],
  ])('%j → %j', (input, output) => {
    expect(shortenQuestionText(input)).toBe(output);
  });
});

describe('reportNumberDigits', () => {
  it.each([
    ['+234 803 123 4567', '2348031234567'],
    ['2348031234567/../x?y', '2348031234567'],
    [2348031234567, '2348031234567'],
    ['', null],
    ['not set', null],
    [null, null],
    [{ number: '1' }, null],
  ])('%j → %j', (value, digits) => {
    expect(reportNumberDigits(value)).toBe(digits);
  });
});

function numberSource(fetchSetting: () => Promise<unknown>, stored: string | null = null) {
  const items = new Map<string, string>();
  if (stored !== null) items.set(REPORT_NUMBER_KEY, stored);
  let now = 1_000_000;
  const store = {
    getItem: vi.fn((key: string) => Promise.resolve(items.get(key) ?? null)),
    setItem: vi.fn((key: string, value: string) => {
      items.set(key, value);
      return Promise.resolve();
    }),
  };
  const get = createReportNumberSource({ fetchSetting, store, now: () => now });
  return { get, items, later: (ms: number) => { now += ms; } };
}

describe('getReportNumber', () => {
  it('asks the backend once an hour, stores the digits and remembers "none" too', async () => {
    const fetchSetting = vi.fn().mockResolvedValueOnce({ whatsappNumber: '+234 803 000 1111' }).mockResolvedValue({});
    const source = numberSource(fetchSetting);
    expect(await source.get()).toBe('2348030001111');
    expect(source.items.get(REPORT_NUMBER_KEY)).toBe('2348030001111');
    source.later(3_599_999);
    expect(await source.get()).toBe('2348030001111');
    expect(fetchSetting).toHaveBeenCalledTimes(1);

    source.later(1);
    expect(await source.get()).toBeNull();
    expect(source.items.get(REPORT_NUMBER_KEY)).toBe('');
    expect(await source.get()).toBeNull();
    expect(fetchSetting).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a stored number', '+234 809 222 3333', '2348092223333'],
    ['an empty stored value', '', null],
    ['a stored value without digits', 'javascript:alert()', null],
    ['nothing stored', null, null],
  ])('falls back to %s when the backend cannot be reached, and asks again next time', async (_case, stored, expected) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const fetchSetting = vi.fn().mockRejectedValue(new TypeError('Failed to fetch'));
    const source = numberSource(fetchSetting, stored);
    expect(await source.get()).toBe(expected);
    await source.get();
    expect(fetchSetting).toHaveBeenCalledTimes(2);
  });
});

describe('sendReport', () => {
  it('hands the chat address with the message to the outside-link opener', async () => {
    const open = vi.fn().mockResolvedValue(undefined);
    expect(await sendReport('+234 803 000 1111', 'Hi & bye\nDetails: ', open)).toBe(true);
    expect(open).toHaveBeenCalledWith('https://wa.me/2348030001111?text=Hi%20%26%20bye%0ADetails%3A%20');
  });

  it('reports false when the opener refuses, and never opens without a number', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const refuse = vi.fn().mockRejectedValue(new Error('Allow pop-ups to open the download link.'));
    expect(await sendReport('2348030001111', 'x', refuse)).toBe(false);
    const open = vi.fn().mockResolvedValue(undefined);
    expect(await sendReport('', 'x', open)).toBe(false);
    expect(await sendReport(null, 'x', open)).toBe(false);
    expect(open).not.toHaveBeenCalled();
  });
});
