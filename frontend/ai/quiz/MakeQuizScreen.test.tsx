import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DialogButton } from '../../desktop/dialogShim';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type SeenRequest, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { aiQuizService } from './aiQuizService';
import { MakeQuizScreen, type MakeQuizServices } from './MakeQuizScreen';
import { CAMERA_FAILURES } from './cameraRules';
import { PickerError } from './makeQuizRules';
import { createPickers, type PickedPdf, type PickedPhoto } from './pickers';

const QUIZ = { id: 'q9', title: 'Cells', questions: [{ question: 'Powerhouse?', options: ['Nucleus', 'Mitochondrion'], answer: 1, explanation: '' }] };
const PHOTO: PickedPhoto = { uri: 'data:image/jpeg;base64,QUJD', base64: 'QUJD', mimeType: 'image/jpeg', width: 1600, height: 1200 };
const PDF: PickedPdf = { uri: '', name: 'biology-chapter-3.pdf', size: 5_400_000, mimeType: 'application/pdf', file: new File(['%PDF'], 'biology-chapter-3.pdf') };
const NOTES = 'Mitochondria release energy from food during respiration in every living cell.';

let backend: ScriptedFetch;
let services: MakeQuizServices;
let dialogs: { title: string; message: string | undefined; buttons: readonly DialogButton[] }[];

function Opened({ route }: ScreenProps) {
  return <p>opened {route.name}</p>;
}

beforeEach(async () => {
  await resetLocalState();
  useFakeClock();
  backend = scriptedFetch().on('GET', '/ai-quiz', { json: { quizzes: [] } });
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  dialogs = [];
  services = {
    quizzes: aiQuizService,
    pickPhoto: vi.fn(() => Promise.resolve(PHOTO)),
    pickPdf: vi.fn(() => Promise.resolve(PDF)),
    ensureAiConsent: vi.fn(() => Promise.resolve(true)),
    dialog: (title, message, buttons) => {
      dialogs.push({ title, message, buttons: buttons ?? [] });
    },
  };
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** The screen on a stack above a stand-in Home, so it can be left and returned to. */
async function open() {
  const ref = createRef<NavigationActions>();
  const Screen = (props: ScreenProps<'MakeQuiz'>) => <MakeQuizScreen {...props} services={services} />;
  render(<StackNavigator ref={ref} screens={{ MainTabs: Opened, MakeQuiz: Screen, AiQuiz: Opened }} initialRouteName="MainTabs" />);
  act(() => { ref.current?.navigate('MakeQuiz'); });
  await act(() => flushIo());
  return ref;
}

const routes = (ref: { current: NavigationActions | null }) => ref.current?.getState().routes.map((route) => route.name);
const makeButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Make my quiz' });
const tab = (name: string) => {
  fireEvent.click(screen.getByRole('tab', { name }));
};
const type = (text: string) => {
  fireEvent.change(screen.getByRole('textbox', { name: 'Your notes' }), { target: { value: text } });
};
const make = async () => {
  fireEvent.click(makeButton());
  await act(() => flushIo());
};
const errorLine = () => screen.queryByRole('alert')?.textContent ?? null;

/** A reply the test lets go when it likes. */
function later() {
  let release: (reply: { json: unknown; status?: number }) => void = () => undefined;
  const script = () => new Promise<{ json: unknown; status?: number }>((resolve) => { release = resolve; });
  return { script, release: (reply: { json: unknown; status?: number }) => { release(reply); } };
}

describe('typed notes', () => {
  it('waits for 60 characters, keeps 12,000 of a paste, and makes the quiz with the trimmed text and the count', async () => {
    const ref = await open();
    tab('Type');
    type(`  ${'n'.repeat(59)}  `);
    expect(screen.getByText('At least 60 characters')).toBeTruthy();
    expect(makeButton().disabled).toBe(true);
    type('x'.repeat(15_000));
    expect(screen.getByRole<HTMLTextAreaElement>('textbox', { name: 'Your notes' }).value).toHaveLength(12_000);
    expect(screen.getByText('12,000 / 12,000')).toBeTruthy();
    type(`  ${NOTES}  `);
    fireEvent.click(screen.getByRole('button', { name: '10 questions' }));
    // The count stays when the mode changes.
    tab('Photo');
    tab('Type');
    expect(screen.getByRole('button', { name: '10 questions' }).getAttribute('aria-pressed')).toBe('true');

    const reply = later();
    backend.on('POST', '/ai-quiz', reply.script);
    await make();
    expect(backend.to('POST', '/ai-quiz')[0]?.body).toEqual({ text: NOTES, count: 10 });
    expect(screen.getByText('Reading your notes…')).toBeTruthy();
    await advance(2500);
    expect(screen.getByText('Writing the questions…')).toBeTruthy();
    await advance(11_500);
    expect((screen.getByText('Checking the answers…').closest('button') as HTMLButtonElement).disabled).toBe(true);
    reply.release({ json: { quiz: QUIZ } });
    await act(() => flushIo());
    expect(routes(ref)).toEqual(['MainTabs', 'MakeQuiz', 'AiQuiz']);
    // With the count asked for, so that the player can say when the notes gave fewer.
    expect(ref.current?.getState().routes.at(-1)?.params).toEqual({ quiz: { ...QUIZ, requestedCount: 10 } });
    // What was made from is dropped.
    act(() => { ref.current?.goBack(); });
    await act(() => flushIo());
    tab('Type');
    expect(screen.getByRole<HTMLTextAreaElement>('textbox', { name: 'Your notes' }).value).toBe('');
  });

  it('asks for consent first, and sends nothing without it', async () => {
    services.ensureAiConsent = vi.fn(() => Promise.resolve(false));
    await open();
    tab('Type');
    type(NOTES);
    await make();
    expect(services.ensureAiConsent).toHaveBeenCalled();
    expect(backend.to('POST', '/ai-quiz')).toHaveLength(0);
    expect(makeButton().disabled).toBe(false);
  });
});

describe('failures', () => {
  it.each([
    ['the backend\'s reason for a refusal', { status: 429, json: { message: 'You have made 20 quizzes today.' } }, 'You have made 20 quizzes today.'],
    ['the refusal fallback without a reason', { status: 500, json: {} }, 'Vale could not make that quiz.'],
    ['the connection fallback, never the engine\'s words', { networkError: 'Failed to fetch' }, 'Vale could not make that quiz. Check your connection and try again.'],
  ])('shows %s', async (_case, reply, text) => {
    await open();
    tab('Type');
    type(NOTES);
    backend.on('POST', '/ai-quiz', reply);
    await make();
    expect(errorLine()).toBe(text);
    expect(makeButton().disabled).toBe(false);
  });

  it('frees the button of a request that never answers, with the connection text', async () => {
    await open();
    tab('Type');
    type(NOTES);
    backend.on('POST', '/ai-quiz', { hang: true });
    await make();
    await advance(119_000, 1000);
    expect(screen.getByText('Checking the answers…')).toBeTruthy();
    await advance(1000);
    expect(errorLine()).toBe('Vale could not make that quiz. Check your connection and try again.');
    expect(screen.getByRole('button', { name: 'Make my quiz' })).toBeTruthy();
  });

  it('reads a typed quiz\'s failure as typed even after switching to the PDF tab', async () => {
    await open();
    tab('Type');
    type(NOTES);
    const reply = later();
    backend.on('POST', '/ai-quiz', reply.script);
    await make();
    tab('PDF');
    reply.release({ status: 502, json: {} });
    await act(() => flushIo());
    expect(errorLine()).toBe('Vale could not make that quiz.');
  });
});

describe('a photo', () => {
  it('is taken with the camera, shown, dropped and chosen from the device, then sent with the photo labels', async () => {
    const ref = await open();
    expect(makeButton().disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Take a photo' }));
    await act(() => flushIo());
    expect(services.pickPhoto).toHaveBeenLastCalledWith({ camera: true });
    expect(screen.getByRole('img', { name: 'The page you chose' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Use a different photo' }));
    expect(screen.queryByRole('img', { name: 'The page you chose' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Choose a photo' }));
    await act(() => flushIo());
    expect(services.pickPhoto).toHaveBeenLastCalledWith({ camera: false });
    backend.on('POST', '/ai-quiz', later().script);
    await make();
    expect(backend.to('POST', '/ai-quiz')[0]?.body).toEqual({ image: { base64: 'QUJD', mimeType: 'image/jpeg' }, count: 5 });
    expect(screen.getByText('Reading your page…')).toBeTruthy();
    await advance(4900);
    expect(screen.getByText('Reading your page…')).toBeTruthy();
    await advance(100);
    expect(screen.getByText('Writing the questions…')).toBeTruthy();
    expect(routes(ref)).toEqual(['MainTabs', 'MakeQuiz']);
  });

  it.each([
    ['its own words', new PickerError('Photos need the latest version of Mentorvale. Update the app, or type or paste your notes instead.'), 'Photos need the latest version of Mentorvale. Update the app, or type or paste your notes instead.'],
    ['the screen\'s words for anything else', new DOMException('The source image could not be decoded.'), 'Could not open the photo.'],
  ])('says a failed pick in %s', async (_case, failure, text) => {
    services.pickPhoto = () => Promise.reject(failure);
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Choose a photo' }));
    await act(() => flushIo());
    expect(errorLine()).toBe(text);
  });

  it('says why the camera could not take one, and a photo can still be chosen', async () => {
    services.pickPhoto = ({ camera = false } = {}) => (camera ? Promise.reject(new PickerError(CAMERA_FAILURES.none)) : Promise.resolve(PHOTO));
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Take a photo' }));
    await act(() => flushIo());
    expect(errorLine()).toBe(CAMERA_FAILURES.none);
    fireEvent.click(screen.getByRole('button', { name: 'Choose a photo' }));
    await act(() => flushIo());
    expect(errorLine()).toBeNull();
    expect(screen.getByRole('img', { name: 'The page you chose' })).toBeTruthy();
    expect(makeButton().disabled).toBe(false);
  });
});

describe('a PDF', () => {
  const polls = (): SeenRequest[] => backend.to('GET', '/ai-quiz/jobs/j1');

  async function startPdf() {
    const ref = await open();
    tab('PDF');
    expect(screen.getByText(/up to 30 MB\. A long PDF: Vale reads the first 15 pages/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Choose a PDF' }));
    await act(() => flushIo());
    expect(screen.getByText('biology-chapter-3.pdf')).toBeTruthy();
    expect(screen.getByText('5.1 MB')).toBeTruthy();
    backend.on('POST', '/ai-quiz/pdf', { json: { job: { id: 'j1', status: 'queued' } } });
    await make();
    return ref;
  }

  it('is uploaded and followed page by page until its quiz opens', async () => {
    backend.on('GET', '/ai-quiz/jobs/j1', { json: { job: { id: 'j1', status: 'reading', pagesDone: 1, pagesTotal: 3 } } }, { json: { job: { id: 'j1', status: 'done' }, quiz: QUIZ } });
    const ref = await startPdf();
    expect((backend.to('POST', '/ai-quiz/pdf')[0]?.body as FormData).get('count')).toBe('5');
    expect(screen.getByRole('button', { name: 'Use a different PDF' }).hasAttribute('disabled')).toBe(true);
    await advance(2000);
    expect(screen.getByText('Reading page 2 of 3…')).toBeTruthy();
    await advance(2000);
    expect(routes(ref)).toEqual(['MainTabs', 'MakeQuiz', 'AiQuiz']);
    expect(ref.current?.getState().routes.at(-1)?.params).toEqual({ quiz: { ...QUIZ, requestedCount: 5 } });
  });

  it('shows the job\'s own failure even when the student switched tabs meanwhile', async () => {
    backend.on('GET', '/ai-quiz/jobs/j1', { json: { job: { id: 'j1', status: 'failed', error: 'That PDF is only pictures.' } } });
    await startPdf();
    tab('Type');
    await advance(2000);
    expect(errorLine()).toBe('That PDF is only pictures.');
  });

  it('shows the connection text when the upload gets no answer', async () => {
    await open();
    tab('PDF');
    fireEvent.click(screen.getByRole('button', { name: 'Choose a PDF' }));
    await act(() => flushIo());
    backend.on('POST', '/ai-quiz/pdf', { networkError: 'Load failed' });
    await make();
    expect(errorLine()).toBe('Vale could not make that quiz. Check your connection and try again.');
  });

  it('stops polling when the screen is left, and a quiz done later opens nothing', async () => {
    const reading = { json: { job: { id: 'j1', status: 'reading', pagesDone: 0, pagesTotal: 9 } } };
    backend.on('GET', '/ai-quiz/jobs/j1', reading, reading, { json: { job: { id: 'j1', status: 'done' }, quiz: QUIZ } });
    const ref = await startPdf();
    await advance(2000);
    expect(polls()).toHaveLength(1);
    act(() => { ref.current?.goBack(); });
    await advance(30_000, 1000);
    expect(polls()).toHaveLength(1);
    expect(routes(ref)).toEqual(['MainTabs']);
  });

  it('opens nothing when the job ends while another screen is in front, and lists the quiz on return', async () => {
    backend.on('GET', '/ai-quiz/jobs/j1', { json: { job: { id: 'j1', status: 'writing' } } }, { json: { job: { id: 'j1', status: 'done' }, quiz: QUIZ } });
    const ref = await startPdf();
    act(() => { ref.current?.navigate('AiQuiz', { id: 'older' }); });
    backend.on('GET', '/ai-quiz', { json: { quizzes: [{ id: 'q9', title: 'Cells', questionCount: 1, source: 'pdf' }] } });
    await advance(4000);
    expect(routes(ref)).toEqual(['MainTabs', 'MakeQuiz', 'AiQuiz']);
    expect(ref.current?.getState().routes.at(-1)?.params).toEqual({ id: 'older' });
    act(() => { ref.current?.goBack(); });
    await act(() => flushIo());
    expect(screen.getByRole('button', { name: 'Cells, 1 questions' })).toBeTruthy();
    // No longer busy, and the PDF it was made from is dropped.
    expect(makeButton()).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Choose a PDF' })).toBeTruthy();
  });

  it('of more than 30 MB is refused with its size before any upload', async () => {
    const file = new File([], 'whole-textbook.pdf', { type: 'application/pdf' });
    Object.defineProperty(file, 'size', { value: 31_457_281 });
    services.pickPdf = createPickers({ chooseFile: () => Promise.resolve(file), takePhoto: () => Promise.resolve(null), decodeImage: () => Promise.reject(new Error('unused')), createCanvas: () => null, objectUrl: () => '' }).pickPdf;
    await open();
    tab('PDF');
    fireEvent.click(screen.getByRole('button', { name: 'Choose a PDF' }));
    await act(() => flushIo());
    expect(errorLine()).toBe('That PDF is 30.1 MB. The most is 30 MB: upload just the chapter you need.');
    expect(makeButton().disabled).toBe(true);
    expect(backend.to('POST', '/ai-quiz/pdf')).toHaveLength(0);
  });
});

describe('my quizzes', () => {
  const LIST = { quizzes: [{ id: 'a', title: 'Cells', questionCount: 10, bestScore: 0, source: 'photo' }, { id: 'b', title: 'Verbs', questionCount: 5, source: 'text' }] };

  it('shows a spinner until the first answer, then the rows, and keeps them when a reload fails', async () => {
    const first = later();
    backend.on('GET', '/ai-quiz', first.script, { networkError: 'Failed to fetch' });
    const ref = await open();
    expect(screen.getByRole('progressbar', { name: 'Loading your quizzes' })).toBeTruthy();
    first.release({ json: LIST });
    await act(() => flushIo());
    expect(screen.getByText('10 questions · best 0/10')).toBeTruthy();
    expect(screen.getByText('5 questions · not taken yet')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Cells, 10 questions' }));
    expect(ref.current?.getState().routes.at(-1)).toMatchObject({ name: 'AiQuiz', params: { id: 'a' } });
    // Coming back loads the list again; its failure leaves the rows in place.
    act(() => { ref.current?.goBack(); });
    await act(() => flushIo());
    expect(backend.to('GET', '/ai-quiz')).toHaveLength(2);
    expect(screen.getByText('Verbs')).toBeTruthy();
  });

  it('says there are none yet after an empty list', async () => {
    backend.on('GET', '/ai-quiz', { json: { quizzes: [] } });
    await open();
    expect(screen.getByText('The quizzes Vale makes for you are kept here, to take again.')).toBeTruthy();
  });

  it.each([
    ['no connection', { networkError: 'Failed to fetch' }],
    ['a server failure', { status: 503, json: { message: 'Down for a moment' } }],
  ])('says a failed first load failed, never that there are none, and Try again loads it (%s)', async (_case, reply) => {
    backend.on('GET', '/ai-quiz', reply, { json: LIST });
    await open();
    expect(screen.getByRole('heading', { name: 'Could not load your quizzes.' })).toBeTruthy();
    expect(screen.queryByText('The quizzes Vale makes for you are kept here, to take again.')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await act(() => flushIo());
    expect(screen.getByText('Cells')).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Could not load your quizzes.' })).toBeNull();
  });

  it('deletes a quiz after asking, then loads the list again; a failed delete says nothing', async () => {
    backend.on('GET', '/ai-quiz', { json: LIST }, { json: { quizzes: [LIST.quizzes[1]] } });
    backend.on('DELETE', '/ai-quiz/a', { status: 204 });
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Delete Cells' }));
    expect(dialogs[0]).toMatchObject({ title: 'Delete this quiz?', message: 'Cells' });
    expect(dialogs[0]?.buttons.map((button) => [button.text, button.style])).toEqual([['Keep it', 'cancel'], ['Delete', 'destructive']]);
    act(() => { dialogs[0]?.buttons[1]?.onPress?.(); });
    await act(() => flushIo());
    expect(backend.to('DELETE', '/ai-quiz/a')).toHaveLength(1);
    expect(screen.queryByText('Cells')).toBeNull();

    backend.on('DELETE', '/ai-quiz/b', { status: 500, json: { message: 'no' } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete Verbs' }));
    act(() => { dialogs[1]?.buttons[1]?.onPress?.(); });
    await act(() => flushIo());
    expect(screen.getByText('Verbs')).toBeTruthy();
    expect(errorLine()).toBeNull();
  });
});
