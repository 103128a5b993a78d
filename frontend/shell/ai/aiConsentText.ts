import type { AiAnswerer } from './aiAnswerer';

export interface AiConsentText {
  title: string;
  /** Two paragraphs separated by a blank line. */
  message: string;
}

const CLOSING = "Please don't include other people's personal details. You can turn this off at any time in Settings.";

function text(title: string, first: string): AiConsentText {
  return { title, message: `${first}\n\n${CLOSING}` };
}

/**
 * What the consent tells the student, true for the backend in use: who works out Vale's answers
 * and what reaches them. When that is not known it says only what holds for any backend.
 */
export function aiConsentText(answerer: AiAnswerer): AiConsentText {
  switch (answerer.kind) {
    case 'server':
      return text(
        "Vale answers on Mentorvale's server",
        "To answer you, Mentorvale sends what you give Vale to its own server: your messages, the notes, photos or PDFs you turn into quizzes, and the exam questions you ask Vale to explain. The server works out Vale's answers itself; nothing is sent to an outside AI service.",
      );
    case 'service': {
      const model = answerer.model === null ? '' : ` (model ${answerer.model})`;
      return text(
        `Vale uses the AI service at ${answerer.host}`,
        `To answer your messages, Mentorvale's server sends them, with your recent conversation with Vale, to the AI service at ${answerer.host}${model}. The notes, photos or PDFs you turn into quizzes and the exam questions you ask Vale to explain stay on Mentorvale's server, which works out those answers itself.`,
      );
    }
    case 'unknown':
      return text(
        "Vale's answers come from Mentorvale's server",
        'To answer you, Mentorvale sends what you give Vale to its server: your messages, the notes, photos or PDFs you turn into quizzes, and the exam questions you ask Vale to explain. The server may pass them to an AI service to work out Vale\'s answers.',
      );
  }
}
