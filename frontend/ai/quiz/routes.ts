import type { Id } from '../../shell/ids';
import type { GateParams } from '../../shell/navigation/routes';
import type { AiQuizRecord } from './aiQuizRecord';

/** A quiz handed to the player: one the study bot made, or a guest sample whose questions are checked on load. */
export type AiQuizParam = AiQuizRecord | { id: string; title: string; subject?: string; questions: readonly unknown[] };

export interface AiQuizPlayerParams {
  quiz?: AiQuizParam;
  /** A kept quiz, fetched when no `quiz` is given. */
  id?: Id;
  /** The guest form: no score is kept and no report is offered. */
  guest?: boolean;
}

/** The params of the quiz-from-notes and AI quiz routes; each narrows the application's open params. */
export interface AiQuizRouteParams {
  MakeQuiz: GateParams | undefined;
  AiQuiz: (GateParams & AiQuizPlayerParams) | undefined;
  GuestQuiz: AiQuizPlayerParams | undefined;
}
