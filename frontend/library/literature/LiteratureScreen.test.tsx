import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import { LiteratureScreen } from './LiteratureScreen';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const TEXTS = [
  { id: 1, title: 'Things Fall Apart', author: 'Chinua Achebe', category: 'Prose' },
  { id: 2, title: 'The Lion and the Jewel', author: 'Wole Soyinka', category: 'Drama' },
  { id: 3, title: 'Songs of the Harmattan' },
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

function open() {
  const navigate = vi.fn();
  const navigation = { navigate, goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
  render(<LiteratureScreen navigation={navigation} route={{ key: 'Literature-1', name: 'Literature', params: undefined }} />);
  return navigate;
}

const cards = () => screen.queryAllByRole('listitem').map((item) => item.textContent);
const search = (query: string) => {
  fireEvent.change(screen.getByPlaceholderText('Search books, authors...'), { target: { value: query } });
};

describe('LiteratureScreen', () => {
  it('shows a card per text with its author and badge, and opens one', async () => {
    backend.on('GET', '/literature-texts', { json: TEXTS });
    const navigate = open();
    expect(screen.getByRole('progressbar', { name: 'Loading the literature texts' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Literature text' })).toBeTruthy();
    await screen.findByText('Things Fall Apart');
    expect(cards()).toEqual(['Things Fall Apartby Chinua AchebeProse', 'The Lion and the Jewelby Wole SoyinkaDrama', 'Songs of the Harmattanby Literature']);

    fireEvent.click(screen.getByRole('button', { name: /The Lion and the Jewel/ }));
    expect(navigate).toHaveBeenCalledWith('LiteratureDetail', { bookId: '2', bookTitle: 'The Lion and the Jewel', author: 'Wole Soyinka' });
  });

  it.each([
    ['part of an author\'s name', 'soyin', ['The Lion and the Jewel']],
    ['a title in another case', 'HARMATTAN', ['Songs of the Harmattan']],
    ['a word in a title and an author', 'a', ['Things Fall Apart', 'The Lion and the Jewel', 'Songs of the Harmattan']],
  ])('searches by %s, past a text without an author', async (_case, query, titles) => {
    backend.on('GET', '/literature-texts', { json: TEXTS });
    open();
    await screen.findByText('Things Fall Apart');
    search(query);
    expect(cards().map((text) => TEXTS.find((book) => text.startsWith(book.title))?.title)).toEqual(titles);
  });

  it('says so when no book matches, and shows all again for an empty search', async () => {
    backend.on('GET', '/literature-texts', { json: TEXTS });
    open();
    await screen.findByText('Things Fall Apart');
    search('Tolstoy');
    expect(screen.getByText('No books found.')).toBeTruthy();
    expect(cards()).toEqual([]);
    search('');
    expect(cards()).toHaveLength(3);
  });

  it('reports a failed load as a failure, not as no books, and loads again on Try again', async () => {
    backend.on('GET', '/literature-texts', { networkError: 'Failed to fetch' }, { json: TEXTS });
    open();
    expect((await screen.findByRole('alert')).textContent).toContain('Could not load literature texts.');
    expect(screen.queryByText('No books found.')).toBeNull();
    expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Error', text2: 'Could not load literature texts.' });
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Things Fall Apart')).toBeTruthy();
    expect(cards()).toHaveLength(3);
  });
});
