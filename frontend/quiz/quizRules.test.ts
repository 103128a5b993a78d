// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ApiError } from '../shell/session/apiClient';
import { DEVELOPER_WORDS } from '../shell/testing/developerWords';
import { NO_QUIZ_ID_TOAST } from './quizEngine';
import { normaliseQuestion } from './quizQuestion';
import {
  buildSnapshot,
  clockStart,
  formatTime,
  localTally,
  NO_QUESTIONS_MESSAGE,
  NOT_ENOUGH_MESSAGE,
  restoreSnapshot,
  START_FALLBACK_MESSAGE,
  resultFigures,
  startFailureMessage,
  submitFailureMessage,
  subjectList,
  subjectNames,
  timerLevel,
  weakTopics,
} from './quizRules';
import type { QuizDetailedResult, QuizQuestion, QuizResult, QuizSubjectEntry } from './types';

const q = (id: number, correctOption: string, topic: string | null = null): QuizQuestion =>
  normaliseQuestion({ id, question: `Q${String(id)}`, options: ['w', 'x', 'y', 'z'], correctOption, topic });

describe('subjectList', () => {
  it('names each route subject from the record whose id (else _id) matches by value', () => {
    expect(
      subjectList(
        [{ subjectId: '3', numberOfQuestions: 40 }, { subjectId: '8', year: 2022, numberOfQuestions: 40 }, { subjectId: '9', numberOfQuestions: 1 }],
        [{ id: 3, name: 'Physics' }, { _id: '8', name: 'Biology' }, { id: 10, name: 'Other' }],
      ),
    ).toEqual([{ _id: '3', name: 'Physics' }, { _id: '8', name: 'Biology', year: 2022 }, { _id: '9', name: 'Unknown' }]);
  });

  it('names every subject by the one display rule, whatever the record calls it', () => {
    expect(subjectList([{ subjectId: 1, numberOfQuestions: 60 }, { subjectId: 2, numberOfQuestions: 40 }], [{ id: 1, name: ' Use of English ' }, { id: 2, name: 'Physics (Science)' }]).map((entry) => entry.name)).toEqual(['English', 'Physics']);
    expect(subjectNames([{ id: 1, name: 'Use of English' }])).toEqual({ '1': 'English' });
  });

  it('is empty without originalSubjects', () => {
    expect(subjectList([{ subjectId: '3', numberOfQuestions: 4 }], undefined)).toEqual([]);
  });
});

describe('local tally', () => {
  it('keeps one score per subject id, so two unnamed subjects do not share one', () => {
    const subjects: QuizSubjectEntry[] = [{ _id: '1', name: 'Unknown' }, { _id: '2', name: 'Unknown' }, { _id: '3', name: 'Empty' }];
    const questions = { '1': [q(1, 'a'), q(2, 'b')], '2': [q(3, 'a'), q(4, 'a'), q(5, 'a')], '3': [] };
    const tally = localTally(subjects, questions, { '1': { '0': 0, '1': 0 }, '2': { '0': 0, '2': 9 } });
    expect(tally.subjects.map((subject) => [subject.id, subject.percentage, subject.answered])).toEqual([['1', 50, 2], ['2', 33, 1], ['3', 0, 0]]);
    expect(tally).toMatchObject({ finalScore: 83, finalTotal: 300, totalQuestions: 5, correct: 2, answered: 3, answers: { '1': 'w', '2': 'w', '3': 'w' } });
  });
});

const SUBJECTS: QuizSubjectEntry[] = [{ _id: '1', name: 'Maths' }, { _id: '2', name: 'Physics' }];
const detail = (questionId: number, isCorrect: boolean): QuizDetailedResult => ({ questionId, isCorrect, userAnswer: null, correctAnswer: 'a', explanation: '', options: [], explanationImage: null });

describe('weak topics', () => {
  const questions = {
    '1': [1, 2, 3, 4, 5].map((id) => q(id, 'a', 'Algebra')).concat([q(6, 'a', 'Sets'), q(7, 'a', 'Sets'), q(8, 'a', 'Logs'), q(9, 'a', null)]),
    '2': [11, 12, 13, 14].map((id) => q(id, 'a', 'Optics')).concat([q(15, 'a', 'Waves'), q(16, 'a', 'Heat')]),
  };
  const results = [
    ...[1, 2, 3].map((id) => detail(id, false)), detail(4, true), detail(5, true),
    ...[11, 12, 13].map((id) => detail(id, false)), detail(14, true),
    detail(6, false), detail(7, false),
    detail(15, false),
    detail(16, true),
    detail(9, false),
  ];

  it('orders by wrong answers, then by share wrong, keeps three and never one without a wrong answer', () => {
    expect(weakTopics({ detailedResults: results }, SUBJECTS, questions)).toEqual([
      { subject: 'Physics', topic: 'Optics', wrong: 3, total: 4 },
      { subject: 'Maths', topic: 'Algebra', wrong: 3, total: 5 },
      { subject: 'Maths', topic: 'Sets', wrong: 2, total: 2 },
    ]);
  });

  it('keeps the same topic of two subjects apart', () => {
    const twin: QuizSubjectEntry[] = [{ _id: '1', name: 'Unknown' }, { _id: '2', name: 'Unknown' }];
    expect(weakTopics({ detailedResults: [detail(1, false), detail(2, false)] }, twin, { '1': [q(1, 'a', 'T')], '2': [q(2, 'a', 'T')] })).toHaveLength(2);
  });
});

describe('result figures', () => {
  const questions = { '1': [q(1, 'a'), q(2, 'b')], '2': [q(3, 'c')] };
  const tally = localTally(SUBJECTS, questions, { '1': { '0': 0 }, '2': { '0': 2 } });
  const reply = (extra: Partial<QuizResult>): QuizResult => ({
    quizId: 'x', mode: 'exam', totalScore: 2, totalQuestions: 3, totalPercentage: 67, totalTimeSpentSeconds: 89, completedAt: '', ...extra,
  });

  it.each<[string, Partial<QuizResult>, object]>([
    ['the reply rows, each out of 100', { subjectResults: [{ subjectId: 1, subjectName: 'Maths', score: 1, outOf: 2, timeSpentSeconds: 60 }, { subjectId: 2, subjectName: 'Physics', score: 1, outOf: 1, timeSpentSeconds: 29 }] },
      { finalScore: 150, finalTotal: 200, subjects: [{ name: 'Maths', score: 50, outOf: 2, correct: 1 }, { name: 'Physics', score: 100, outOf: 1, correct: 1 }], correct: 2, totalQuestions: 3, minutes: 1, answered: 2 }],
    ['0 for a row without questions, the local count without totalQuestions, 0 minutes from 29 s', { totalQuestions: 0, totalTimeSpentSeconds: 29, subjectResults: [{ subjectId: 1, subjectName: 'Maths', score: 0, outOf: 0, timeSpentSeconds: 29 }] },
      { finalScore: 0, finalTotal: 100, totalQuestions: 3, minutes: 0 }],
    ['the local tally without subject rows', {}, { finalScore: 150, finalTotal: 200, subjects: [{ name: 'Maths', score: 50, outOf: 2, correct: 1 }, { name: 'Physics', score: 100, outOf: 1, correct: 1 }], topics: [], minutes: 0, correct: 2 }],
    ['the quiz\'s own subject names, so the result never says "Use of English" beside tabs that said "English"', { subjectResults: [{ subjectId: '2', subjectName: 'physics', score: 1, outOf: 1, timeSpentSeconds: 9 }, { subjectId: 7, subjectName: 'Use of English', score: 0, outOf: 1, timeSpentSeconds: 9 }] },
      { subjects: [{ name: 'Physics' }, { name: 'English' }] }],
  ])('come from %s', (_name, extra, expected) => {
    expect(resultFigures(reply(extra), tally, SUBJECTS, questions)).toMatchObject(expected);
  });
});

describe('the clock', () => {
  it.each([[5400, '90:00'], [245, '4:05'], [59, '0:59'], [60, '1:00'], [0, '0:00'], [-3, '0:00']])('%i s reads %s', (seconds, text) => {
    expect(formatTime(seconds)).toBe(text);
  });

  it.each([[301, 'normal'], [300, 'warning'], [61, 'warning'], [60, 'danger'], [null, 'normal']] as const)('%s s is %s', (seconds, level) => {
    expect(timerLevel(seconds)).toBe(level);
  });

  it.each<[string, Parameters<typeof clockStart>[0], number]>([
    ['the full time', { duration: 90 }, 5400],
    ["the snapshot's time left", { duration: 90, resumeSnapshot: { timeLeft: 1200 } as never }, 1200],
    ["a snapshot's 0, not the full time", { duration: 90, resumeSnapshot: { timeLeft: 0 } as never }, 0],
    ["the backend's seconds over the snapshot's", { duration: 90, resumeSnapshot: { timeLeft: 1200 } as never, startedQuiz: { secondsLeft: 700 } as never }, 700],
  ])('starts from %s', (_name, params, seconds) => {
    expect(clockStart(params)).toBe(seconds);
  });
});

describe('startFailureMessage', () => {
  it.each<[string, unknown, string]>([
    ['the hint for a 400 about the bank', new ApiError('Not enough questions available for subject Physics: you asked for 40, and there are 12 for that choice.', 400, {}), NOT_ENOUGH_MESSAGE],
    ['the message of another 400', new ApiError('Choose practice or exam mode.', 400, {}), 'Choose practice or exam mode.'],
    ['the message of a 500 that mentions the bank', new ApiError('Not enough questions available for subject X', 500, {}), 'Not enough questions available for subject X'],
    ['the fallback without a message', {}, 'Failed to connect to server.'],
  ])('gives %s', (_name, error, message) => {
    expect(startFailureMessage(error)).toBe(message);
  });
});

describe("a quiz's failure texts", () => {
  it.each([NO_QUESTIONS_MESSAGE, NOT_ENOUGH_MESSAGE, START_FALLBACK_MESSAGE, NO_QUIZ_ID_TOAST.text2 ?? ''])('"%s" is in a student\'s words', (text) => {
    expect(text).not.toMatch(DEVELOPER_WORDS);
  });
});

describe('submitFailureMessage', () => {
  it.each<[string, unknown, string]>([
    ['the connection for a failure without an answer', new TypeError('Failed to fetch'), 'Failed to connect to server.'],
    ['the connection for a time-out', new DOMException('The operation was aborted.', 'AbortError'), 'Failed to connect to server.'],
    ["the backend's message for a refusal", new ApiError('Quiz already submitted', 409, { message: 'Quiz already submitted' }), 'Quiz already submitted'],
    ['the fallback for an answer without a message', new ApiError('', 500, {}), 'Please try again.'],
    ['the fallback, not the HTTP reason, for an answer with no words of its own', new ApiError('Internal Server Error', 500, null), 'Please try again.'],
  ])('gives %s', (_name, error, message) => {
    expect(submitFailureMessage(error)).toBe(message);
  });
});

describe('snapshot', () => {
  it('round-trips answers, positions, subject and seconds, and reads bad parts as none', () => {
    const snapshot = buildSnapshot({
      quizId: 'quiz-1',
      questions: { '1': [q(1, 'a'), q(2, 'b')], '2': [q(3, 'c')] },
      answers: { '1': { '1': 3 }, '2': {} },
      positions: { '1': 1, '2': 0 },
      currentSubjectIndex: 1,
      spentMs: { '1': 12_900, '2': 4000 },
      timeLeft: 300,
      subjects: SUBJECTS,
      params: { subjects: [], originalSubjects: [], mode: 'exam', duration: 10, challengeId: 'c-1' },
    });
    expect(snapshot).toMatchObject({ answered: 1, total: 3, title: 'Maths · Physics', timeLeft: 300, timeSpentPerSubject: { '1': 12, '2': 4 }, params: { challengeId: 'c-1', duration: 10 } });
    const restored = restoreSnapshot(JSON.parse(JSON.stringify(snapshot)) as typeof snapshot);
    expect(restored).toMatchObject({ quizId: 'quiz-1', answers: { '1': { '1': 3 } }, positions: { '1': 1 }, currentSubjectIndex: 1, spentMs: { '1': 12_000 } });
    expect(restoreSnapshot({ ...snapshot, userAnswers: 'x', subjectQuestionIndices: { '1': -1 }, currentSubjectIndex: 'a' } as never)).toMatchObject({ answers: {}, positions: {}, currentSubjectIndex: 0 });
    expect(restoreSnapshot({ ...snapshot, questionsState: { '1': [{ question: 'Q', options: 'x' }, snapshot.questionsState['1']?.[0]] } })?.questions).toEqual({ '1': [q(1, 'a')] });
    expect(restoreSnapshot({ ...snapshot, questionsState: undefined } as never)).toBeNull();
  });
});
