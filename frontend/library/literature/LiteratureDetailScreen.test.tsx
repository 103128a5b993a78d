import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RouteParamList } from '../../shell/navigation/routes';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import { LiteratureDetailScreen } from './LiteratureDetailScreen';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const SECTIONS = [
  { id: 's1', title: 'Chapter One', content: 'Okonkwo was well known throughout the nine villages.' },
  { _id: 's2', title: 'Plot summary', content: 'A summary.', type: 'summary' },
  { id: 's3', title: 'Okonkwo', content: 'A proud man.', type: 'character' },
];

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.mocked(showToast).mockClear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function open(params: RouteParamList['LiteratureDetail']) {
  const navigate = vi.fn();
  const navigation = { navigate, goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
  render(<LiteratureDetailScreen navigation={navigation} route={{ key: 'LiteratureDetail-1', name: 'LiteratureDetail', params }} />);
  return navigate;
}

const BOOK = { bookId: 't/1', bookTitle: 'Things Fall Apart', author: 'Chinua Achebe' };

describe('LiteratureDetailScreen', () => {
  it('lists the sections in order, each with the icon of its type, the last without a line', async () => {
    backend.on('GET', '/literature-texts/sections', { json: { sections: SECTIONS } });
    open(BOOK);
    expect(screen.getByRole('progressbar', { name: "Loading the book's sections" })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Things Fall Apart' })).toBeTruthy();
    expect(screen.getByText('Chinua Achebe')).toBeTruthy();
    await screen.findByText('Table of Contents');
    expect(backend.to('GET', '/literature-texts/sections').map((request) => request.query)).toEqual(['literatureTextId=t%2F1']);

    const items = screen.getAllByRole('listitem');
    expect(items.map((item) => [item.textContent, item.querySelector('[data-icon]')?.getAttribute('data-icon')])).toEqual([
      ['Chapter One', 'bookmarks-outline'],
      ['Plot summary', 'list-outline'],
      ['Okonkwo', 'person-outline'],
    ]);
    expect(items.map((item) => item.style.borderBottom !== '' && item.style.borderBottom !== 'none')).toEqual([true, true, false]);
  });

  it('opens a section with its text', async () => {
    backend.on('GET', '/literature-texts/sections', { json: SECTIONS });
    const navigate = open(BOOK);
    fireEvent.click(await screen.findByRole('button', { name: 'Plot summary' }));
    expect(navigate).toHaveBeenCalledWith('LiteratureContent', { sectionId: 's2', sectionTitle: 'Plot summary', bookTitle: 'Things Fall Apart', content: 'A summary.' });
    expect(backend.requests).toHaveLength(1);
  });

  it.each([
    ['no params', undefined],
    ['no book id', { bookTitle: 'Things Fall Apart' }],
  ])('with %s says the book details are missing and loads nothing', (_case, params) => {
    open(params);
    expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Error', text2: 'Book details missing' });
    expect(backend.requests).toEqual([]);
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryAllByRole('listitem')).toEqual([]);
  });

  it('reports a failed load in place of the sections, and loads them again on Try again', async () => {
    backend.on('GET', '/literature-texts/sections', { status: 503, json: { message: 'Down for maintenance' } }, { json: SECTIONS });
    open(BOOK);
    expect((await screen.findByRole('alert')).textContent).toContain('Could not load book sections.');
    expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Error', text2: 'Could not load book sections.' });
    expect(screen.queryAllByRole('listitem')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Table of Contents')).toBeTruthy();
    expect(screen.queryAllByRole('listitem')).toHaveLength(SECTIONS.length);
  });
});
