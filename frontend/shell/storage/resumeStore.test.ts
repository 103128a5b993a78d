import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ownedKey } from './owned';
import { RESUME_MEDIA_KEY, RESUME_TAB_KEY, resumeStore, type QuizSnapshot } from './resumeStore';
import { storage } from './storage';
import { authService } from '../session/authService';
import { useFakeClock } from '../testing/clock';
import { failStorage, resetLocalState } from '../testing/localState';

const SNAPSHOT: QuizSnapshot = {
  quizId: 'q-1',
  questionsState: { '3': [] },
  userAnswers: { '3': { '0': 2 } },
  subjectQuestionIndices: { '3': 0 },
  currentSubjectIndex: 0,
  timeSpentPerSubject: { '3': 40 },
  timeLeft: 5400,
  mode: 'exam',
  title: 'Physics · Chemistry',
  answered: 1,
  total: 80,
  params: { subjects: [], mode: 'exam', duration: 90 },
};
const WEEK = 604_800_000;
const START = Date.UTC(2026, 0, 5, 9);
/** Where the media positions are kept with nobody signed in. */
const GUEST_MEDIA = ownedKey(RESUME_MEDIA_KEY, null);

const signIn = async (id: string | null) => {
  await authService.logout();
  if (id) await authService.saveSession({ id, token: `${id}-token` });
};

beforeEach(async () => {
  await resetLocalState();
  useFakeClock(START);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('media positions', () => {
  it('merges saves of one item and reads them back by kind and id', async () => {
    await resumeStore.saveMediaPosition({ kind: 'pdf', itemId: 1234, title: 'Notes', position: 12, total: 40, progress: 0.6, url: 'https://x.example/a.pdf', params: { url: 'https://x.example/a.pdf' } });
    vi.setSystemTime(START + 5000);
    await resumeStore.saveMediaPosition({ kind: 'pdf', itemId: '1234', position: 4, progress: 0.2 });
    expect(await resumeStore.getMediaPosition('pdf', 1234)).toEqual({
      kind: 'pdf',
      itemId: '1234',
      title: 'Notes',
      position: 4,
      total: 40,
      progress: 0.6,
      url: 'https://x.example/a.pdf',
      params: { url: 'https://x.example/a.pdf' },
      updatedAt: START + 5000,
    });
    expect(await resumeStore.getMediaPosition('video', 1234)).toBeNull();
  });

  it('ignores a save without kind or id, and accepts the id 0', async () => {
    await resumeStore.saveMediaPosition({ kind: '', itemId: 1, position: 3 });
    await resumeStore.saveMediaPosition({ kind: 'video', itemId: null, position: 3 });
    await resumeStore.saveMediaPosition({ kind: 'video', itemId: 0, position: 3 });
    expect(Object.keys(JSON.parse((await storage.getItem(GUEST_MEDIA)) ?? '{}') as object)).toEqual(['video:0']);
  });

  it('keeps the newest item on a tie of save times', async () => {
    for (let n = 0; n < 31; n += 1) await resumeStore.saveMediaPosition({ kind: 'pdf', itemId: n, position: 1 });
    const stored = JSON.parse((await storage.getItem(GUEST_MEDIA)) ?? '{}') as object;
    expect(Object.keys(stored)).toHaveLength(30);
    expect(stored).toHaveProperty(['pdf:30']);
  });

  it('keeps the 30 most recent items, also when saves overlap', async () => {
    await Promise.all(
      Array.from({ length: 31 }, (_, n) => {
        vi.setSystemTime(START + n);
        return resumeStore.saveMediaPosition({ kind: 'video', itemId: `v${String(n)}`, position: 10 });
      }),
    );
    const stored = JSON.parse((await storage.getItem(GUEST_MEDIA)) ?? '{}') as object;
    expect(Object.keys(stored)).toHaveLength(30);
    expect(stored).not.toHaveProperty(['video:v0']);
    expect(stored).toHaveProperty(['video:v30']);
  });

  it('forgets one item and lists the rest with the progress map', async () => {
    await resumeStore.saveMediaPosition({ kind: 'video', itemId: 'a', position: 300, total: 600, progress: 0.3, url: 'https://v.example/a' });
    await resumeStore.saveMediaPosition({ kind: 'video', itemId: 'b', position: 30, url: 'https://v.example/b' });
    await resumeStore.forgetMedia('video', 'b');
    await resumeStore.forgetMedia('video', 'never-saved');
    expect(await resumeStore.getMediaProgress('video')).toEqual({ a: 0.5 });
    expect((await resumeStore.listResumableMedia()).map((entry) => entry.itemId)).toEqual(['a']);
  });

  it('reads stored text that is not JSON, and a failing store, as nothing', async () => {
    await storage.setItem(GUEST_MEDIA, '{not json');
    expect(await resumeStore.listResumableMedia([])).toEqual([]);
    failStorage('getItem', 'setItem');
    await expect(resumeStore.saveMediaPosition({ kind: 'pdf', itemId: 1, position: 2 })).resolves.toBeUndefined();
    expect(await resumeStore.getMediaPosition('pdf', 1)).toBeNull();
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
  });
});

describe('quiz snapshot', () => {
  it('is returned for exactly 7 days after its last save, then removed', async () => {
    await resumeStore.saveQuizSnapshot(SNAPSHOT);
    vi.setSystemTime(START + WEEK);
    expect(await resumeStore.getQuizSnapshot()).toEqual({ ...SNAPSHOT, savedAt: START });
    vi.setSystemTime(START + WEEK + 1);
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
    expect(await storage.getItem('resume.quiz')).toBeNull();
  });

  it('counts a snapshot without quizId as none but leaves it stored', async () => {
    await storage.setItem('resume.quiz', JSON.stringify({ ...SNAPSHOT, quizId: null, savedAt: START }));
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
    expect(await storage.getItem('resume.quiz')).not.toBeNull();
  });

  it('keeps a fresh save made while an expired snapshot is being removed', async () => {
    await resumeStore.saveQuizSnapshot(SNAPSHOT);
    vi.setSystemTime(START + WEEK + 1);
    const reading = resumeStore.getQuizSnapshot();
    const saving = resumeStore.saveQuizSnapshot({ ...SNAPSHOT, quizId: 'q-2' });
    expect(await reading).toBeNull();
    await saving;
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ quizId: 'q-2' });
  });

  it('never comes back after a clear asked for after the save, however slowly the save reads the session', async () => {
    const getSession = authService.getSession.bind(authService);
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    vi.spyOn(authService, 'getSession').mockImplementationOnce(async () => {
      await held;
      return getSession();
    });
    const saving = resumeStore.saveQuizSnapshot(SNAPSHOT);
    const clearing = resumeStore.clearQuizSnapshot();
    release();
    await Promise.all([saving, clearing]);
    expect(await storage.getItem('resume.quiz')).toBeNull();
  });

  it('is replaced by the next save and removed by clearing', async () => {
    await resumeStore.saveQuizSnapshot(SNAPSHOT);
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, quizId: 'q-2', answered: 5 });
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ quizId: 'q-2', answered: 5 });
    await resumeStore.clearQuizSnapshot();
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
  });
});

describe('quiz snapshot mirror', () => {
  const MIRROR = 'resume.quiz.mirror';
  const mirrored = () => JSON.parse(localStorage.getItem(MIRROR) ?? 'null') as Record<string, unknown> | null;

  it('is written only by durable saves, and a later ordinary save wins over it', async () => {
    await resumeStore.saveQuizSnapshot(SNAPSHOT);
    expect(localStorage.getItem(MIRROR)).toBeNull();
    vi.setSystemTime(START + 1000);
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, answered: 2 }, { durable: true });
    expect(mirrored()).toMatchObject({ answered: 2, savedAt: START + 1000 });
    vi.setSystemTime(START + 2000);
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, answered: 3 });
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ answered: 3 });
  });

  it('is the snapshot when the asynchronous write did not land, and joins the store', async () => {
    await resumeStore.saveQuizSnapshot(SNAPSHOT);
    vi.setSystemTime(START + 2500);
    failStorage('setItem');
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, answered: 7, timeLeft: 5000 }, { durable: true });
    vi.restoreAllMocks();
    expect(JSON.parse((await storage.getItem('resume.quiz')) ?? '{}')).toMatchObject({ answered: 1 });
    await resumeStore.settleQuizMirror();
    expect(JSON.parse((await storage.getItem('resume.quiz')) ?? '{}')).toMatchObject({ answered: 7, timeLeft: 5000, savedAt: START + 2500 });
    expect(localStorage.getItem(MIRROR)).toBeNull();
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ answered: 7 });
  });

  it('never brings a submitted quiz back: clearing drops it too', async () => {
    await resumeStore.saveQuizSnapshot(SNAPSHOT, { durable: true });
    await resumeStore.clearQuizSnapshot();
    expect(localStorage.getItem(MIRROR)).toBeNull();
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
  });

  it('loses to a newer stored snapshot and is then dropped', async () => {
    localStorage.setItem(MIRROR, JSON.stringify({ ...SNAPSHOT, answered: 9, savedAt: START - 5000 }));
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, answered: 4 });
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ answered: 4 });
    expect(localStorage.getItem(MIRROR)).toBeNull();
  });
});

describe('one unfinished quiz per student', () => {

  it('keeps each student\'s quiz for them: another never sees it, and it comes back when they return', async () => {
    await signIn('ada');
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, quizId: 'ada-quiz', answered: 12 });
    await signIn('bola');
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, quizId: 'bola-quiz' });
    await signIn(null);
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
    await signIn('ada');
    expect(await resumeStore.getQuizSnapshot()).toEqual({ ...SNAPSHOT, quizId: 'ada-quiz', answered: 12, savedAt: START });
    // Ada hands hers in: Bola's still waits for him.
    await resumeStore.clearQuizSnapshot();
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
    await signIn('bola');
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ quizId: 'bola-quiz' });
  });

  it('gives a quiz kept before quizzes had owners to the first student who reads it', async () => {
    await storage.setItem('resume.quiz', JSON.stringify({ ...SNAPSHOT, savedAt: START }));
    await signIn('ada');
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ quizId: 'q-1' });
    await signIn('bola');
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
  });

  it('never hands one student\'s mirrored quiz to the next after a reload', async () => {
    await signIn('ada');
    await resumeStore.saveQuizSnapshot(SNAPSHOT);
    vi.setSystemTime(START + 1000);
    failStorage('setItem');
    await resumeStore.saveQuizSnapshot({ ...SNAPSHOT, answered: 6 }, { durable: true });
    vi.restoreAllMocks();
    await signIn('bola');
    expect(await resumeStore.getQuizSnapshot()).toBeNull();
    await signIn('ada');
    expect(await resumeStore.getQuizSnapshot()).toMatchObject({ answered: 6 });
  });
});

describe('last tab', () => {
  it('stores the tab as given, with no age limit of its own', async () => {
    expect(await resumeStore.getLastTab()).toBeNull();
    await resumeStore.saveLastTab({ name: 'Progress', at: 12 });
    expect(await resumeStore.getLastTab()).toEqual({ name: 'Progress', at: 12 });
  });
});

describe.each([
  {
    what: 'media positions',
    base: RESUME_MEDIA_KEY,
    save: (label: string) => resumeStore.saveMediaPosition({ kind: 'pdf', itemId: label, position: 3, url: `https://x.example/${label}.pdf` }),
    seen: async () => (await resumeStore.listResumableMedia()).map((point) => point.itemId),
    unowned: { 'pdf:old': { kind: 'pdf', itemId: 'old', title: '', position: 3, total: null, progress: 0, url: 'https://x.example/old.pdf', params: null, updatedAt: 1 } },
  },
  {
    what: 'the last tab',
    base: RESUME_TAB_KEY,
    save: (label: string) => resumeStore.saveLastTab({ name: label, at: 1 }),
    seen: async () => {
      const tab = await resumeStore.getLastTab();
      return tab ? [tab.name] : [];
    },
    unowned: { name: 'old', at: 1 },
  },
])('$what', ({ base, save, seen, unowned }) => {
  it('stay with the student who saved them, unseen by the next, and are there again on their return', async () => {
    await signIn('ada');
    await save('ada');
    await signIn('bola');
    expect(await seen()).toEqual([]);
    await save('bola');
    await signIn(null);
    expect(await seen()).toEqual([]);
    await save('guest');
    await signIn('ada');
    expect(await seen()).toEqual(['ada']);
    await signIn('bola');
    expect(await seen()).toEqual(['bola']);
    await signIn(null);
    expect(await seen()).toEqual(['guest']);
  });

  it('kept before they had owners go to the first student who reads them, not to the guest', async () => {
    await storage.setItem(base, JSON.stringify(unowned));
    expect(await seen()).toEqual([]);
    await signIn('ada');
    expect(await seen()).toEqual(['old']);
    await signIn('bola');
    expect(await seen()).toEqual([]);
    expect(await storage.getItem(base)).toBeNull();
  });
});
