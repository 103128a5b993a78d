import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RouteParamList } from '../../shell/navigation/routes';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { ROOT_URL } from '../../shell/session/config';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import { StudyMaterialDetailScreen } from './StudyMaterialDetailScreen';
import { waitUntil } from '../../shell/testing/wait';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const MATERIALS = [
  { id: 'm1', title: 'Organic chemistry notes', type: 'pdf', size: '2.4 MB', fileUrl: '/media/organic.pdf' },
  { _id: 'm2', title: 'Past questions 2019', url: 'https://files.test/2019.pdf' },
  { id: 'm3', title: 'Coming soon' },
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

function open(params: RouteParamList['StudyMaterialDetail']) {
  const navigate = vi.fn();
  const navigation = { navigate, goBack: vi.fn(), canGoBack: () => true } as unknown as Navigation;
  render(<StudyMaterialDetailScreen navigation={navigation} route={{ key: 'StudyMaterialDetail-1', name: 'StudyMaterialDetail', params }} />);
  return navigate;
}

const row = (title: string) => screen.getByText(title).closest('button') as HTMLButtonElement;

describe('StudyMaterialDetailScreen', () => {
  it('loads the category\'s materials and shows each with its line', async () => {
    backend.on('GET', '/study-materials', { json: { materials: MATERIALS } });
    open({ categoryId: 'c/2', categoryName: 'Chemistry' });
    expect(screen.getByRole('progressbar', { name: 'Loading the study materials' })).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Chemistry' })).toBeTruthy();
    await screen.findByText('Organic chemistry notes');
    expect(backend.to('GET', '/study-materials').map((request) => request.query)).toEqual(['categoryId=c%2F2']);
    expect(screen.getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      'Organic chemistry notesPDF • 2.4 MB',
      'Past questions 2019PDF • Unknown',
      'Coming soonPDF • Unknown',
    ]);
  });

  it.each([
    ['a backend path, made absolute', 'Organic chemistry notes', { url: `${ROOT_URL}/media/organic.pdf`, title: 'Organic chemistry notes', materialId: 'm1' }],
    ['an absolute address', 'Past questions 2019', { url: 'https://files.test/2019.pdf', title: 'Past questions 2019', materialId: 'm2' }],
  ])('opens a material with %s in the PDF reader', async (_case, title, params) => {
    backend.on('GET', '/study-materials', { json: MATERIALS });
    const navigate = open({ categoryId: 'c2', categoryName: 'Chemistry' });
    await screen.findByText(title);
    expect(row(title).getAttribute('aria-disabled')).toBeNull();
    expect(row(title).querySelector('[data-icon="download-outline"]')).not.toBeNull();
    fireEvent.click(row(title));
    expect(navigate).toHaveBeenCalledTimes(1);
    expect(navigate).toHaveBeenCalledWith('PDFViewer', params);
  });

  it('does nothing for a material without a file, and shows that it cannot open', async () => {
    backend.on('GET', '/study-materials', { json: MATERIALS });
    const navigate = open({ categoryId: 'c2', categoryName: 'Chemistry' });
    await screen.findByText('Coming soon');
    expect(row('Coming soon').getAttribute('aria-disabled')).toBe('true');
    expect(row('Coming soon').querySelector('[data-icon="download-outline"]')).toBeNull();
    fireEvent.click(row('Coming soon'));
    expect(navigate).not.toHaveBeenCalled();
  });

  it.each([
    ['no params', undefined],
    ['no category id', { categoryName: 'Chemistry' }],
    ['an empty category id', { categoryId: '', categoryName: 'Chemistry' }],
  ])('loads nothing with %s', (_case, params) => {
    open(params);
    expect(backend.requests).toEqual([]);
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryAllByRole('listitem')).toEqual([]);
    expect(showToast).not.toHaveBeenCalled();
  });

  it('reports a failed load and shows no materials', async () => {
    backend.on('GET', '/study-materials', { status: 500, json: { message: 'Database unavailable' } });
    open({ categoryId: 'c2', categoryName: 'Chemistry' });
    await waitUntil(() => {
      expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: "Couldn't load these notes", text2: 'Check your connection and try again.' });
    });
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryAllByRole('listitem')).toEqual([]);
  });

  it('says in place of the list that the notes did not load, and loads them again on Try again', async () => {
    backend.on('GET', '/study-materials', { networkError: 'Failed to fetch' }, { json: MATERIALS });
    open({ categoryId: 'c2', categoryName: 'Chemistry' });
    expect((await screen.findByRole('alert')).textContent).toContain("Couldn't load these notes");
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitUntil(() => {
      expect(screen.queryAllByRole('listitem')).toHaveLength(MATERIALS.length);
    });
    expect(backend.to('GET', '/study-materials')).toHaveLength(2);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
