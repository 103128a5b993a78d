// The study library's plain rules: reading the backend's replies, the category look, the rows'
// texts and the searches.
import { idText } from '../shell/ids';
import { isRecord, type JsonRecord, nonEmptyText, numberOrZero } from '../shell/json';
import { resolveMediaUrl } from '../shell/session/mediaUrl';
import type { IconName } from '../shell/widgets/Icon';

export interface StudyCategory {
  _id: string;
  title: string;
  count: number;
  icon: IconName;
  color: string;
}

export interface StudyMaterial {
  id: string;
  title: string;
  /** "pdf" unless the backend names another type. */
  type: string;
  /** A display text such as "2.4 MB"; "Unknown" without one. */
  size: string;
  /** The file's address as the backend gave it (often relative to the backend); null without one. */
  url: string | null;
}

export interface LiteratureText {
  id: string;
  title: string;
  author: string;
  category: string;
}

export interface LiteratureSection {
  id: string;
  title: string;
  content: string;
  /** "chapter" unless the backend names another type ("summary", or anything else). */
  type: string;
}

/**
 * The items of a reply that is the list itself or, given `key`, an object holding it there.
 * Anything else (an empty body, an error page, another shape) counts as no items.
 */
export function replyItems(data: unknown, key?: string): JsonRecord[] {
  const list = Array.isArray(data) ? data : key !== undefined && isRecord(data) ? data[key] : undefined;
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

function idOf(value: unknown): string {
  return typeof value === 'string' || (typeof value === 'number' && Number.isFinite(value)) ? idText(value) : '';
}

/** The first of the item's fields that holds an id, as text; '' without one. */
function firstId(item: JsonRecord, ...keys: string[]): string {
  for (const key of keys) {
    const id = idOf(item[key]);
    if (id !== '') return id;
  }
  return '';
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

const CATEGORY_ICONS: readonly (readonly [string, IconName])[] = [
  ['math', 'calculator-outline'],
  ['english', 'text-outline'],
  ['physic', 'flash-outline'],
  ['chem', 'flask-outline'],
  ['bio', 'leaf-outline'],
];

export const CATEGORY_COLORS = ['#EF4444', '#3B82F6', '#F59E0B', '#10B981', '#8B5CF6', '#EC4899', '#2563EB'] as const;

/** The icon of a category by its name: the first subject word it contains. */
export function categoryIcon(name: string): IconName {
  const lower = name.toLowerCase();
  return CATEGORY_ICONS.find(([word]) => lower.includes(word))?.[1] ?? 'book-outline';
}

/** The colour of the category at this position of the list, the palette taken round again. */
export function categoryColor(position: number): string {
  return CATEGORY_COLORS[position % CATEGORY_COLORS.length] ?? CATEGORY_COLORS[0];
}

/** A light tint of a "#RRGGBB" colour, for the square behind an icon. */
export function tintOf(color: string): string {
  return `${color}20`;
}

export function categoriesFrom(data: unknown): StudyCategory[] {
  return replyItems(data, 'categories').map((item, position) => {
    const title = nonEmptyText(item.name) ?? text(item.title);
    return {
      _id: firstId(item, 'id', '_id'),
      title,
      count: numberOrZero(item.materialCount),
      icon: categoryIcon(title),
      color: categoryColor(position),
    };
  });
}

export function materialsFrom(data: unknown): StudyMaterial[] {
  return replyItems(data, 'materials').map((item) => ({
    id: firstId(item, 'id', '_id'),
    title: text(item.title),
    type: nonEmptyText(item.type) ?? 'pdf',
    size: nonEmptyText(item.size) ?? 'Unknown',
    url: nonEmptyText(item.fileUrl) ?? nonEmptyText(item.url) ?? null,
  }));
}

export function literatureTextsFrom(data: unknown): LiteratureText[] {
  return replyItems(data).map((item) => ({
    id: firstId(item, 'id'),
    title: text(item.title),
    author: text(item.author),
    category: text(item.category),
  }));
}

export function sectionsFrom(data: unknown): LiteratureSection[] {
  return replyItems(data, 'sections').map((item) => ({
    id: firstId(item, 'id', '_id'),
    title: text(item.title),
    content: text(item.content),
    type: nonEmptyText(item.type) ?? 'chapter',
  }));
}

/** The line under a category's title. */
export function fileCountLine(category: StudyCategory): string {
  return `${String(category.count)} Files`;
}

/** The line under a material's title, such as "PDF • 2.4 MB". */
export function materialLine(material: StudyMaterial): string {
  return `${material.type.toUpperCase()} • ${material.size}`;
}

export interface ReaderTarget {
  url: string;
  title: string;
  materialId: string;
}

/** What the PDF reader opens for a material: its address made absolute; null when it has none. */
export function readerTarget(material: StudyMaterial, rootUrl?: string): ReaderTarget | null {
  const url = resolveMediaUrl(material.url, rootUrl);
  return url === null ? null : { url, title: material.title, materialId: material.id };
}

/** The categories whose title contains the query as typed, letter case aside; all for an empty query. */
export function searchCategories(categories: readonly StudyCategory[], query: string): readonly StudyCategory[] {
  if (query === '') return categories;
  const wanted = query.toLowerCase();
  return categories.filter((category) => category.title.toLowerCase().includes(wanted));
}

/** The texts whose title or author contains the query, letter case aside; all for an empty query. */
export function searchBooks(books: readonly LiteratureText[], query: string): readonly LiteratureText[] {
  if (query === '') return books;
  const wanted = query.toLowerCase();
  return books.filter((book) => book.title.toLowerCase().includes(wanted) || book.author.toLowerCase().includes(wanted));
}

/** The badge of a literature text. */
export function bookBadge(book: LiteratureText): string {
  return nonEmptyText(book.category) ?? 'Literature';
}

/** The icon of a table-of-contents row, by the section's type. */
export function sectionIcon(type: string): IconName {
  if (type === 'chapter') return 'bookmarks-outline';
  if (type === 'summary') return 'list-outline';
  return 'person-outline';
}

export interface StudySubjectCard {
  key: string;
  name: string;
  year: string;
}

const DEFAULT_STUDY_YEAR = '2023';

/**
 * The study-notes cards: one per selected subject (a subject record, or a plain name that is its
 * id too), with the year chosen for it.
 */
export function studySubjectCards(selectedSubjects: unknown, subjectYears: unknown): StudySubjectCard[] {
  if (!Array.isArray(selectedSubjects)) return [];
  const years = isRecord(subjectYears) ? subjectYears : {};
  return selectedSubjects.flatMap((subject: unknown, at) => {
    const name = isRecord(subject) ? text(subject.name) : text(subject);
    const id = isRecord(subject) ? idOf(subject._id) : name;
    if (name === '' && id === '') return [];
    const year = id === '' ? undefined : years[id];
    const shownYear = typeof year === 'number' && Number.isFinite(year) ? String(year) : (nonEmptyText(year) ?? DEFAULT_STUDY_YEAR);
    return [{ key: `${id}:${String(at)}`, name, year: shownYear }];
  });
}
