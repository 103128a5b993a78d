// The rules of the answer review: which option is correct, each question's outcome, the subject and
// outcome filters, and asking the study bot about a missed question.
import { displaySubjectName } from '../shell/subjects';
import { type Id, idText, sameId } from '../shell/ids';
import type { ValeTextResult } from '../shell/ai/valeService';

export type Outcome = 'right' | 'wrong' | 'skipped';
export type OutcomeFilter = 'all' | Outcome;

export const OUTCOME_FILTERS: readonly { key: OutcomeFilter; label: string }[] = [
  { key: 'all', label: 'All' },
  { key: 'wrong', label: 'Wrong' },
  { key: 'right', label: 'Right' },
  { key: 'skipped', label: 'Skipped' },
];

export const EMPTY_LIST_TEXT: Record<OutcomeFilter, string> = {
  all: 'No questions to review here.',
  wrong: 'No wrong answers here.',
  right: 'No right answers here.',
  skipped: 'No skipped answers here.',
};

/** The fields of a reviewed question that the rules read. */
export interface ReviewedOption {
  text?: string | null;
  isCorrect?: boolean | null;
}

export interface ReviewedItem {
  questionId?: Id | null;
  question?: string | null;
  options?: readonly ReviewedOption[] | null;
  correctOption?: string | null;
  userSelectedIndex?: number | null;
  serverCorrect?: boolean | null;
  subjectId?: Id | null;
  subjectName?: string | null;
}

/** A subject of the quiz as the review receives it. */
export interface ReviewSubject {
  _id: Id;
  name?: string | null;
  year?: number | string | null;
}

/** "A" for the first option, "B" for the second, and so on. */
export function optionLetter(index: number): string {
  return String.fromCharCode(65 + index);
}

function optionsOf(item: ReviewedItem): readonly ReviewedOption[] {
  const list: unknown = item.options;
  return Array.isArray(list) ? (list as readonly ReviewedOption[]) : [];
}

/** Whether option `index` is a correct one: its own mark, else the marking's letter or text. */
export function isOptionCorrect(item: ReviewedItem, index: number): boolean {
  const option = optionsOf(item)[index];
  if (!option) return false;
  if (option.isCorrect === true) return true;
  const correct = typeof item.correctOption === 'string' ? item.correctOption.trim().toLowerCase() : '';
  if (correct === '') return false;
  const text = typeof option.text === 'string' ? option.text.trim().toLowerCase() : '';
  return correct === optionLetter(index).toLowerCase() || correct === text;
}

/** The index of the chosen option, or -1 when none was chosen or no option is there. */
export function chosenIndex(item: ReviewedItem): number {
  const index = item.userSelectedIndex;
  if (typeof index !== 'number' || !Number.isInteger(index) || index < 0) return -1;
  return index < optionsOf(item).length ? index : -1;
}

/** The marking's verdict wins; without one the option rule judges the chosen option. */
export function outcomeOf(item: ReviewedItem): Outcome {
  const chosen = chosenIndex(item);
  if (chosen < 0) return 'skipped';
  if (typeof item.serverCorrect === 'boolean') return item.serverCorrect ? 'right' : 'wrong';
  return isOptionCorrect(item, chosen) ? 'right' : 'wrong';
}

/** The header's line under the title, over the whole quiz. */
export function reviewSubtitle(items: readonly ReviewedItem[]): string {
  const right = items.filter((item) => outcomeOf(item) === 'right').length;
  return `${String(items.length)} ${items.length === 1 ? 'question' : 'questions'} · ${String(right)} right`;
}

/** The subject the review opens on: the first one, when the quiz has more than one. */
export function initialSubjectId(subjects: readonly ReviewSubject[]): string | null {
  const [first] = subjects;
  return subjects.length > 1 && first ? idText(first._id) : null;
}

export interface NumberedItem<Item extends ReviewedItem> {
  item: Item;
  /** Its position within its subject, from 1; the outcome filter never changes it. */
  number: number;
  outcome: Outcome;
}

/** The items of the chosen subject (every item when the quiz has one subject), numbered. */
export function itemsOfSubject<Item extends ReviewedItem>(items: readonly Item[], subjects: readonly ReviewSubject[], selected: string | null): NumberedItem<Item>[] {
  const shown = subjects.length > 1 && selected !== null ? items.filter((item) => sameId(item.subjectId, selected)) : items;
  return shown.map((item, index) => ({ item, number: index + 1, outcome: outcomeOf(item) }));
}

export function filterCounts(numbered: readonly NumberedItem<ReviewedItem>[]): Record<OutcomeFilter, number> {
  const counts = { all: numbered.length, right: 0, wrong: 0, skipped: 0 };
  for (const { outcome } of numbered) counts[outcome] += 1;
  return counts;
}

export function applyFilter<Item extends ReviewedItem>(numbered: readonly NumberedItem<Item>[], filter: OutcomeFilter): NumberedItem<Item>[] {
  return filter === 'all' ? [...numbered] : numbered.filter(({ outcome }) => outcome === filter);
}

export function hasQuestionId(item: ReviewedItem): item is ReviewedItem & { questionId: Id } {
  const id = item.questionId;
  return (typeof id === 'string' && id !== '') || (typeof id === 'number' && Number.isFinite(id));
}

/** What the study bot said about one question, while the screen is open. */
export type ValeAnswer = { state: 'asking' } | { state: 'answered'; text: string } | { state: 'failed' };

/** The label of the ask button, before the bot has answered. */
export function askLabel(item: ReviewedItem, answer: ValeAnswer | undefined): string {
  if (answer?.state === 'asking') return 'Vale is looking at your answer...';
  if (answer?.state === 'failed') return 'Vale could not answer. Try again';
  const chosen = chosenIndex(item);
  return chosen < 0 ? 'Ask Vale how to get this one' : `Ask Vale why ${optionLetter(chosen)} is wrong`;
}

/** The chosen answer as the bot is told it: "B. its text", or empty when nothing was chosen. */
export function chosenAnswerText(item: ReviewedItem): string {
  const chosen = chosenIndex(item);
  if (chosen < 0) return '';
  const text = optionsOf(item)[chosen]?.text;
  return `${optionLetter(chosen)}. ${typeof text === 'string' ? text : ''}`;
}

export interface AskDependencies {
  ensureAiConsent: () => Promise<boolean>;
  explain: (questionId: Id, chosenAnswer: string) => Promise<ValeTextResult>;
}

/**
 * Asks the study bot to explain one question. Nothing is sent without the student's consent; the
 * answer, or the failure, is handed to `update` under the question's id as text.
 */
export async function askVale(item: ReviewedItem, deps: AskDependencies, update: (questionId: string, answer: ValeAnswer) => void): Promise<void> {
  if (!hasQuestionId(item)) return;
  if (!(await deps.ensureAiConsent())) return;
  const key = idText(item.questionId);
  update(key, { state: 'asking' });
  const reply = await deps.explain(item.questionId, chosenAnswerText(item));
  update(key, reply.ok && reply.text.trim() !== '' ? { state: 'answered', text: reply.text } : { state: 'failed' });
}

function subjectOf(item: ReviewedItem, subjects: readonly ReviewSubject[]): ReviewSubject | undefined {
  return subjects.find((subject) => sameId(subject._id, item.subjectId));
}

function yearOf(subject: ReviewSubject | undefined): number | null {
  const year = subject?.year;
  if (typeof year === 'number') return Number.isFinite(year) ? year : null;
  if (typeof year === 'string' && /^\d+$/.test(year.trim())) return Number(year);
  return null;
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

/** The flag of a reviewed question: the question as the flag store keys it, and its details. */
export function flagTarget(item: ReviewedItem, subjects: readonly ReviewSubject[]) {
  const subject = subjectOf(item, subjects);
  return {
    question: { id: hasQuestionId(item) ? item.questionId : null, question: typeof item.question === 'string' ? item.question : '' },
    details: {
      subjectId: item.subjectId ?? null,
      subjectName: textOrNull(subject?.name) ?? textOrNull(displaySubjectName(textOrNull(item.subjectName))),
      year: yearOf(subject),
    },
  };
}

/** What the question report sheet is opened with for the card numbered `position` of `total`. */
export function questionReportFor(item: ReviewedItem, subjects: readonly ReviewSubject[], position: number, total: number) {
  const { question, details } = flagTarget(item, subjects);
  return {
    questionId: question.id,
    subjectName: details.subjectName,
    year: details.year,
    position,
    total,
    questionText: question.question,
  };
}
