// Subject names as the backend sends them, made consistent for display, and each subject's look.
import type { IconName } from './widgets/iconSet';
import { type Id, idText } from './ids';
import { isRecord } from './json';

export interface Subject {
  id: Id;
  name: string;
  [field: string]: unknown;
}

/** "Use of English" and "English" read as English, anything with "physics" as Physics. */
export function displaySubjectName(name: string | null | undefined): string {
  const trimmed = (name ?? '').trim();
  const lower = trimmed.toLowerCase();
  if (lower.includes('physics')) return 'Physics';
  if (lower.includes('use of english') || lower === 'english') return 'English';
  return trimmed;
}

/** English in any form, "Literature in English" included. */
export function isEnglish(name: string | null | undefined): boolean {
  return (name ?? '').toLowerCase().includes('english');
}

function hasId(id: unknown): id is Id {
  return (typeof id === 'string' && id !== '') || (typeof id === 'number' && Number.isFinite(id));
}

/**
 * Subjects from a list or from a reply whose `subjects` is the list: entries without an id are
 * dropped, the first of each id is kept, names are display names, order is kept.
 */
export function normaliseSubjects(reply: unknown): Subject[] {
  const list: unknown = isRecord(reply) ? reply.subjects : reply;
  if (!Array.isArray(list)) return [];
  const seen = new Set<string>();
  const subjects: Subject[] = [];
  for (const entry of list as unknown[]) {
    if (!isRecord(entry) || !hasId(entry.id)) continue;
    const key = idText(entry.id);
    if (seen.has(key)) continue;
    seen.add(key);
    subjects.push({ ...entry, id: entry.id, name: displaySubjectName(typeof entry.name === 'string' ? entry.name : undefined) });
  }
  return subjects;
}

export interface SubjectLook {
  icon: IconName;
  color: string;
}

// Tried in order; the first row with a pattern in the name wins.
const LOOKS: readonly (readonly [patterns: readonly string[], look: SubjectLook])[] = [
  [['math'], { icon: 'calculator-outline', color: '#2563EB' }],
  [['physic'], { icon: 'planet-outline', color: '#7C3AED' }],
  [['chem'], { icon: 'flask-outline', color: '#DB2777' }],
  [['bio'], { icon: 'leaf-outline', color: '#16A34A' }],
  [['english'], { icon: 'chatbubbles-outline', color: '#EA580C' }],
  [['lit'], { icon: 'library-outline', color: '#B45309' }],
  [['econ'], { icon: 'trending-up-outline', color: '#0891B2' }],
  [['gov', 'civic'], { icon: 'business-outline', color: '#4F46E5' }],
  [['geog'], { icon: 'earth-outline', color: '#0D9488' }],
  [['commerce', 'business'], { icon: 'cart-outline', color: '#C2410C' }],
  [['account'], { icon: 'wallet-outline', color: '#0F766E' }],
  [['agric'], { icon: 'nutrition-outline', color: '#65A30D' }],
  [['comput', 'ict', 'program'], { icon: 'laptop-outline', color: '#475569' }],
  [['crs', 'irs', 'christian', 'islam', 'relig'], { icon: 'book-outline', color: '#9333EA' }],
  [['hist'], { icon: 'hourglass-outline', color: '#A16207' }],
  [['art', 'music', 'fine'], { icon: 'color-palette-outline', color: '#E11D48' }],
];

const FALLBACK_COLORS = ['#2563EB', '#0891B2', '#DB2777', '#EA580C', '#7C3AED', '#16A34A'] as const;

/** The subject's icon and identity colour; an unknown subject gets a steady colour from its name. */
export function subjectLook(name: string | null | undefined): SubjectLook {
  const text = name ?? '';
  const lower = text.toLowerCase();
  const row = LOOKS.find(([patterns]) => patterns.some((pattern) => lower.includes(pattern)));
  if (row) return row[1];
  let sum = 0;
  // By code point, each counting the code of its first UTF-16 unit.
  for (const character of text) sum += character.charCodeAt(0);
  return { icon: 'play-circle-outline', color: FALLBACK_COLORS[sum % FALLBACK_COLORS.length] as string };
}
