import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation, RouteProp } from '../shell/navigation/StackNavigator';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { showToast } from '../shell/toast';
import { ExamCategoryScreen } from './ExamCategoryScreen';
import { SubjectSelectionScreen } from './SubjectSelectionScreen';

const profile = vi.hoisted(() => ({ weakSubjects: [] as string[], loading: false }));
const lists = vi.hoisted(() => ({ subjects: [] as { key: string; title: string; icon: string; color: string }[] }));

vi.mock('../shell/toast', () => ({ showToast: vi.fn() }));
vi.mock('../shell/storage/OnboardingContext', () => ({ useOnboarding: () => profile }));
vi.mock('../shell/storage/DatabaseContext', () => ({ useDatabase: () => lists }));

const REPLY = {
  subjects: [
    { id: 1, name: 'Use of English' },
    { id: 3, name: 'Mathematics' },
    { id: 4, name: 'Physics' },
    { id: 5, name: 'Chemistry' },
    { id: 6, name: 'Biology' },
  ],
};

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  profile.weakSubjects = [];
  lists.subjects = [];
});

function showPicker() {
  const navigate = vi.fn();
  const navigation = { navigate, goBack: vi.fn() } as unknown as Navigation;
  const route: RouteProp<'SubjectSelection'> = { key: 'SubjectSelection-1', name: 'SubjectSelection', params: undefined };
  render(<SubjectSelectionScreen navigation={navigation} route={route} />);
  return navigate;
}

const box = (name: string) => screen.getByRole('checkbox', { name });
const ticked = () => screen.getAllByRole('checkbox').filter((element) => element.getAttribute('aria-checked') === 'true').map((element) => element.textContent);

describe('SubjectSelectionScreen', () => {
  it('preselects the weak subjects once, English among them can be unticked, and a reload keeps the student\'s ticks', async () => {
    profile.weakSubjects = ['english', 'Physics'];
    backend.on('GET', '/subjects', { json: REPLY });
    showPicker();
    await screen.findByRole('checkbox', { name: 'English' });
    expect(ticked()).toEqual(['English', 'Physics']);
    await waitFor(() => {
      expect(showToast).toHaveBeenCalledWith({ type: 'info', text1: 'Vale preselected your tough subjects', text2: 'Change them however you like.', durationMs: 2500 });
    });

    fireEvent.click(box('English'));
    expect(ticked()).toEqual(['Physics']);
    fireEvent.click(screen.getByRole('button', { name: 'Load subjects again' }));
    await waitFor(() => {
      expect(backend.to('GET', '/subjects')).toHaveLength(2);
    });
    await screen.findByRole('button', { name: 'Load subjects again' });
    expect(ticked()).toEqual(['Physics']);
    expect(vi.mocked(showToast).mock.calls.filter(([toast]) => toast.text1 === 'Vale preselected your tough subjects')).toHaveLength(1);
  });

  it('refuses a fifth subject, and opens the set-up with the subjects and their years', async () => {
    backend.on('GET', '/subjects', { json: REPLY });
    const navigate = showPicker();
    await screen.findByRole('checkbox', { name: 'English' });
    for (const name of ['Mathematics', 'Physics', 'Chemistry', 'Biology', 'English']) fireEvent.click(box(name));
    expect(showToast).toHaveBeenCalledWith({ type: 'info', text1: 'Limit Reached', text2: 'You can verify your knowledge with max 4 subjects.' });
    expect(ticked()).toEqual(['Mathematics', 'Physics', 'Chemistry', 'Biology']);

    fireEvent.click(screen.getByRole('button', { name: 'Physics year 2023' }));
    const sheet = screen.getByRole('dialog', { name: 'Select Year' });
    expect(within(sheet).getByRole('option', { name: '2023' }).getAttribute('aria-selected')).toBe('true');
    fireEvent.click(within(sheet).getByRole('option', { name: '2019' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(box('Chemistry'));

    fireEvent.click(screen.getByRole('button', { name: /Start Practice \(3\)/ }));
    expect(navigate).toHaveBeenCalledWith('ExamConfig', {
      selectedSubjects: [
        { id: '3', name: 'Mathematics' },
        { id: '4', name: 'Physics' },
        { id: '6', name: 'Biology' },
      ],
      subjectYears: { '3': '2023', '4': '2019', '6': '2023' },
    });
  });

  it.each([
    ['the seeded subjects', [{ key: 'physics', title: 'Physics', icon: 'magnet', color: '#FF5722' }], { type: 'info', text1: 'Offline Mode', text2: 'Loaded subjects from local storage.' }, ['Physics']],
    ['nothing', [], { type: 'error', text1: 'Connection Error', text2: 'Could not load subjects and no offline data found.' }, []],
  ])('without the backend shows %s', async (_case, seeded, toast, names) => {
    lists.subjects = seeded;
    backend.on('GET', '/subjects', { networkError: 'Failed to fetch' });
    showPicker();
    await screen.findByRole('heading', { name: 'Customize Your Test' });
    expect(showToast).toHaveBeenCalledWith(toast);
    expect(screen.queryAllByRole('checkbox').map((element) => element.textContent)).toEqual(names);
    expect(screen.getByRole('button', { name: /Start Practice \(0\)/ }).hasAttribute('disabled')).toBe(true);
  });
});

describe('ExamCategoryScreen', () => {
  it('opens the set-up from the UTME card', () => {
    const navigate = vi.fn();
    const route: RouteProp<'ExamCategory'> = { key: 'ExamCategory-1', name: 'ExamCategory', params: undefined };
    render(<ExamCategoryScreen navigation={{ navigate, goBack: vi.fn() } as unknown as Navigation} route={route} />);
    fireEvent.click(screen.getByRole('button', { name: /UTME \(JAMB\)\s*Unified Tertiary Matriculation Examination/ }));
    expect(navigate).toHaveBeenCalledWith('ExamConfig', { categoryId: 'UTME', categoryTitle: 'UTME (JAMB)' });
  });
});
