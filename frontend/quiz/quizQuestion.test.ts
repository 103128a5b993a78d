// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isOptionCorrect, NO_EXPLANATION, normaliseQuestion } from './quizQuestion';
import type { QuizQuestion, RawQuizQuestion } from './types';

const base: RawQuizQuestion = { id: 7, question: 'Pick one', options: [{ text: 'a' }, { text: 'b' }] };

describe('normaliseQuestion', () => {
  it.each<[string, RawQuizQuestion, Partial<QuizQuestion>]>([
    ['options as JSON text', { ...base, options: '[{"text":"Lagos"},{"value":"Abuja","isCorrect":true}]' }, { options: [{ text: 'Lagos', image: null, isCorrect: false }, { text: 'Abuja', image: null, isCorrect: true }] }],
    ['unparseable options text as no options', { ...base, options: '[{"text":' }, { options: [] }],
    ['`correct` "1", `answer` true and `isCorrect` "true" as correct', { ...base, options: [{ text: 'x', correct: '1' }, { text: 'y', answer: true }, { text: 'z', isCorrect: 'true' }, { text: 'w', correct: 0 }] }, { options: [{ text: 'x', image: null, isCorrect: true }, { text: 'y', image: null, isCorrect: true }, { text: 'z', image: null, isCorrect: true }, { text: 'w', image: null, isCorrect: false }] }],
    ['option records whose `text` or `value` is a number', { ...base, options: [{ text: 0 }, { value: 2.5, isCorrect: 1 }] }, { options: [{ text: '0', image: null, isCorrect: false }, { text: '2.5', image: null, isCorrect: true }] }],
    ['plain option values as their text', { ...base, options: ['Ten', 10, null] }, { options: [{ text: 'Ten', image: null, isCorrect: false }, { text: '10', image: null, isCorrect: false }, { text: '', image: null, isCorrect: false }] }],
    ['`images` "[]" as no picture', { ...base, images: '[]' }, { questionImage: null, imagePosition: 'top' }],
    ['the first usable picture, passing one containing "undefined"', { ...base, images: ['https://cdn.example/undefined.png', '[', '/media/circuit.svg'] }, { questionImage: '/media/circuit.svg' }],
    ['a picture object with its position', { ...base, images: [{ url: '/media/a.svg', position: 'below' }] }, { questionImage: { url: '/media/a.svg', position: 'below' }, imagePosition: 'below' }],
    ['`images` as the JSON text of one object', { ...base, images: ' {"url":"/media/b.svg"} ', imagePosition: 'bottom' }, { questionImage: { url: '/media/b.svg' }, imagePosition: 'bottom' }],
    ['`images` as one address', { ...base, images: '/media/c.svg' }, { questionImage: '/media/c.svg' }],
    ['an `explanationImage` object text', { ...base, explanationImage: ' {"url":"/media/e.svg"}' }, { explanationImage: { url: '/media/e.svg' } }],
    ['an unparseable `explanationImage` object text as none', { ...base, explanationImage: '{"url"' }, { explanationImage: null }],
    ['an empty explanation as the default text', { ...base, explanation: '' }, { explanation: NO_EXPLANATION, topic: null }],
    ['`_id`-only ids in both fields', { _id: 'q-9', question: 'Q' }, { id: 'q-9', _id: 'q-9' }],
  ])('reads %s', (_name, raw, expected) => {
    expect(normaliseQuestion(raw)).toMatchObject(expected);
  });

  it('leaves a question without any id unidentified', () => {
    const question = normaliseQuestion({ question: 'Q', id: '' });
    expect('id' in question || '_id' in question).toBe(false);
  });
});

describe('isOptionCorrect', () => {
  const options = [{ text: 'a', image: null, isCorrect: false }, { text: 'b', image: null, isCorrect: false }, { text: 'c', image: null, isCorrect: true }];
  it.each<[string, string | undefined, boolean[]]>([
    ['" B " marks the second option (and the one marked correct)', ' B ', [false, true, true]],
    ['no letter marks only the marked option', undefined, [false, false, true]],
    ['an empty letter matches nothing', '  ', [false, false, true]],
  ])('%s', (_name, correctOption, expected) => {
    const question = { options, ...(correctOption === undefined ? {} : { correctOption }) };
    expect([0, 1, 2, 3].map((index) => isOptionCorrect(question, index))).toEqual([...expected, false]);
  });
});

