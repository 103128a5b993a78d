import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation, RouteProp } from '../shell/navigation/StackNavigator';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, scriptedFetch } from '../shell/testing/scriptedFetch';
import { downloadPack, rememberSubjects } from '../offline/packStore';
import { installDialogShim } from '../desktop/dialogShim';
import { answerDialog } from '../shell/testing/dialogs';
import { resumeStore } from '../shell/storage/resumeStore';
import { ExamConfigScreen } from './ExamConfigScreen';

const SUBJECTS = [
  { id: 9, name: 'Literature in English' },
  { id: 1, name: 'Use of English' },
  { id: 3, name: 'Mathematics' },
  { id: 4, name: 'Physics' },
];

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  backend.on('GET', '/subjects', { json: SUBJECTS });
});

async function show(params: RouteProp<'ExamConfig'>['params']) {
  const navigate = vi.fn();
  const navigation = { navigate, goBack: vi.fn() } as unknown as Navigation;
  const route: RouteProp<'ExamConfig'> = { key: 'ExamConfig-1', name: 'ExamConfig', params };
  render(<ExamConfigScreen navigation={navigation} route={route} />);
  await screen.findByRole('checkbox', { name: 'Mathematics' });
  await act(() => flushIo());
  return navigate;
}

describe('ExamConfigScreen', () => {
  it('offers English to a mock exam with Literature in English, and adds it', async () => {
    backend.on('GET', '/questions/available-years', { json: [] });
    await show({ initialMode: 'exam', selectedSubjects: [{ id: 9, name: 'Literature in English' }] });
    fireEvent.click(screen.getByRole('button', { name: /The UTME is English plus three\. Add English/ }));
    await waitFor(() => {
      expect(screen.getByRole('checkbox', { name: 'English' }).getAttribute('aria-checked')).toBe('true');
    });
    expect(screen.queryByText(/Add English/)).toBeNull();
    expect(screen.getByText('2 of 4')).toBeTruthy();
  });

  it('blocks the start for a subject without questions and says how to mend it', async () => {
    backend.on('GET', '/questions/available-years', { json: [{ subjectId: 3, years: [], papers: [], counts: [], total: 0 }] });
    await show({ selectedSubjects: [{ id: 3, name: 'Mathematics' }] });
    expect(await screen.findByText('There are no Mathematics questions yet. Remove it to start.')).toBeTruthy();
    expect(screen.getByRole('button', { name: /Start practice/ }).hasAttribute('disabled')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Remove Mathematics' }));
    expect(screen.getByText('Choose at least one subject')).toBeTruthy();
  });

  it('starts a mock exam at the UTME pace with the chosen year', async () => {
    backend.on('GET', '/questions/available-years', {
      json: [
        { subjectId: 3, years: [2023, 2022], papers: [], counts: [{ year: 2022, count: 30, models: [] }], total: 60 },
        { subjectId: 1, years: [2023], papers: [], counts: null, total: 90 },
      ],
    });
    const navigate = await show({ initialMode: 'exam', selectedSubjects: [{ id: '3', name: 'Mathematics' }, { id: 1, name: 'English' }] });
    await screen.findByRole('article', { name: 'Mathematics: 40 questions from 2 years, mixed' });
    fireEvent.click(screen.getByRole('radio', { name: '2022' }));
    expect(screen.getByRole('article', { name: 'Mathematics: 30 questions from 2022' })).toBeTruthy();
    // English has a total but no per-year counts: its year is not limited.
    fireEvent.click(screen.getAllByRole('radio', { name: '2023' }).at(-1) as HTMLElement);
    expect(screen.getByRole('article', { name: 'English: 60 questions from 2023' })).toBeTruthy();
    expect(screen.getByTestId('exam-config-time').textContent).toBe('1 hr');
    expect(screen.getByTestId('exam-config-summary').textContent).toBe('2 subjects · 90 questions · 1 hr timed');
    fireEvent.click(screen.getByRole('button', { name: /Start mock exam/ }));
    await waitFor(() => { expect(navigate).toHaveBeenCalled(); });
    expect(navigate).toHaveBeenCalledWith('Quiz', {
      subjects: [
        { subjectId: '3', year: 2022, numberOfQuestions: 30 },
        { subjectId: '1', year: 2023, numberOfQuestions: 60 },
      ],
      originalSubjects: [{ id: 3, name: 'Mathematics' }, { id: 1, name: 'English' }],
      mode: 'exam',
      duration: 60,
    });
  });

  it('offers the papers of a year that had two or more, and none of a year with one', async () => {
    backend.on('GET', '/questions/available-years', {
      json: [{
        subjectId: 3,
        years: [2023, 2022],
        papers: [{ year: 2023, models: [1, 2] }, { year: 2022, models: [1] }],
        counts: [{ year: 2023, count: 45, models: [{ model: 1, count: 25 }, { model: 2, count: 20 }] }, { year: 2022, count: 40, models: [{ model: 1, count: 40 }] }],
        total: 85,
      }],
    });
    const navigate = await show({ initialMode: 'exam', selectedSubjects: [{ id: 3, name: 'Mathematics' }] });
    await screen.findByRole('article', { name: 'Mathematics: 40 questions from 2 years, mixed' });
    fireEvent.click(screen.getByRole('radio', { name: '2023' }));
    expect(screen.getByText('2023 had 2 papers:')).toBeTruthy();
    fireEvent.click(screen.getByRole('radio', { name: 'Paper 2' }));
    expect(screen.getByRole('article', { name: 'Mathematics: 20 questions from 2023' })).toBeTruthy();

    fireEvent.click(screen.getByRole('radio', { name: '2022' }));
    expect(screen.queryByRole('radiogroup', { name: 'Mathematics paper' })).toBeNull();
    expect(screen.queryByText(/had \d papers/)).toBeNull();
    expect(screen.getByTestId('exam-config-summary').textContent).toBe('1 subject · 40 questions · 30 min timed');
    fireEvent.click(screen.getByRole('button', { name: /Start mock exam/ }));
    await waitFor(() => { expect(navigate).toHaveBeenCalled(); });
    expect(navigate).toHaveBeenCalledWith('Quiz', expect.objectContaining({ subjects: [{ subjectId: '3', year: 2022, paperModel: 1, numberOfQuestions: 40 }] }));
  });

  it('asks before a new quiz replaces the saved one, and keeps it on Cancel', async () => {
    installDialogShim();
    backend.on('GET', '/questions/available-years', { json: [{ subjectId: 3, years: [2023], papers: [], counts: null, total: 60 }] });
    await resumeStore.saveQuizSnapshot({ quizId: 'saved-1', questionsState: {}, userAnswers: {}, subjectQuestionIndices: {}, currentSubjectIndex: 0, timeSpentPerSubject: {}, timeLeft: 600, mode: 'exam', title: 'Physics', answered: 3, total: 40, params: {} });
    const navigate = await show({ initialMode: 'practice', selectedSubjects: [{ id: 3, name: 'Mathematics' }] });
    const startButton = await screen.findByRole('button', { name: /Start practice/ });
    await waitFor(() => { expect((startButton as HTMLButtonElement).disabled).toBe(false); });
    fireEvent.click(startButton);
    await screen.findByRole('alertdialog');
    expect(answerDialog('Cancel')).toEqual({ title: 'Start a new quiz?', message: 'Your saved quiz will be replaced.', buttons: ['Cancel', 'Start new'] });
    await act(flushIo);
    expect(navigate).not.toHaveBeenCalled();
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ quizId: 'saved-1' });
    fireEvent.click(startButton);
    await screen.findByRole('alertdialog');
    answerDialog('Start new');
    await waitFor(() => { expect(navigate).toHaveBeenCalledWith('Quiz', expect.objectContaining({ mode: 'practice' })); });
  });

  it('offline works from the downloaded packs, and a subject without a pack leads to the downloads', async () => {
    const question = (year: number) => ({ id: year, question: 'q', options: [{ text: 'a' }, { text: 'b' }], answer: 'a', explanation: '', year, paperModel: 1 });
    backend.on('GET', '/questions/offline-pack/4', { json: { name: 'Physics', version: 1, count: 3, questions: [question(2021), question(2021), question(2020)] } });
    await downloadPack(4);
    await rememberSubjects(SUBJECTS);
    backend.on('GET', '/subjects', { networkError: 'Failed to fetch' });
    const navigate = vi.fn();
    const route: RouteProp<'ExamConfig'> = { key: 'ExamConfig-1', name: 'ExamConfig', params: { selectedSubjects: [{ id: 3, name: 'Mathematics' }, { id: 4, name: 'Physics' }] } };
    render(<ExamConfigScreen navigation={{ navigate, goBack: vi.fn() } as unknown as Navigation} route={route} />);

    expect(await screen.findByText(/You're offline\./)).toBeTruthy();
    expect(await screen.findByRole('article', { name: 'Physics: 3 questions from 2 years, mixed' })).toBeTruthy();
    expect(screen.getByText('1 of 4')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Mathematics · not downloaded' }));
    expect(navigate).toHaveBeenCalledWith('OfflineDownloads');
    expect(backend.to('GET', '/questions/available-years')).toHaveLength(0);
  });
});
