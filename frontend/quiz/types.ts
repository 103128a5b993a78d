// The quiz's shared shapes.
// - QuizMode: "exam" (timed, answers hidden until the end) or "practice" (no clock, check as you go).
// - QuizSubject: one subject of a quiz request (route params and the start body).
// - QuizRouteParams: the params of the "Quiz" route.
// - RawQuizQuestion / QuizGroup / QuizSession: a started quiz as the backend, the weekly
//   challenge or the offline packs give it, questions still in their raw bank form.
// - ImageRef, QuizOption, QuizQuestion: a question after normalisation; the engine, the snapshot
//   and the review keep it in this form.
// - QuizSubmission: the submit body (chosen option texts by question id, seconds per subject).
// - QuizResult, QuizSubjectResult, QuizDetailedResult: the marking, from the backend or the device.
// - QuizSubjectEntry / QuizSubjectSummary: a quiz subject as the engine lists it, and with counts.
// - ResultSubjectRow, WeakTopic, QuizResultFigures: what the result views draw.
// - CorrectionItem / QuizCorrectionParams: one reviewed question, and the "QuizCorrection" params.
// - QuizAnswers: subject id -> question index -> chosen option index.
import type { Id } from '../shell/ids';
import type { QuizSnapshot } from '../shell/storage/resumeStore';

export type QuizMode = 'exam' | 'practice';

export interface QuizSubject {
  /** The subject's id as decimal text. */
  subjectId: string;
  /** Only questions of this exam year; absent means any year. */
  year?: number;
  /** Only this paper of that year; absent means any paper. */
  paperModel?: number;
  numberOfQuestions: number;
}

/** A record that names a subject: `id`, else `_id`, matched against `QuizSubject.subjectId` by value. */
export interface NamedSubject {
  id?: Id;
  _id?: Id;
  name: string;
}

// Route params are type aliases, not interfaces, so they fit the navigator's open params.
export type QuizRouteParams = {
  /** In the order the quiz shows them. */
  subjects: QuizSubject[];
  originalSubjects: NamedSubject[];
  mode: QuizMode;
  /** Exam minutes; ignored in practice. */
  duration: number;
  /** A quiz started elsewhere (the weekly challenge): no start request is sent. */
  startedQuiz?: QuizSession;
  challengeId?: Id;
  /** A saved quiz to restore. */
  resumeSnapshot?: QuizSnapshot;
};

/** An image reference: an address, or an object with a text `url` (and a `position` in `images`). */
export type ImageRef = string | { url: string; position?: string };

/** A bank question as the backend or a pack sends it; nothing in it is trusted. */
export interface RawQuizQuestion {
  id?: Id;
  _id?: Id;
  question?: unknown;
  /** A list, or the JSON text of one; items are objects (`text`/`value`, `image`, `isCorrect`/`correct`/`answer`) or plain values. */
  options?: unknown;
  correctOption?: unknown;
  explanation?: unknown;
  explanationImage?: unknown;
  images?: unknown;
  imagePosition?: unknown;
  topic?: unknown;
  [field: string]: unknown;
}

export interface QuizGroup {
  subjectId: Id;
  name: string;
  year: number | null;
  numberOfQuestions: number;
  questions: RawQuizQuestion[];
}

/** A started quiz: the start reply, a challenge's started quiz, or an offline quiz. */
export interface QuizSession {
  /** An offline quiz's id begins with "local-". */
  id: string;
  _id?: string;
  mode: QuizMode;
  /** Null or 0 for practice. */
  durationInMinutes: number | null;
  totalQuestions: number;
  groupedQuestions: QuizGroup[];
  /** ISO time. */
  startedAt: string;
  /** Seconds left on a clock the backend keeps (a weekly challenge). */
  secondsLeft?: number;
  offline?: true;
}

export interface QuizOption {
  /** Empty when the option has only a picture. */
  text: string;
  image: ImageRef | null;
  isCorrect: boolean;
}

export interface QuizQuestion {
  /** Both hold the raw `id`, else the raw `_id`; absent when the question came with neither. */
  id?: Id;
  _id?: Id;
  question: string;
  options: QuizOption[];
  /** The correct option's letter as sent; exam questions may come without it. */
  correctOption?: string;
  /** "No explanation provided." when the raw one was empty. */
  explanation: string;
  questionImage: ImageRef | null;
  explanationImage: ImageRef | null;
  /** "top"/"above" (picture before the text) or "bottom"/"below". */
  imagePosition: string;
  topic: string | null;
}

export interface QuizSubmission {
  /** Question id -> the chosen option's text; unanswered questions are left out. */
  answers: Record<string, string>;
  /** Subject id -> whole seconds the exam clock ran while it was shown; 0 for practice. */
  timeSpentPerSubject: Record<string, number>;
}

export interface QuizSubjectResult {
  subjectId: Id;
  subjectName: string;
  /** Right answers. */
  score: number;
  outOf: number;
  timeSpentSeconds: number;
}

export interface QuizDetailedResult {
  questionId: Id;
  userAnswer: string | null;
  /** The correct option's letter, or its text. */
  correctAnswer: string;
  /** Absent when the marking did not say. */
  isCorrect?: boolean;
  explanation: string;
  options: QuizOption[];
  explanationImage: ImageRef | null;
}

export interface QuizResult {
  quizId: string;
  mode: QuizMode;
  totalScore: number;
  totalQuestions: number;
  /** Whole percent right. */
  totalPercentage: number;
  totalTimeSpentSeconds: number;
  /** ISO time. */
  completedAt: string;
  /** A backend reply may leave it out; the local tally then stands. */
  subjectResults?: QuizSubjectResult[];
  detailedResults?: QuizDetailedResult[];
  /** Marked on the device. */
  offline?: true;
}

/** A quiz subject as the engine lists it, and as the review receives it. */
export interface QuizSubjectEntry {
  /** The subject id as text. */
  _id: string;
  /** "Unknown" when no record names it. */
  name: string;
  year?: number;
}

export interface QuizSubjectSummary {
  id: string;
  name: string;
  total: number;
  answered: number;
}

/** Subject id -> question index -> chosen option index. */
export type QuizAnswers = Record<string, Record<string, number>>;

export interface ResultSubjectRow {
  name: string;
  /** Out of 100. */
  score: number;
  outOf: number;
  correct: number;
}

export interface WeakTopic {
  subject: string;
  topic: string;
  wrong: number;
  total: number;
}

/** What the result views draw. */
export interface QuizResultFigures {
  /** Sum of the subjects' scores out of 100. */
  finalScore: number;
  /** 100 x the number of subjects. */
  finalTotal: number;
  subjects: ResultSubjectRow[];
  topics: WeakTopic[];
  totalQuestions: number;
  correct: number;
  answered: number;
  /** 0 when unknown (practice, or a reply without subject results). */
  minutes: number;
}

/** One question of a submitted quiz, as the review shows it. */
export interface CorrectionItem {
  questionId: Id | undefined;
  question: string;
  questionImage: ImageRef | null;
  explanationImage: ImageRef | null;
  imagePosition: string;
  options: QuizOption[];
  /** The correct answer as the marking gave it: the option's letter, or its text. */
  correctOption: string | undefined;
  explanation: string;
  userSelected: string | null;
  /** -1 when nothing was chosen. */
  userSelectedIndex: number;
  /** The marking's verdict, when it gave one. */
  serverCorrect?: boolean;
  subjectId: string;
  subjectName: string;
  topic: string | null;
}

export type QuizCorrectionParams = {
  correctionsData?: CorrectionItem[];
  subjects?: QuizSubjectEntry[];
};
