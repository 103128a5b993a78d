// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import {
  applyFilter,
  askLabel,
  askVale,
  chosenAnswerText,
  filterCounts,
  flagTarget,
  initialSubjectId,
  isOptionCorrect,
  itemsOfSubject,
  outcomeOf,
  questionReportFor,
  type ReviewedItem,
  type ReviewSubject,
  reviewSubtitle,
  type ValeAnswer,
} from './correctionRules';

const options = (...texts: string[]) => texts.map((text) => ({ text, isCorrect: false }));

describe('option rule', () => {
  const cases: { name: string; item: ReviewedItem; index: number; correct: boolean }[] = [
    { name: 'its own mark', item: { options: [{ text: 'a' }, { text: 'b', isCorrect: true }], correctOption: 'A' }, index: 1, correct: true },
    { name: 'the letter of its position', item: { options: options('x', 'y', 'z'), correctOption: ' c ' }, index: 2, correct: true },
    { name: 'another letter', item: { options: options('x', 'y', 'z'), correctOption: 'C' }, index: 1, correct: false },
    { name: 'its text, blanks and case ignored', item: { options: options('Abuja', ' lagos '), correctOption: 'Lagos' }, index: 1, correct: true },
    { name: 'an empty marking', item: { options: options('x', 'y'), correctOption: '   ' }, index: 0, correct: false },
    { name: 'no marking', item: { options: options('x', 'y') }, index: 0, correct: false },
    { name: 'no option at that position', item: { options: options('x'), correctOption: 'B' }, index: 1, correct: false },
    { name: 'no options at all', item: { options: null, correctOption: 'A' }, index: 0, correct: false },
    { name: 'an option without text against a text', item: { options: [{}, { text: 'y' }], correctOption: 'y' }, index: 0, correct: false },
  ];
  it.each(cases)('$name', ({ item, index, correct }) => {
    expect(isOptionCorrect(item, index)).toBe(correct);
  });
});

describe('outcome rule', () => {
  const cases: { name: string; item: ReviewedItem; outcome: string }[] = [
    { name: 'nothing chosen', item: { options: options('x', 'y'), userSelectedIndex: -1, serverCorrect: true }, outcome: 'skipped' },
    { name: 'a choice past the last option', item: { options: options('x', 'y'), userSelectedIndex: 2, serverCorrect: true }, outcome: 'skipped' },
    { name: 'a choice that is no whole number', item: { options: options('x', 'y'), userSelectedIndex: 0.5 }, outcome: 'skipped' },
    { name: 'the marking says wrong though the letter matches', item: { options: options('x', 'y', 'z'), correctOption: 'C', userSelectedIndex: 2, serverCorrect: false }, outcome: 'wrong' },
    { name: 'the marking says right though the letter differs', item: { options: options('x', 'y'), correctOption: 'A', userSelectedIndex: 1, serverCorrect: true }, outcome: 'right' },
    { name: 'no verdict: the option rule, by text', item: { options: options('x', 'Lagos'), correctOption: 'lagos', userSelectedIndex: 1 }, outcome: 'right' },
    { name: 'no verdict: the option rule, by letter', item: { options: options('x', 'y'), correctOption: 'B', userSelectedIndex: 0, serverCorrect: null }, outcome: 'wrong' },
  ];
  it.each(cases)('$name', ({ item, outcome }) => {
    expect(outcomeOf(item)).toBe(outcome);
  });
});

describe('subtitle', () => {
  const right: ReviewedItem = { options: options('x'), userSelectedIndex: 0, serverCorrect: true };
  const wrong: ReviewedItem = { options: options('x'), userSelectedIndex: 0, serverCorrect: false };
  it.each([
    { items: [wrong], text: '1 question · 0 right' },
    { items: [right], text: '1 question · 1 right' },
    { items: [right, wrong, right], text: '3 questions · 2 right' },
    { items: [], text: '0 questions · 0 right' },
  ])('$text', ({ items, text }) => {
    expect(reviewSubtitle(items)).toBe(text);
  });
});

describe('subject and outcome filters', () => {
  const item = (subjectId: string | number, pick: number, serverCorrect?: boolean): ReviewedItem => ({ subjectId, options: options('x', 'y'), correctOption: 'A', userSelectedIndex: pick, serverCorrect });
  // Maths: right, wrong, skipped, wrong. Physics (numeric ids from the backend): right, skipped.
  const items = [item('1', 0), item(2, 0), item('1', 1), item(1, -1), item('2', -1), item('1', 1, false)];
  const subjects: ReviewSubject[] = [{ _id: '1', name: 'Mathematics' }, { _id: '2', name: 'Physics' }];

  it('opens on the first subject only when there is more than one', () => {
    expect(initialSubjectId(subjects)).toBe('1');
    expect(initialSubjectId([{ _id: 7 }])).toBeNull();
    expect(initialSubjectId([])).toBeNull();
  });

  it('keeps the chosen subject’s items, ids compared as text, numbered within the subject', () => {
    const maths = itemsOfSubject(items, subjects, '1');
    expect(maths.map(({ item: shown, number, outcome }) => [items.indexOf(shown), number, outcome])).toEqual([
      [0, 1, 'right'],
      [2, 2, 'wrong'],
      [3, 3, 'skipped'],
      [5, 4, 'wrong'],
    ]);
    expect(itemsOfSubject(items, subjects, '2').map(({ outcome }) => outcome)).toEqual(['right', 'skipped']);
  });

  it('shows every item when the quiz has one subject, whatever the items say', () => {
    expect(itemsOfSubject(items, [{ _id: '1' }], null)).toHaveLength(6);
    expect(itemsOfSubject(items, [], null).map(({ number }) => number)).toEqual([1, 2, 3, 4, 5, 6]);
  });

  it('counts and filters by outcome without renumbering', () => {
    const maths = itemsOfSubject(items, subjects, '1');
    expect(filterCounts(maths)).toEqual({ all: 4, right: 1, wrong: 2, skipped: 1 });
    expect(applyFilter(maths, 'wrong').map(({ number }) => number)).toEqual([2, 4]);
    expect(applyFilter(maths, 'all')).toHaveLength(4);
    expect(applyFilter(itemsOfSubject(items, subjects, '2'), 'wrong')).toEqual([]);
  });
});

describe('asking the study bot', () => {
  const wrongB: ReviewedItem = { questionId: 41, options: options('3', '5 m/s'), correctOption: 'A', userSelectedIndex: 1 };
  const skipped: ReviewedItem = { questionId: '42', options: options('3', '5'), userSelectedIndex: -1 };

  it.each<{ item: ReviewedItem; answer: ValeAnswer | undefined; label: string }>([
    { item: wrongB, answer: undefined, label: 'Ask Vale why B is wrong' },
    { item: skipped, answer: undefined, label: 'Ask Vale how to get this one' },
    { item: wrongB, answer: { state: 'asking' }, label: 'Vale is looking at your answer...' },
    { item: skipped, answer: { state: 'failed' }, label: 'Vale could not answer. Try again' },
  ])('labels the button "$label"', ({ item, answer, label }) => {
    expect(askLabel(item, answer)).toBe(label);
  });

  it.each([
    { item: wrongB, text: 'B. 5 m/s' },
    { item: { ...wrongB, options: [{ text: '3' }, { text: null }] }, text: 'B. ' },
    { item: skipped, text: '' },
  ])('tells the bot the chosen answer as "$text"', ({ item, text }) => {
    expect(chosenAnswerText(item)).toBe(text);
  });

  async function ask(item: ReviewedItem, consent: boolean, reply: { ok: boolean; text: string; code?: string }) {
    const explain = vi.fn(() => Promise.resolve(reply));
    const updates: [string, ValeAnswer][] = [];
    await askVale(item, { ensureAiConsent: () => Promise.resolve(consent), explain }, (id, answer) => updates.push([id, answer]));
    return { explain, updates };
  }

  it('sends nothing and changes nothing when consent is refused', async () => {
    const { explain, updates } = await ask(wrongB, false, { ok: true, text: 'never' });
    expect(explain).not.toHaveBeenCalled();
    expect(updates).toEqual([]);
  });

  it('does nothing for a question without an id, not even ask for consent', async () => {
    const ensureAiConsent = vi.fn(() => Promise.resolve(true));
    const explain = vi.fn();
    await askVale({ ...wrongB, questionId: '' }, { ensureAiConsent, explain }, () => undefined);
    expect(ensureAiConsent).not.toHaveBeenCalled();
    expect(explain).not.toHaveBeenCalled();
  });

  it.each<{ name: string; reply: { ok: boolean; text: string; code?: string }; last: ValeAnswer }>([
    { name: 'an answer with text', reply: { ok: true, text: 'Speed is distance over time.' }, last: { state: 'answered', text: 'Speed is distance over time.' } },
    { name: 'an answer without text', reply: { ok: true, text: '  ' }, last: { state: 'failed' } },
    { name: 'a failure', reply: { ok: false, text: '', code: 'AI_UNAVAILABLE' }, last: { state: 'failed' } },
  ])('with consent: marks asking, sends the id and the chosen answer, then keeps $name', async ({ reply, last }) => {
    const { explain, updates } = await ask(wrongB, true, reply);
    expect(explain).toHaveBeenCalledWith(41, 'B. 5 m/s');
    expect(updates).toEqual([['41', { state: 'asking' }], ['41', last]]);
  });
});

describe('flag and report', () => {
  const subjects: ReviewSubject[] = [{ _id: '3', name: 'Physics', year: 2022 }, { _id: '4', name: 'Chemistry', year: null }];
  const item: ReviewedItem = { questionId: 'q9', question: 'What is $v$?', subjectId: 3, subjectName: 'physics (bank)' };

  it('takes the subject’s name and year from the quiz’s subject with the same id', () => {
    expect(flagTarget(item, subjects)).toEqual({ question: { id: 'q9', question: 'What is $v$?' }, details: { subjectId: 3, subjectName: 'Physics', year: 2022 } });
  });

  it('falls back to the item’s subject name, and has no year, when the quiz does not list its subject', () => {
    expect(flagTarget({ ...item, subjectId: '8' }, subjects).details).toEqual({ subjectId: '8', subjectName: 'Physics', year: null });
  });

  it('reports the card’s number among its subject’s items', () => {
    expect(questionReportFor(item, subjects, 4, 20)).toEqual({ questionId: 'q9', subjectName: 'Physics', year: 2022, position: 4, total: 20, questionText: 'What is $v$?' });
  });
});
