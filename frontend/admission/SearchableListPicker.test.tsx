import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { NIGERIAN_STATES, type StateRow } from './admissionTables';
import { SearchableListPicker, type SearchableListPickerProps } from './SearchableListPicker';

interface School {
  id: number | string;
  name: string;
  city: string;
  shortName: string;
}

const SCHOOLS: School[] = [
  { id: 1, name: 'University of Lagos', city: 'Akoka', shortName: 'UNILAG' },
  { id: 2, name: 'Ahmadu Bello University', city: 'Zaria', shortName: 'ABU' },
  { id: 3, name: 'Covenant University', city: 'Ota', shortName: 'CU' },
];

function open(props: Partial<SearchableListPickerProps<School>> = {}) {
  const onSelect = vi.fn();
  render(
    <SearchableListPicker<School>
      items={SCHOOLS}
      onSelect={onSelect}
      sublabelExtractor={(row) => row.city}
      badgeExtractor={(row) => row.shortName}
      {...props}
    />,
  );
  return { onSelect };
}

const type = (text: string, placeholder = 'Search') => {
  fireEvent.change(screen.getByRole('searchbox', { name: placeholder }), { target: { value: text } });
};
const shown = () => screen.queryAllByRole('radio').map((row) => row.getAttribute('aria-label'));

describe('SearchableListPicker', () => {
  it.each<[string, string, string[]]>([
    ['an empty text shows every row', '', ['University of Lagos', 'Ahmadu Bello University', 'Covenant University']],
    ['blanks alone show every row', '   ', ['University of Lagos', 'Ahmadu Bello University', 'Covenant University']],
    ['the label, in any case', 'COVENANT', ['Covenant University']],
    ['the second line', 'zaria', ['Ahmadu Bello University']],
    ['the badge', 'unilag', ['University of Lagos']],
    ['the text trimmed', '  abu  ', ['Ahmadu Bello University']],
    ['a part of a word in several rows', 'univ', ['University of Lagos', 'Ahmadu Bello University', 'Covenant University']],
    ['nothing that matches', 'harvard', []],
  ])('filters on its own: %s', (_name, text, expected) => {
    open();
    type(text);
    expect(shown()).toEqual(expected);
  });

  it('finds a state by its capital city, not only by its name', () => {
    render(<SearchableListPicker<StateRow> items={NIGERIAN_STATES} keyExtractor={(row) => row.name} onSelect={vi.fn()} />);
    type('ikeja');
    expect(shown()).toEqual(['Lagos']);
    type('port harc');
    expect(shown()).toEqual(['Rivers']);
  });

  it('shows the empty texts and the hint when nothing is left, and the footer in every case', () => {
    open({ emptyLabel: 'No match', emptyHint: 'Try the short name, like UNILAG or ABU.', footer: <p>Below the list</p> });
    expect(screen.getByText('Below the list')).toBeTruthy();
    type('zzz');
    expect(screen.getByText('No match')).toBeTruthy();
    expect(screen.getByText('Try the short name, like UNILAG or ABU.')).toBeTruthy();
    expect(screen.getByText('Below the list')).toBeTruthy();
  });

  it('says "Nothing found" by default and shows a spinner in place of the list while loading', () => {
    const { rerender } = render(<SearchableListPicker<School> items={[]} onSelect={vi.fn()} />);
    expect(screen.getByText('Nothing found')).toBeTruthy();
    rerender(<SearchableListPicker<School> items={SCHOOLS} onSelect={vi.fn()} loading />);
    expect(screen.getByRole('progressbar')).toBeTruthy();
    expect(shown()).toEqual([]);
  });

  it('caps the list at 80 rows with a line for the rest, and drops the line once a search narrows it', () => {
    const many = Array.from({ length: 100 }, (_, at) => ({ id: at + 1, name: `School ${String(at + 1)}`, city: at % 40 === 7 ? 'Jos' : 'Kano', shortName: '' }));
    open({ items: many });
    expect(shown()).toHaveLength(80);
    expect(shown()[79]).toBe('School 80');
    expect(screen.getByText('20 more — search to narrow it down')).toBeTruthy();
    type('jos');
    expect(shown()).toEqual(['School 8', 'School 48', 'School 88']);
    expect(screen.queryByText(/more — search to narrow it down/)).toBeNull();
  });

  it('keeps its own cap when given one', () => {
    open({ maxVisible: 2 });
    expect(shown()).toHaveLength(2);
    expect(screen.getByText('1 more — search to narrow it down')).toBeTruthy();
  });

  it.each<[string, number | string | null | undefined, string | null]>([
    ['a number against a key read as text', 2, 'Ahmadu Bello University'],
    ['text against a numeric id', '3', 'Covenant University'],
    ['no choice', null, null],
    ['a key no row has', 9, null],
  ])('ticks the chosen row comparing keys as text: %s', (_name, selectedId, expected) => {
    open({ selectedId });
    const ticked = screen.getAllByRole('radio').filter((row) => row.getAttribute('aria-checked') === 'true');
    expect(ticked.map((row) => row.getAttribute('aria-label'))).toEqual(expected === null ? [] : [expected]);
  });

  it('hands the pressed row to onSelect', () => {
    const { onSelect } = open();
    fireEvent.click(screen.getByRole('radio', { name: 'Covenant University' }));
    expect(onSelect).toHaveBeenCalledWith(SCHOOLS[2]);
  });

  it('with onSearch leaves the rows as given and reports every change, clearing included', () => {
    const onSearch = vi.fn();
    open({ onSearch, searchPlaceholder: 'Search all universities' });
    type('lag', 'Search all universities');
    expect(shown()).toHaveLength(3);
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(onSearch.mock.calls).toEqual([['lag'], ['']]);
    expect(screen.getByRole<HTMLInputElement>('searchbox', { name: 'Search all universities' }).value).toBe('');
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
  });

  it('draws the second line and the badge of each row', () => {
    open();
    const row = within(screen.getByRole('radio', { name: 'University of Lagos' }));
    expect(row.getByText('Akoka')).toBeTruthy();
    expect(row.getByText('UNILAG')).toBeTruthy();
  });
});
