// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { messageFor } from './countdownTexts';

const BACKEND_LIST = ['First of three.', 'Second of three.', 'Third of three.'];

describe('messageFor', () => {
  it.each([
    ['day 4, built-in list', 4, [], 'Mistakes in practice are gifts: each one shows you exactly what to fix.'],
    ['day 4, a list of three', 4, BACKEND_LIST, 'Second of three.'],
    ['day 107 wraps round the built-in list', 107, [], "Don't just read it. Test yourself on it. That's when it sticks."],
    ['day 100 is a milestone, whatever the list', 100, BACKEND_LIST, '100 days to go! Make your plan now: which topics, which days. A clear plan beats a last-minute rush.'],
    ['day 1 is a milestone', 1, BACKEND_LIST, 'Tomorrow is the day. Light revision only, put your exam slip and pen in your bag, and sleep early tonight.'],
    ['day 0 is a milestone', 0, [], "Today is the day. Breathe, read every question to the end, and trust the work you've put in. You've got this!"],
    ['day −1 takes the last built-in entry', -1, [], 'Finish today strong, then rest. Tomorrow we go again.'],
    ['day −5 counts back round a list of three', -5, BACKEND_LIST, 'Second of three.'],
  ])('%s', (_name, days, list, expected) => {
    expect(messageFor(days, list)).toBe(expected);
  });
});
