// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { MediaResumePoint, QuizSnapshot } from '../shell/storage/resumeStore';
import {
  cancelWords,
  type DashboardSubject,
  firstNameOf,
  freshStartTarget,
  hiddenKeyOf,
  HOME_TOOLS,
  mediaTarget,
  readDashboard,
  resumeTarget,
  standingLine,
  toolAvailable,
  toolTap,
  weakestForVisit,
} from './homeRules';
import { quizSnapshot } from '../shell/testing/quizSnapshot';

const subject = (name: string, accuracy: number, questionsAnswered = 10): DashboardSubject => ({ id: name.toLowerCase(), name, accuracy, questionsAnswered });

describe('standing line and the weakest subject for the visit', () => {
  it.each<[string, DashboardSubject[], string | null, { name: string; accuracy: number } | null]>([
    ['nothing answered', [subject('Physics', 40, 0)], null, null],
    ['one subject at 75 %', [subject('Mathematics', 75)], 'Mathematics: 75% so far', null],
    ['one weak subject', [subject('Chemistry', 45)], 'Chemistry: 45% so far', { name: 'Chemistry', accuracy: 45 }],
    ['a tie at 60 % names the first both ways', [subject('Biology', 60), subject('Physics', 60)], 'Strongest Biology 60% · Weakest Biology 60%', { name: 'Biology', accuracy: 60 }],
    [
      'unanswered subjects left out',
      [subject('English', 90), subject('Economics', 10, 0), subject('Government', 55)],
      'Strongest English 90% · Weakest Government 55%',
      { name: 'Government', accuracy: 55 },
    ],
    ['the weakest at 70 % is not weak', [subject('English', 80), subject('Physics', 70)], 'Strongest English 80% · Weakest Physics 70%', null],
  ])('%s', (_name, subjects, line, weakest) => {
    expect(standingLine(subjects)).toBe(line);
    expect(weakestForVisit(subjects)).toEqual(weakest);
  });
});

describe('reading the dashboard', () => {
  it('makes every field safe to draw and keeps the week as it came', () => {
    const week = { days: [], daysStudied: 0 };
    expect(readDashboard({ subjects: [{ id: 1, name: 'Physics', accuracy: '80' }, 'junk'], studyStreak: { current: 3 }, today: {}, week })).toEqual({
      subjects: [{ id: 1, name: 'Physics', accuracy: 80, questionsAnswered: 0 }],
      lastSession: null,
      streak: 3,
      questionsToday: 0,
      week,
    });
    expect(readDashboard('oops')).toBeNull();
  });
});

describe('first name', () => {
  it.each<[unknown, boolean, string]>([
    [{ name: 'Ada Obi' }, false, 'Ada'],
    [{ name: '   Chidi   Okafor ' }, false, 'Chidi'],
    [{ user: { name: 'Bola' } }, false, 'Bola'],
    [{ name: '' }, false, ''],
    [null, false, ''],
    [{ name: 'Ada' }, true, 'Guest'],
  ])('%j (guest %s) → %j', (session, guest, name) => {
    expect(firstNameOf(session, guest)).toBe(name);
  });
});

describe('hidden suggestion key', () => {
  it.each([
    [{ endedAt: '2026-12-15T10:00:00.000Z', subjects: [{ id: 1 }, { id: 'eng' }] }, '2026-12-15T10:00:00.000Z|1,eng'],
    [{ endedAt: null, subjects: [{ id: 7 }] }, '|7'],
  ])('%j', (suggestion, key) => {
    expect(hiddenKeyOf(suggestion)).toBe(key);
  });
});

describe('study tools', () => {
  const tool = (key: string) => {
    const found = HOME_TOOLS.find((entry) => entry.key === key);
    if (!found) throw new Error(key);
    return found;
  };

  it.each([
    ['past', true, { route: 'GuestPractice' }],
    ['videos', true, { tab: 'Videos' }],
    ['notes', true, { route: 'StudyMaterials', params: { feature: 'Notes & PDFs' } }],
    ['leaderboard', true, { route: 'Leaderboard', params: { feature: 'Leaderboard' } }],
    ['past', false, { route: 'ExamCategory' }],
    ['notes', false, { tab: 'Study' }],
    ['videos', false, { tab: 'Videos' }],
    ['performance', false, { route: 'Performance' }],
  ])('%s (guest %s) leads to %j', (key, guest, tap) => {
    expect(toolTap(tool(key), guest)).toEqual(tap);
  });

  it('leaves out tools whose screen or tab is not there', () => {
    const built = new Set(['ExamCategory', 'Performance', 'GuestPractice']);
    const available = (guest: boolean, tabs: string[]) =>
      HOME_TOOLS.filter((entry) => toolAvailable(entry, guest, (route) => built.has(route), (tab) => tabs.includes(tab))).map((entry) => entry.key);
    expect(available(false, [])).toEqual(['past', 'performance']);
    expect(available(false, ['Videos'])).toEqual(['past', 'videos', 'performance']);
    expect(available(true, [])).toEqual(['past', 'performance']);
  });
});

const snapshot = (overrides: Partial<QuizSnapshot> = {}): QuizSnapshot =>
  quizSnapshot({
    quizId: 'q1',
    timeLeft: 600,
    mode: 'exam',
    title: 'Mock exam',
    answered: 3,
    total: 40,
    params: { mode: 'exam', subjects: [{ id: 1, name: 'Physics' }] },
    ...overrides,
  });

describe('the resume card leads', () => {
  it('back into the saved quiz with its own params and the snapshot', () => {
    const saved = snapshot();
    expect(resumeTarget(saved)).toEqual({ route: 'Quiz', params: { mode: 'exam', subjects: [{ id: 1, name: 'Physics' }], resumeSnapshot: saved } });
  });

  it('a weekly challenge back through its page, with its own leave words', () => {
    const saved = snapshot({ params: { challengeId: 'c9' } });
    expect(resumeTarget(saved)).toEqual({ route: 'WeeklyChallenge', params: {} });
    expect(cancelWords(saved).confirm).toBe('Leave it');
    expect(cancelWords(snapshot()).confirm).toBe('Cancel quiz');
  });

  it.each([
    ['exam', 'exam'],
    ['practice', 'practice'],
    ['study', 'practice'],
  ])('a fresh start after a %s quiz sets up %s', (mode, initialMode) => {
    expect(freshStartTarget(snapshot({ mode }))).toEqual({ route: 'ExamConfig', params: { initialMode } });
  });

  const item = (overrides: Partial<MediaResumePoint>): MediaResumePoint => ({
    kind: 'pdf',
    itemId: '12',
    title: 'Organic chemistry notes',
    position: 3,
    total: 20,
    progress: 0.15,
    url: 'https://example.test/notes.pdf',
    params: null,
    updatedAt: 0,
    ...overrides,
  });

  it.each<[string, Partial<MediaResumePoint>, unknown]>([
    ['a remote document', {}, { route: 'PDFViewer', params: { url: 'https://example.test/notes.pdf', title: 'Organic chemistry notes', materialId: '12' } }],
    ['a document with stored params', { params: { materialId: 12, page: 3 } }, { route: 'PDFViewer', params: { materialId: 12, page: 3 } }],
    [
      'a remote video',
      { kind: 'video', itemId: 'v1', title: 'Vectors', url: 'https://youtu.be/x' },
      { route: 'VideoPlayer', params: { video: { id: 'v1', title: 'Vectors', youtubeUrl: 'https://youtu.be/x' } } },
    ],
  ])('%s', (_name, overrides, target) => {
    expect(mediaTarget(item(overrides))).toEqual(target);
  });
});
