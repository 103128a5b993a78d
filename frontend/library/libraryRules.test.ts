// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  categoriesFrom,
  categoryIcon,
  literatureTextsFrom,
  materialLine,
  materialsFrom,
  readerTarget,
  replyItems,
  searchBooks,
  searchCategories,
  sectionIcon,
  sectionsFrom,
  studySubjectCards,
} from './libraryRules';

describe('replyItems', () => {
  const items = [{ id: 1 }, { id: 2 }];
  it.each([
    ['a bare list', items, items],
    ['the list under its key', { materials: items }, items],
    ['non-record items, which are dropped', [{ id: 1 }, 'two', null, 3, [4], { id: 2 }], items],
    ['the list under another key', { categories: items }, []],
    ['the key holding something else', { materials: 'none' }, []],
    ['an empty body', null, []],
    ['an empty text', '', []],
    ['a number', 42, []],
    ['an error object', { message: 'Database unavailable' }, []],
  ])('reads %s', (_case, data, expected) => {
    expect(replyItems(data, 'materials')).toEqual(expected);
  });

  it('takes only a bare list when no key is named', () => {
    expect(replyItems({ texts: items })).toEqual([]);
    expect(replyItems(items)).toEqual(items);
  });
});

describe('categories', () => {
  it.each([
    ['Further Mathematics', 'calculator-outline'],
    ['Use of English', 'text-outline'],
    ['PHYSICS', 'flash-outline'],
    ['Chemistry', 'flask-outline'],
    ['Biology', 'leaf-outline'],
    // The first word that matches decides.
    ['Biochemistry', 'flask-outline'],
    ['Mathematical Physics', 'calculator-outline'],
    ['Government', 'book-outline'],
    ['', 'book-outline'],
  ])('%s gets the icon %s', (name, icon) => {
    expect(categoryIcon(name)).toBe(icon);
  });

  it('reads ids, names, counts and colours by position, taking the palette round again', () => {
    const list = [
      { id: 7, name: 'Mathematics', materialCount: 12 },
      { _id: 'c2', title: 'English' },
      { id: 'c3', _id: 'ignored', name: '', title: 'Physics', materialCount: '4' },
      ...['Chemistry', 'Biology', 'Economics', 'Government', 'Literature'].map((name, at) => ({ id: `x${String(at)}`, name })),
    ];
    const categories = categoriesFrom({ categories: list });
    expect(categoriesFrom(list)).toEqual(categories);
    expect(categories.slice(0, 3)).toEqual([
      { _id: '7', title: 'Mathematics', count: 12, icon: 'calculator-outline', color: '#EF4444' },
      { _id: 'c2', title: 'English', count: 0, icon: 'text-outline', color: '#3B82F6' },
      { _id: 'c3', title: 'Physics', count: 4, icon: 'flash-outline', color: '#F59E0B' },
    ]);
    expect(categories.map((category) => category.color)).toEqual(['#EF4444', '#3B82F6', '#F59E0B', '#10B981', '#8B5CF6', '#EC4899', '#2563EB', '#EF4444']);
  });

  it('searches titles by the query as typed, letter case aside', () => {
    const categories = categoriesFrom(['Further Mathematics', 'English', 'Chemistry'].map((name) => ({ id: name, name })));
    const titles = (query: string) => searchCategories(categories, query).map((category) => category.title);
    expect(titles('')).toEqual(['Further Mathematics', 'English', 'Chemistry']);
    expect(titles('MATH')).toEqual(['Further Mathematics']);
    expect(titles('is')).toEqual(['English', 'Chemistry']);
    expect(titles(' english')).toEqual([]);
  });
});

describe('materials', () => {
  it.each([
    ['no type or size', {}, 'PDF • Unknown'],
    ['blank type and size', { type: ' ', size: '' }, 'PDF • Unknown'],
    ['its own type and size', { type: 'docx', size: '2.4 MB' }, 'DOCX • 2.4 MB'],
  ])('a material with %s shows its line', (_case, fields, line) => {
    const [material] = materialsFrom([{ id: 1, title: 'Notes', ...fields }]);
    expect(material && materialLine(material)).toBe(line);
  });

  it.each([
    ['a backend path', { fileUrl: '/media/x.pdf' }, 'https://api.test/media/x.pdf'],
    ['an absolute address', { fileUrl: 'https://files.test/y.pdf' }, 'https://files.test/y.pdf'],
    ['its url when there is no fileUrl', { fileUrl: '', url: '/media/z.pdf' }, 'https://api.test/media/z.pdf'],
    ['no address', {}, null],
    ['a blank address', { fileUrl: '   ' }, null],
  ])('opens in the reader from %s', (_case, fields, url) => {
    const [material] = materialsFrom({ materials: [{ _id: 'm1', title: 'Organic chemistry', ...fields }] });
    expect(material && readerTarget(material, 'https://api.test')).toEqual(url === null ? null : { url, title: 'Organic chemistry', materialId: 'm1' });
  });
});

describe('literature', () => {
  const books = literatureTextsFrom([
    { id: 1, title: 'Things Fall Apart', author: 'Chinua Achebe', category: 'Prose' },
    { id: 2, title: 'The Lion and the Jewel', author: 'Wole Soyinka' },
    { id: 3, title: 'Anonymous Ballads' },
    { id: 4, author: 'Untitled Poet' },
  ]);
  const titles = (query: string) => searchBooks(books, query).map((book) => book.id);

  it.each([
    ['', ['1', '2', '3', '4']],
    ['ACHEBE', ['1']],
    ['soy', ['2']],
    ['things fall', ['1']],
    ['ballad', ['3']],
    ['poet', ['4']],
    ['Tolstoy', []],
  ])('the search "%s" finds %j', (query, ids) => {
    expect(titles(query)).toEqual(ids);
  });

  it('reads missing fields as empty', () => {
    expect(books[2]).toEqual({ id: '3', title: 'Anonymous Ballads', author: '', category: '' });
  });

  it.each([
    ['no type', {}, 'chapter', 'bookmarks-outline'],
    ['"chapter"', { type: 'chapter' }, 'chapter', 'bookmarks-outline'],
    ['"summary"', { type: 'summary' }, 'summary', 'list-outline'],
    ['another type', { type: 'character' }, 'character', 'person-outline'],
  ])('a section with %s', (_case, fields, type, icon) => {
    const [section] = sectionsFrom({ sections: [{ _id: 's1', title: 'Chapter One', content: 'Okonkwo was well known.', ...fields }] });
    expect(section).toEqual({ id: 's1', title: 'Chapter One', content: 'Okonkwo was well known.', type });
    expect(sectionIcon(section?.type ?? '')).toBe(icon);
  });
});

describe('studySubjectCards', () => {
  it('reads subject records and plain names, with the year chosen for each or 2023', () => {
    const subjects = [{ _id: 5, name: 'Physics' }, 'Biology', { _id: 'c1', name: 'Chemistry' }, { name: 'Economics' }, 7];
    expect(studySubjectCards(subjects, { 5: 2019, Biology: '2021', c1: '' })).toEqual([
      { key: '5:0', name: 'Physics', year: '2019' },
      { key: 'Biology:1', name: 'Biology', year: '2021' },
      { key: 'c1:2', name: 'Chemistry', year: '2023' },
      { key: ':3', name: 'Economics', year: '2023' },
    ]);
  });

  it.each([
    ['no subjects', undefined, undefined],
    ['subjects that are not a list', { Physics: true }, { Physics: 2020 }],
  ])('shows no cards for %s', (_case, subjects, years) => {
    expect(studySubjectCards(subjects, years)).toEqual([]);
  });
});
