// Bank questions arrive in several shapes (options as JSON text, pictures as a list, one object
// or an address); they are normalised once, when the quiz is obtained, into QuizQuestion.
import type { Id } from '../shell/ids';
import { isRecord } from '../shell/json';
import type { ImageRef, QuizOption, QuizQuestion, RawQuizQuestion } from './types';

export const NO_EXPLANATION = 'No explanation provided.';

/** "a" for the first option, "b" for the second, and so on. */
export function optionLetter(index: number): string {
  return String.fromCharCode(97 + index);
}

const TRUE_VALUES: readonly unknown[] = [true, 1, 'true', '1'];

const usableId = (value: unknown): value is Id =>
  (typeof value === 'string' && value !== '') || (typeof value === 'number' && Number.isFinite(value));

function parsedText(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** An image reference kept as it is when it is an address or an object with a text `url`. */
function imageRef(value: unknown): ImageRef | null {
  if (typeof value === 'string') return value.trim() === '' ? null : value;
  if (isRecord(value) && typeof value.url === 'string') {
    return typeof value.position === 'string' ? { url: value.url, position: value.position } : { url: value.url };
  }
  return null;
}

function pictureList(images: unknown): unknown {
  if (typeof images === 'string') {
    const text = images.trim();
    if (text.startsWith('[') || text.startsWith('{')) return parsedText(text);
    return [text];
  }
  return Array.isArray(images) ? images : undefined;
}

function usablePicture(item: unknown): boolean {
  if (typeof item === 'string') {
    const text = item.trim();
    return text.length > 5 && text !== '[' && text !== ']' && !item.includes('undefined');
  }
  return isRecord(item) && typeof item.url === 'string';
}

function plainText(item: unknown): string {
  if (item === null || item === undefined) return '';
  return typeof item === 'string' ? item : typeof item === 'number' || typeof item === 'boolean' ? String(item) : JSON.stringify(item);
}

const optionText = (value: unknown): string | null =>
  typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : null;

function option(item: unknown): QuizOption {
  if (!isRecord(item)) return { text: plainText(item), image: null, isCorrect: false };
  // A number is the option's text as well: "10" is a fair answer to a sum.
  const text = optionText(item.text) ?? optionText(item.value) ?? '';
  return {
    text,
    image: imageRef(item.image),
    isCorrect: [item.isCorrect, item.correct, item.answer].some((value) => TRUE_VALUES.includes(value)),
  };
}

function optionList(options: unknown): QuizOption[] {
  const list = typeof options === 'string' ? parsedText(options) : options;
  return Array.isArray(list) ? list.map(option) : [];
}

function explanationImage(value: unknown): ImageRef | null {
  if (typeof value === 'string' && value.trim().startsWith('{')) return imageRef(parsedText(value.trim()));
  return imageRef(value);
}

const textOr = (value: unknown, fallback: string): string =>
  typeof value === 'string' && value !== '' ? value : typeof value === 'number' ? String(value) : fallback;

export function normaliseQuestion(raw: RawQuizQuestion): QuizQuestion {
  const id = usableId(raw.id) ? raw.id : usableId(raw._id) ? raw._id : undefined;
  const pictures = pictureList(raw.images);
  let questionImage: ImageRef | null = null;
  let imagePosition = typeof raw.imagePosition === 'string' && raw.imagePosition !== '' ? raw.imagePosition : 'top';
  if (Array.isArray(pictures)) {
    questionImage = imageRef(pictures.find(usablePicture));
    const first: unknown = pictures[0];
    if (isRecord(first) && typeof first.position === 'string' && first.position !== '') imagePosition = first.position;
  } else if (isRecord(pictures)) {
    questionImage = imageRef(pictures);
  }
  const correctOption = typeof raw.correctOption === 'string' ? raw.correctOption : typeof raw.correctOption === 'number' ? String(raw.correctOption) : undefined;
  return {
    ...(id === undefined ? {} : { id, _id: id }),
    question: textOr(raw.question, ''),
    options: optionList(raw.options),
    ...(correctOption === undefined ? {} : { correctOption }),
    explanation: textOr(raw.explanation, NO_EXPLANATION),
    questionImage,
    explanationImage: explanationImage(raw.explanationImage),
    imagePosition,
    topic: typeof raw.topic === 'string' && raw.topic !== '' ? raw.topic : null,
  };
}

/** Whether option `index` is correct: its own mark, or its letter equal to `correctOption`. */
export function isOptionCorrect(question: Pick<QuizQuestion, 'options' | 'correctOption'> | null | undefined, index: number): boolean {
  const chosen = question?.options[index];
  if (!question || !chosen) return false;
  if (chosen.isCorrect) return true;
  const letter = question.correctOption?.trim().toLowerCase() ?? '';
  return letter !== '' && letter === optionLetter(index);
}

/** The picture goes before the question text unless its position says after. */
export function pictureFirst(imagePosition: string): boolean {
  return imagePosition !== 'bottom' && imagePosition !== 'below';
}
