import { fireEvent, render, screen, within } from '@testing-library/react';
import { waitUntil } from '../../shell/testing/wait';
import { type ComponentType, Suspense } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import { loadScreenCode } from '../../shell/testing/screens';
import { LIBRARY_SCREENS } from '../screens';
import { StudyMaterialsScreen } from './StudyMaterialsScreen';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const CATEGORIES = [
  { id: 'c1', name: 'Further Mathematics', materialCount: 12 },
  { _id: 'c2', title: 'English Language', materialCount: 3 },
  { id: 'c3', name: 'Physics' },
  { id: 'c4', name: 'Chemistry' },
  { id: 'c5', name: 'Biology' },
  { id: 'c6', name: 'Economics' },
  { id: 'c7', name: 'Government' },
  { id: 'c8', name: 'Agricultural Science' },
];

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.mocked(showToast).mockClear();
  navigate.mockClear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const navigate = vi.fn();

function fakeNavigation(canGoBack = true) {
  return { navigate, goBack: vi.fn(), canGoBack: () => canGoBack } as unknown as Navigation;
}

function openRoute(navigation = fakeNavigation()) {
  render(<StudyMaterialsScreen navigation={navigation} route={{ key: 'StudyMaterials-1', name: 'StudyMaterials', params: undefined }} />);
  return navigation;
}

/** Each row as its title, its line, its icon and the icon's colours. */
function rows() {
  return screen.getAllByRole('listitem').map((item) => {
    const icon = item.querySelector('[data-icon]') as HTMLElement;
    const square = icon.parentElement as HTMLElement;
    return {
      text: item.textContent,
      icon: icon.dataset.icon,
      color: icon.style.backgroundColor,
      tint: square.style.backgroundColor,
    };
  });
}

describe('StudyMaterialsScreen', () => {
  it.each<[string, ScriptedReply]>([
    ['an object holding the list', { json: { categories: CATEGORIES } }],
    ['a bare list', { json: CATEGORIES }],
  ])('shows the categories from %s, each with its icon and colour', async (_shape, reply) => {
    backend.on('GET', '/study-materials/categories', reply);
    openRoute();
    expect(screen.getByRole('progressbar', { name: 'Loading the study categories' })).toBeTruthy();
    await screen.findByText('Further Mathematics');
    const shown = rows();
    expect(shown.map((row) => row.text)).toEqual([
      'Further Mathematics12 Files',
      'English Language3 Files',
      'Physics0 Files',
      'Chemistry0 Files',
      'Biology0 Files',
      'Economics0 Files',
      'Government0 Files',
      'Agricultural Science0 Files',
    ]);
    expect(shown.map((row) => row.icon)).toEqual([
      'calculator-outline',
      'text-outline',
      'flash-outline',
      'flask-outline',
      'leaf-outline',
      'book-outline',
      'book-outline',
      'book-outline',
    ]);
    // jsdom reads the colours back as rgb(); the eighth takes the first colour again.
    expect(shown[0]).toMatchObject({ color: 'rgb(239, 68, 68)', tint: 'rgba(239, 68, 68, 0.125)' });
    expect(shown[7]?.color).toBe(shown[0]?.color);
    expect(shown[1]?.color).toBe('rgb(59, 130, 246)');
  });

  it('filters by the search box and opens a category with its id and title', async () => {
    backend.on('GET', '/study-materials/categories', { json: { categories: CATEGORIES } });
    openRoute();
    const search = await screen.findByPlaceholderText('Search subjects...');
    fireEvent.change(search, { target: { value: 'ENGLISH' } });
    expect(rows().map((row) => row.text)).toEqual(['English Language3 Files']);
    fireEvent.click(within(screen.getByRole('list')).getByRole('button'));
    expect(navigate).toHaveBeenCalledWith('StudyMaterialDetail', { categoryId: 'c2', categoryName: 'English Language' });

    fireEvent.change(search, { target: { value: 'Tolstoy' } });
    expect(screen.queryAllByRole('listitem')).toEqual([]);
    fireEvent.change(search, { target: { value: '' } });
    expect(rows()).toHaveLength(8);
  });

  it('reports a failed load, says so in place of the list, and loads again on Try again', async () => {
    backend.on('GET', '/study-materials/categories', { networkError: 'Failed to fetch' }, { json: { categories: CATEGORIES } });
    openRoute();
    expect((await screen.findByRole('alert')).textContent).toContain('Could not load study categories.');
    expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Error', text2: 'Could not load study categories.' });
    expect(screen.queryAllByRole('listitem')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitUntil(() => {
      expect(rows()).toHaveLength(8);
    });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  const asTab = (Screen: ComponentType<never>, navigation: Navigation) => {
    const Tab = Screen as ComponentType<{ navigation: Navigation; onOpenTab: () => void; hasTab: () => boolean }>;
    return <Tab navigation={navigation} onOpenTab={vi.fn()} hasTab={() => true} />;
  };
  const asRoute = (Screen: ComponentType<never>, navigation: Navigation) => {
    const Route = Screen as ComponentType<{ navigation: Navigation; route: unknown }>;
    return <Route navigation={navigation} route={{ key: 'StudyMaterials-3', name: 'StudyMaterials', params: { feature: 'Study Materials' } }} />;
  };

  it.each([
    ['the Study tab', () => StudyMaterialsScreen, asTab, false],
    ['the "StudyMaterials" route', () => LIBRARY_SCREENS.StudyMaterials, asRoute, true],
  ])('%s shows the categories', async (_case, registered, draw, backArrow) => {
    backend.on('GET', '/study-materials/categories', { json: CATEGORIES });
    await loadScreenCode(LIBRARY_SCREENS, 'StudyMaterials');
    const Screen = registered() as ComponentType<never> | undefined;
    expect(Screen).toBeDefined();
    const navigation = fakeNavigation(true);
    render(<Suspense fallback={null}>{Screen && draw(Screen, navigation)}</Suspense>);
    expect(await screen.findByText('Further Mathematics')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Study Materials' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Go back' }) !== null).toBe(backArrow);
  });

  it('has no back arrow as a route with nothing underneath', async () => {
    backend.on('GET', '/study-materials/categories', { json: [] });
    openRoute(fakeNavigation(false));
    await screen.findByPlaceholderText('Search subjects...');
    expect(screen.queryByRole('button', { name: 'Go back' })).toBeNull();
  });
});
