// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  ALL_CATEGORIES,
  categoryIcon,
  effectiveCategory,
  groupSections,
  showsChips,
  type StudyGroupList,
  studyGroupListFrom,
} from './studyGroupsRules';

const group = (id: string, category: string) => ({ id, name: `Group ${id}`, description: '', category, link: `https://chat.whatsapp.com/${id}` });

describe('studyGroupListFrom', () => {
  it.each<[string, unknown]>([
    ['nothing', undefined],
    ['a list in place of the record', [group('1', 'science')]],
    ['fields that are not lists', { groups: { 0: group('1', 'science') }, categories: 'science' }],
  ])('reads %s as an empty list', (_case, reply) => {
    expect(studyGroupListFrom(reply)).toEqual({ groups: [], categories: [] });
  });

  it('keeps only groups with an id, a name and a link, and reads ids as text', () => {
    const list = studyGroupListFrom({
      groups: [
        { id: 7, name: 'Sciences', link: ' https://chat.whatsapp.com/Sci ', category: 'science' },
        { name: 'No id', link: 'https://chat.whatsapp.com/a', category: 'science' },
        { id: '2', name: '  ', link: 'https://chat.whatsapp.com/b', category: 'science' },
        { id: '3', name: 'No link', category: 'science' },
        'not a group',
        { id: 'x9', name: 'Arts', description: ' Poetry and drama ', link: 'https://chat.whatsapp.com/Art' },
      ],
      categories: [],
    });
    expect(list.groups).toEqual([
      { id: '7', name: 'Sciences', description: '', category: 'science', link: 'https://chat.whatsapp.com/Sci' },
      { id: 'x9', name: 'Arts', description: 'Poetry and drama', category: '', link: 'https://chat.whatsapp.com/Art' },
    ]);
  });

  it('keeps categories in their order, once each, labelled by their key when the label is missing', () => {
    const list = studyGroupListFrom({
      groups: [],
      categories: [{ key: 'law', label: 'Law' }, { key: 'science' }, { label: 'No key' }, { key: 'law', label: 'Law again' }],
    });
    expect(list.categories).toEqual([
      { key: 'law', label: 'Law' },
      { key: 'science', label: 'science' },
    ]);
  });
});

describe('categoryIcon', () => {
  it.each([
    ['general', 'chatbubbles-outline'],
    ['science', 'flask-outline'],
    ['art', 'color-palette-outline'],
    ['commercial', 'briefcase-outline'],
    ['engineering', 'construct-outline'],
    ['medicine', 'medkit-outline'],
    ['nursing', 'heart-outline'],
    ['pharmacy', 'medical-outline'],
    ['health-sciences', 'pulse-outline'],
    ['law', 'library-outline'],
    ['social-sciences', 'people-outline'],
    ['computing', 'laptop-outline'],
    ['education', 'school-outline'],
    ['agriculture', 'leaf-outline'],
    ['astrology', 'chatbubbles-outline'],
    ['toString', 'chatbubbles-outline'],
  ])('%s → %s', (key, icon) => {
    expect(categoryIcon(key)).toBe(icon);
  });
});

describe('sections and chips', () => {
  const LIST: StudyGroupList = {
    categories: [
      { key: 'science', label: 'Science' },
      { key: 'law', label: 'Law' },
      { key: 'art', label: 'Art' },
    ],
    groups: [group('a1', 'art'), group('s1', 'science'), group('x1', 'astrology'), group('s2', 'science')],
  };
  const shape = (list: StudyGroupList, chosen: string) =>
    groupSections(list, chosen).map((section) => `${section.category.key}: ${section.groups.map((item) => item.id).join(' ')}`);

  it.each([
    [ALL_CATEGORIES, ['science: s1 s2', 'art: a1']],
    ['art', ['art: a1']],
    ['law', []],
    // A category that a refresh took away leaves no way back: every section shows.
    ['engineering', ['science: s1 s2', 'art: a1']],
  ])('with %s chosen: %j', (chosen, sections) => {
    expect(shape(LIST, chosen)).toEqual(sections);
  });

  it('shows chips only for more than one category, and ignores a choice made while there were', () => {
    const single: StudyGroupList = { categories: [{ key: 'art', label: 'Art' }], groups: [group('a1', 'art')] };
    expect([0, 1, 2].map((count) => showsChips({ groups: [], categories: LIST.categories.slice(0, count) }))).toEqual([false, false, true]);
    expect(effectiveCategory(single, 'art')).toBe(ALL_CATEGORIES);
    expect(effectiveCategory(LIST, 'art')).toBe('art');
  });
});
