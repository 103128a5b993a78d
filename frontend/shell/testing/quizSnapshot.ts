import type { QuizSnapshot } from '../storage/resumeStore';

/** A saved quiz for tests of what shows it: the engine's own state empty, the shown figures given. */
export function quizSnapshot(shown: Partial<QuizSnapshot> = {}): QuizSnapshot {
  return {
    quizId: 'q1',
    questionsState: {},
    userAnswers: {},
    subjectQuestionIndices: {},
    currentSubjectIndex: 0,
    timeSpentPerSubject: {},
    timeLeft: null,
    mode: 'practice',
    title: 'Quiz',
    answered: 0,
    total: 10,
    params: {},
    ...shown,
  };
}
