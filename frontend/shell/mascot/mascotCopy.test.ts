// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { type GapFigures, getGapMessage, getGreeting, getTargetYears, MASCOT_COPY } from './mascotCopy';

describe('getGreeting', () => {
  // Local time, as the student's clock shows it.
  const at = (hour: number, minute: number, day = 10) => new Date(2026, 2, day, hour, minute);

  it.each([
    [at(0, 0), 'Good morning, Ada'],
    [at(11, 59), 'Good morning, Ada'],
    [at(12, 0), 'Good afternoon, Ada'],
    [at(16, 59), 'Good afternoon, Ada'],
    [at(17, 0), 'Good evening, Ada'],
    [at(23, 59), 'Good evening, Ada'],
  ])('at %s says %j', (now, greeting) => {
    expect(getGreeting('Ada', [], now).greeting).toBe(greeting);
  });

  it.each([[undefined], [null], ['']])('has no comma without a name (%j)', (name) => {
    expect(getGreeting(name, [], at(9, 0)).greeting).toBe('Good morning');
  });

  it('suggests the weak subject at the day of the month modulo their number', () => {
    const weak = ['Physics', 'Chemistry', 'Biology'];
    expect(getGreeting('Ada', weak, at(9, 0, 10)).suggestion).toBe('Shall we look at Chemistry today?');
    expect(getGreeting('Ada', weak, at(9, 0, 12)).suggestion).toBe('Shall we look at Physics today?');
    expect(getGreeting('Ada', [], at(9, 0)).suggestion).toBe('Ready for some practice?');
  });
});

describe('getGapMessage', () => {
  const figures = (gap: number, onTrack = gap <= 0): GapFigures => ({ target: 250, projected: 250 - gap, gap, onTrack, perSubject: Math.max(0, Math.ceil(gap / 4)) });

  it.each([
    [figures(20), 'close', '20 marks to go', "Based on your practice so far you're around 230, and Medicine asked for 250. That's about 5 more marks per subject."],
    [figures(21), 'work', '21 marks between you and 250', "Your practice average sits near 229 right now. That's 6 marks per subject to find — and I know which subjects to start with."],
    [figures(-20), 'ahead', "You're tracking above 250", 'Your practice average works out around 270 on a 400-mark scale, and Medicine asked for 250. Keep this up and hold the lead.'],
    [figures(40, true), 'ahead', "You're tracking above 250", 'Your practice average works out around 210 on a 400-mark scale, and Medicine asked for 250. Keep this up and hold the lead.'],
  ])('%o', (analysis, tone, headline, body) => {
    expect(getGapMessage(analysis, 'Medicine')).toEqual({ tone, headline, body });
  });

  it('names "your course" without a course name, and gives nothing without an analysis', () => {
    expect(getGapMessage(figures(8), undefined)?.body).toContain(', and your course asked for 250.');
    expect(getGapMessage(figures(8), '')?.body).toContain(', and your course asked for 250.');
    expect(getGapMessage(null, 'Medicine')).toBeNull();
  });
});

describe('getTargetYears', () => {
  it.each([
    [new Date(2026, 0, 1), [2026, 2027, 2028]],
    [new Date(2026, 4, 31, 23, 59), [2026, 2027, 2028]],
    [new Date(2026, 5, 1, 0, 0), [2027, 2028, 2029]],
    [new Date(2026, 11, 31), [2027, 2028, 2029]],
  ])('on %s', (now, years) => {
    expect(getTargetYears(now)).toEqual(years);
  });
});

describe('MASCOT_COPY', () => {
  it('builds the texts that take a value, and the ones without it', () => {
    expect(MASCOT_COPY.welcome.title).toBe("Hi, I'm Vale");
    expect([MASCOT_COPY.university.title('Lagos'), MASCOT_COPY.university.title(null)]).toEqual(['Universities in Lagos', 'Pick a university']);
    expect(MASCOT_COPY.university.inState('Oyo')).toBe('Back to Oyo');
    expect([MASCOT_COPY.course.title('University of Ibadan'), MASCOT_COPY.course.title()]).toEqual([
      'What do you want to study at University of Ibadan?',
      'What do you want to study?',
    ]);
    expect([MASCOT_COPY.done.title('Tunde'), MASCOT_COPY.done.title('')]).toEqual(["You're set, Tunde", "You're all set"]);
  });
});
