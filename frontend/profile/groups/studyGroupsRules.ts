// The study-group list as the screen sees it: the backend's reply read once, the icon of each
// field, and the sections shown for the chosen category.
import { idText } from '../../shell/ids';
import { isRecord, nonEmptyText } from '../../shell/json';
import type { IconName } from '../../shell/widgets/Icon';

export interface StudyGroup {
  id: string;
  name: string;
  /** May be empty. */
  description: string;
  /** A category key; a key outside the list's categories puts the group in no section. */
  category: string;
  /** The group's WhatsApp invitation address. */
  link: string;
}

export interface StudyGroupCategory {
  key: string;
  label: string;
}

export interface StudyGroupList {
  groups: StudyGroup[];
  /** In the order to show them. */
  categories: StudyGroupCategory[];
}

export interface GroupSection {
  category: StudyGroupCategory;
  groups: StudyGroup[];
}

/** The chip that shows every category. */
export const ALL_CATEGORIES = 'all';

const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

function groupFrom(value: unknown): StudyGroup | null {
  if (!isRecord(value)) return null;
  const rawId = value.id;
  const id = typeof rawId === 'number' && Number.isFinite(rawId) ? idText(rawId) : nonEmptyText(rawId);
  const name = nonEmptyText(value.name);
  const link = nonEmptyText(value.link);
  if (id === undefined || name === undefined || link === undefined) return null;
  return {
    id,
    name,
    description: typeof value.description === 'string' ? value.description.trim() : '',
    category: typeof value.category === 'string' ? value.category : '',
    link: link.trim(),
  };
}

function categoriesFrom(value: unknown): StudyGroupCategory[] {
  const seen = new Set<string>();
  const categories: StudyGroupCategory[] = [];
  for (const item of listOf(value)) {
    if (!isRecord(item)) continue;
    const key = nonEmptyText(item.key);
    // A repeated key would draw its section twice; the first one stands.
    if (key === undefined || seen.has(key)) continue;
    seen.add(key);
    categories.push({ key, label: nonEmptyText(item.label) ?? key });
  }
  return categories;
}

/** The list from a reply or a stored copy: what is not a list reads as empty, unusable groups are dropped. */
export function studyGroupListFrom(value: unknown): StudyGroupList {
  const record = isRecord(value) ? value : {};
  return {
    groups: listOf(record.groups)
      .map(groupFrom)
      .filter((group): group is StudyGroup => group !== null),
    categories: categoriesFrom(record.categories),
  };
}

const CATEGORY_ICONS: Readonly<Record<string, IconName>> = {
  general: 'chatbubbles-outline',
  science: 'flask-outline',
  art: 'color-palette-outline',
  commercial: 'briefcase-outline',
  engineering: 'construct-outline',
  medicine: 'medkit-outline',
  nursing: 'heart-outline',
  pharmacy: 'medical-outline',
  'health-sciences': 'pulse-outline',
  law: 'library-outline',
  'social-sciences': 'people-outline',
  computing: 'laptop-outline',
  education: 'school-outline',
  agriculture: 'leaf-outline',
};

export function categoryIcon(key: string): IconName {
  return Object.hasOwn(CATEGORY_ICONS, key) ? (CATEGORY_ICONS[key] as IconName) : 'chatbubbles-outline';
}

/** The chips show only when there is more than one category to choose from. */
export function showsChips(list: StudyGroupList): boolean {
  return list.categories.length > 1;
}

/**
 * The category in force: the chosen one while its chip is on screen, otherwise every category.
 * A refresh may drop the chosen category or the chips themselves, and the student must not be
 * left looking at nothing with no chip to go back.
 */
export function effectiveCategory(list: StudyGroupList, chosen: string): string {
  if (chosen === ALL_CATEGORIES || !showsChips(list)) return ALL_CATEGORIES;
  return list.categories.some((category) => category.key === chosen) ? chosen : ALL_CATEGORIES;
}

/** One section per category in the list's order, each with its groups in list order; empty ones left out. */
export function groupSections(list: StudyGroupList, chosen: string): GroupSection[] {
  const shown = effectiveCategory(list, chosen);
  return list.categories
    .filter((category) => shown === ALL_CATEGORIES || category.key === shown)
    .map((category) => ({ category, groups: list.groups.filter((group) => group.category === category.key) }))
    .filter((section) => section.groups.length > 0);
}

export function joinLabel(group: StudyGroup): string {
  return `Join ${group.name} on WhatsApp`;
}
