import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { authService } from '../shell/session/authService';
import { ownedKey } from '../shell/storage/owned';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../shell/testing/scriptedFetch';
import { PER_SUBJECT_KEY, SELECTION_KEY } from './examConfigRules';
import type { PackIndexView, PackSource } from './examSetupService';
import { type ExamConfigRoute, useExamConfig } from './useExamConfig';

const SUBJECTS = [
  { id: 1, name: 'Use of English' },
  { id: 3, name: 'Mathematics' },
  { id: 4, name: 'Physics' },
  { id: 5, name: 'Chemistry' },
  { id: 6, name: 'Biology' },
];
const english = { id: 1, name: 'English' };
const maths = { id: 3, name: 'Mathematics' };
const physics = { id: 4, name: 'Physics' };
const chemistry = { id: 5, name: 'Chemistry' };
const biology = { id: 6, name: 'Biology' };

const item = (subjectId: number, total: number) => ({
  subjectId,
  years: [2023, 2022],
  papers: [{ year: 2023, models: [1, 2] }],
  counts: [
    { year: 2023, count: total - 10, models: [{ model: 1, count: 12 }, { model: 2, count: total - 22 }] },
    { year: 2022, count: 10, models: [] },
  ],
  total,
});

let backend: ScriptedFetch;

function packs(index: PackIndexView = {}, remembered: unknown[] = []): PackSource {
  return { getIndex: () => Promise.resolve(index), rememberSubjects: () => undefined, rememberedSubjects: () => Promise.resolve(remembered) };
}

// What Ada, signed in for every test, keeps.
const ADA_SELECTION = ownedKey(SELECTION_KEY, '7');
const ADA_PER_SUBJECT = ownedKey(PER_SUBJECT_KEY, '7');

beforeEach(async () => {
  await resetLocalState();
  await authService.saveSession({ id: 7, name: 'Ada', token: 't1' });
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

async function open(route: ExamConfigRoute | undefined, source: PackSource = packs()) {
  const view = renderHook(() => useExamConfig(route, { packs: source }));
  await waitFor(() => {
    expect(view.result.current.load).not.toBe('loading');
  });
  await act(() => flushIo());
  return view;
}

const ids = (list: readonly { id: number | string }[]) => list.map((subject) => String(subject.id));

describe('opening the set-up', () => {
  it('shows the route\'s subjects at once, then the ones the list holds, under the list\'s names', async () => {
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [] });
    const route = { selectedSubjects: [{ id: '3', name: 'Maths' }, { id: 99, name: 'Gone' }], initialMode: 'exam' };
    const view = renderHook(() => useExamConfig(route, { packs: packs() }));
    expect(view.result.current.selection).toEqual([{ id: '3', name: 'Maths' }, { id: 99, name: 'Gone' }]);
    expect(view.result.current.mode).toBe('exam');
    await waitFor(() => {
      expect(view.result.current.load).toBe('ready');
    });
    expect(view.result.current.selection).toEqual([maths]);
  });

  it.each([
    ['the last start\'s selection', JSON.stringify([{ id: '4', name: 'Physics' }, { id: 1, name: 'English' }]), [physics, english]],
    ['nothing for unreadable text', '{not json', []],
  ])('without route subjects: %s', async (_case, stored, expected) => {
    await storage.setItem(SELECTION_KEY, stored);
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [] });
    const view = await open({ initialMode: 'something else' });
    expect(view.result.current.selection).toEqual(expected);
    expect(view.result.current.mode).toBe('practice');
  });

  it('offline keeps only downloaded subjects and reads their years from the packs, asking nothing', async () => {
    await storage.setItem(SELECTION_KEY, JSON.stringify([maths, physics]));
    const bank = { years: [2021], papers: {}, counts: { '2021': { count: 8, models: {} } }, total: 8 };
    backend.on('GET', '/subjects', { networkError: 'Failed to fetch' });
    const view = await open(undefined, packs({ '4': { subjectId: 4, name: 'Physics', bank } }, SUBJECTS));
    expect(view.result.current.offline).toBe(true);
    expect(view.result.current.selection).toEqual([physics]);
    expect(view.result.current.plans[0]?.availability).toEqual(bank);
    expect(view.result.current.isDownloaded(maths)).toBe(false);
    expect(backend.to('GET', '/questions/available-years')).toHaveLength(0);
  });

  it('applies remembered choices, but a suggested count replaces the remembered practice counts', async () => {
    await storage.setItem(PER_SUBJECT_KEY, JSON.stringify({ '3': { year: 2022, model: null, practice: 40, exam: 10 } }));
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [item(3, 70)] });
    const plain = await open({ selectedSubjects: [maths] });
    expect(plain.result.current.plans[0]).toMatchObject({ year: 2022, desired: 40 });
    plain.unmount();
    const suggested = await open({ selectedSubjects: [maths], suggestedQuestionCount: 30 });
    expect(suggested.result.current.plans[0]).toMatchObject({ year: 2022, desired: 30 });
    act(() => {
      suggested.result.current.setMode('exam');
    });
    expect(suggested.result.current.plans[0]?.desired).toBe(10);
  });

  it('loads again after an error', async () => {
    backend.on('GET', '/subjects', { status: 500, json: {} }, { json: SUBJECTS });
    const view = await open(undefined);
    expect(view.result.current.load).toBe('error');
    act(() => {
      view.result.current.retry();
    });
    expect(view.result.current.load).toBe('loading');
    await waitFor(() => {
      expect(view.result.current.load).toBe('ready');
    });
    expect(ids(view.result.current.subjects)).toEqual(['1', '3', '4', '5', '6']);
  });
});

describe('availability as the selection changes', () => {
  it('merges every reply, and only the latest request ends the spinner', async () => {
    const held: ((reply: ScriptedReply) => void)[] = [];
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', () => new Promise<ScriptedReply>((resolve) => held.push(resolve)));
    const view = await open(undefined);
    act(() => {
      view.result.current.toggleSubject(maths);
    });
    await waitFor(() => {
      expect(held).toHaveLength(1);
    });
    act(() => {
      view.result.current.toggleSubject(physics);
    });
    await waitFor(() => {
      expect(held).toHaveLength(2);
    });
    expect(backend.to('GET', '/questions/available-years').map((request) => request.query)).toEqual(['subjectIds=3', 'subjectIds=3%2C4']);

    // The later request answers first: the spinner stops, and the earlier reply still counts.
    await act(async () => {
      held[1]?.({ json: [item(4, 50)] });
      await flushIo();
    });
    expect(view.result.current.fetching).toBe(false);
    expect(view.result.current.plans.map((plan) => plan.availability?.total)).toEqual([0, 50]);
    await act(async () => {
      held[0]?.({ json: [item(3, 70)] });
      await flushIo();
    });
    expect(view.result.current.fetching).toBe(false);
    expect(view.result.current.plans.map((plan) => plan.availability?.total)).toEqual([70, 50]);
  });

  it('keeps the spinner while the latest request is out', async () => {
    const held: ((reply: ScriptedReply) => void)[] = [];
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', () => new Promise<ScriptedReply>((resolve) => held.push(resolve)));
    const view = await open(undefined);
    act(() => {
      view.result.current.toggleSubject(maths);
    });
    await waitFor(() => {
      expect(held).toHaveLength(1);
    });
    act(() => {
      view.result.current.toggleSubject(physics);
    });
    await waitFor(() => {
      expect(held).toHaveLength(2);
    });
    await act(async () => {
      held[0]?.({ json: [item(3, 70)] });
      await flushIo();
    });
    expect(view.result.current.fetching).toBe(true);
    expect(view.result.current.plans[0]?.availability?.total).toBe(70);
  });

  it('asks again after an HTTP error, at the next change of the selection', async () => {
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { status: 500, json: {} }, { json: [item(3, 70), item(4, 50)] });
    const view = await open({ selectedSubjects: [maths] });
    expect(view.result.current.plans[0]?.availability).toBeUndefined();
    expect(view.result.current.fetching).toBe(false);
    act(() => {
      view.result.current.toggleSubject(physics);
    });
    await waitFor(() => {
      expect(view.result.current.plans.map((plan) => plan.availability?.total)).toEqual([70, 50]);
    });
    expect(backend.to('GET', '/questions/available-years').map((request) => request.query)).toEqual(['subjectIds=3', 'subjectIds=3%2C4']);
  });
});

describe('choices', () => {
  it('shows the limit notice from a fifth pick until a subject is removed', async () => {
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [] });
    const view = await open({ selectedSubjects: [english, maths, physics, chemistry] });
    act(() => {
      view.result.current.toggleSubject(biology);
    });
    expect(view.result.current.limitNotice).toBe(true);
    expect(ids(view.result.current.selection)).toEqual(['1', '3', '4', '5']);
    act(() => {
      view.result.current.toggleSubject({ id: '3', name: 'Mathematics' });
    });
    expect(view.result.current.limitNotice).toBe(false);
    expect(ids(view.result.current.selection)).toEqual(['1', '4', '5']);
  });

  it('clears a subject\'s paper when its year changes, and the wheels set a custom time until "Use that"', async () => {
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [item(3, 70)] });
    const view = await open({ selectedSubjects: [maths], initialMode: 'exam' });
    act(() => {
      view.result.current.chooseYear(maths, 2023);
    });
    act(() => {
      view.result.current.choosePaper(maths, 2);
    });
    expect(view.result.current.plans[0]).toMatchObject({ paper: 2, available: 48 });
    act(() => {
      view.result.current.chooseYear(maths, 2022);
    });
    act(() => {
      view.result.current.chooseYear(maths, 2023);
    });
    expect(view.result.current.plans[0]?.paper).toBe(1);

    // Ten questions of 2023's first paper: the pace is the shortest time.
    expect(view.result.current.examTime).toBe(10);
    act(() => {
      view.result.current.turnHours(1);
    });
    expect(view.result.current.examTime).toBe(70);
    act(() => {
      view.result.current.turnMinutes(15);
    });
    expect(view.result.current.examTime).toBe(75);
    act(() => {
      view.result.current.usePace();
    });
    expect(view.result.current.examTime).toBe(10);
  });
});

describe('starting', () => {
  it('remembers the selection and the choices, keeps other entries, and answers the quiz params', async () => {
    await storage.setItem(PER_SUBJECT_KEY, JSON.stringify({ '9': { year: 2020, model: null, exam: 20 } }));
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [item(3, 70), item(1, 120)] });
    const view = await open({ selectedSubjects: [maths, english], initialMode: 'exam' });
    act(() => {
      view.result.current.chooseYear(maths, 2023);
    });
    act(() => {
      view.result.current.chooseCount(english, 80);
    });
    let params: unknown;
    act(() => {
      params = view.result.current.start();
    });
    expect(params).toEqual({
      subjects: [
        { subjectId: '3', year: 2023, paperModel: 1, numberOfQuestions: 10 },
        { subjectId: '1', numberOfQuestions: 80 },
      ],
      originalSubjects: [maths, english],
      mode: 'exam',
      duration: 60,
    });
    await act(() => flushIo());
    expect(JSON.parse((await storage.getItem(ADA_SELECTION)) ?? 'null')).toEqual([maths, english]);
    expect(JSON.parse((await storage.getItem(ADA_PER_SUBJECT)) ?? 'null')).toEqual({
      '9': { year: 2020, model: null, exam: 20 },
      '3': { year: 2023, model: 1 },
      '1': { year: 'mixed', model: null, exam: 80 },
    });
  });

  it('still answers the params when storage fails', async () => {
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [] });
    const view = await open({ selectedSubjects: [maths] });
    vi.spyOn(storage, 'setItem').mockRejectedValue(new Error('disk full'));
    vi.spyOn(storage, 'getItem').mockRejectedValue(new Error('disk full'));
    let params: unknown;
    act(() => {
      params = view.result.current.start();
    });
    await act(() => flushIo());
    expect(params).toMatchObject({ mode: 'practice', duration: 30 });
  });
});

describe("one student's set-up", () => {
  const start = (view: Awaited<ReturnType<typeof open>>) => {
    act(() => {
      view.result.current.start();
    });
    return act(() => flushIo());
  };

  it('is theirs alone: the one kept before set-ups had owners goes to the first student, another starts from the defaults', async () => {
    await storage.setItem(SELECTION_KEY, JSON.stringify([physics, english]));
    await storage.setItem(PER_SUBJECT_KEY, JSON.stringify({ '4': { year: 2022, model: null, practice: 40 } }));
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [item(4, 70), item(1, 120), item(3, 70)] });
    const ada = await open(undefined);
    expect(ada.result.current.selection).toEqual([physics, english]);
    expect(ada.result.current.plans[0]).toMatchObject({ year: 2022, desired: 40 });
    ada.unmount();

    await authService.saveSession({ id: 8, name: 'Bola', token: 't2' });
    const bola = await open(undefined);
    expect(bola.result.current.selection).toEqual([]);
    act(() => {
      bola.result.current.toggleSubject(physics);
    });
    expect(bola.result.current.plans[0]).toMatchObject({ year: 'mixed', desired: 20 });
    act(() => {
      bola.result.current.toggleSubject(maths);
    });
    await start(bola);
    bola.unmount();

    await authService.saveSession({ id: 7, name: 'Ada', token: 't3' });
    const back = await open(undefined);
    expect(back.result.current.selection).toEqual([physics, english]);
    expect(back.result.current.plans[0]).toMatchObject({ year: 2022, desired: 40 });
    expect(await storage.multiGet([SELECTION_KEY, PER_SUBJECT_KEY])).toEqual([
      [SELECTION_KEY, null],
      [PER_SUBJECT_KEY, null],
    ]);
  });

  it('is kept for the student who opened the screen, whoever is signed in when the test starts', async () => {
    backend.on('GET', '/subjects', { json: SUBJECTS });
    backend.on('GET', '/questions/available-years', { json: [item(3, 70)] });
    const view = await open({ selectedSubjects: [maths] });
    await authService.saveSession({ id: 8, name: 'Bola', token: 't2' });
    await start(view);
    expect(JSON.parse((await storage.getItem(ADA_SELECTION)) ?? 'null')).toEqual([maths]);
    expect(await storage.getItem(ownedKey(SELECTION_KEY, '8'))).toBeNull();
    expect(await storage.getItem(ownedKey(PER_SUBJECT_KEY, '8'))).toBeNull();
  });
});
