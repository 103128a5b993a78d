/** The params of the quiz-from-notes and AI quiz routes; each narrows the application's open params. */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface AiQuizRouteParams {}
