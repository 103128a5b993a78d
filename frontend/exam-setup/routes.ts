import type { Id } from '../shell/ids';
import type { GateParams } from '../shell/navigation/routes';

/** What callers may hand the test set-up; anything they pass besides these is ignored. */
export type ExamConfigParams = GateParams & {
  selectedSubjects?: readonly { id: Id; name: string }[];
  /** "exam" opens the mock exam; anything else opens practice. */
  initialMode?: string;
  /** The practice default when it is a whole number from 1 to 100. */
  suggestedQuestionCount?: number | string;
  categoryId?: string;
  categoryTitle?: string;
  subjectYears?: Readonly<Record<string, string>>;
};

/** The params of this folder's routes; each narrows the application's open params. */
export interface ExamSetupRouteParams {
  Calculator: undefined;
  ExamConfig: ExamConfigParams | undefined;
  ExamCategory: GateParams | undefined;
  SubjectSelection: (GateParams & { categoryTitle?: string }) | undefined;
  GuestPractice: undefined;
}
