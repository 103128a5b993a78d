// The Home tab's rules, free of React: names and standing lines from the dashboard, the study
// tools and where each tap leads, the keys of a hidden suggestion, and the routes the resume card
// and the daily visit open.
import { isRecord, nonEmptyText, numberOrZero } from '../shell/json';
import type { RouteName, TabName } from '../shell/navigation/routes';
import type { MediaResumePoint, QuizSnapshot } from '../shell/storage/resumeStore';

export const HIDDEN_SESSION_KEY = 'home.hiddenSession';

export interface DashboardSubject {
  id: unknown;
  name: string;
  accuracy: number;
  questionsAnswered: number;
}

/** The dashboard's fields Home reads, each made safe to draw. */
export interface HomeDashboard {
  subjects: DashboardSubject[];
  lastSession: unknown;
  streak: number;
  questionsToday: number;
  week: unknown;
}

export function readDashboard(body: unknown): HomeDashboard | null {
  if (!isRecord(body)) return null;
  const subjects = Array.isArray(body.subjects)
    ? body.subjects.filter(isRecord).map((subject) => ({
        id: subject.id,
        name: nonEmptyText(subject.name) ?? 'Subject',
        accuracy: numberOrZero(subject.accuracy),
        questionsAnswered: numberOrZero(subject.questionsAnswered),
      }))
    : [];
  const streak = isRecord(body.studyStreak) ? numberOrZero(body.studyStreak.current) : 0;
  const questionsToday = isRecord(body.today) ? numberOrZero(body.today.questionsAnswered) : 0;
  return { subjects, lastSession: body.lastSession ?? null, streak, questionsToday, week: body.week };
}

/** "Guest" for a guest; otherwise the first word of the name ("" when there is none). */
export function firstNameOf(session: unknown, isGuest: boolean): string {
  if (isGuest) return 'Guest';
  if (!isRecord(session)) return '';
  const nested = isRecord(session.user) ? session.user.name : undefined;
  const name = nonEmptyText(session.name) ?? nonEmptyText(nested) ?? '';
  return name.trim().split(/\s+/)[0] ?? '';
}

const answered = (subjects: readonly DashboardSubject[]) => subjects.filter((subject) => subject.questionsAnswered > 0);

function extremes(subjects: readonly DashboardSubject[]): { strongest: DashboardSubject; weakest: DashboardSubject } | null {
  const list = answered(subjects);
  const [first] = list;
  if (!first) return null;
  // On a tie the earlier subject in the list wins both ways.
  let strongest = first;
  let weakest = first;
  for (const subject of list) {
    if (subject.accuracy > strongest.accuracy) strongest = subject;
    if (subject.accuracy < weakest.accuracy) weakest = subject;
  }
  return { strongest, weakest };
}

/** The line under the week strip, or null when no subject has been answered. */
export function standingLine(subjects: readonly DashboardSubject[]): string | null {
  const list = answered(subjects);
  const found = extremes(list);
  if (!found) return null;
  const percent = (subject: DashboardSubject) => `${String(subject.accuracy)}%`;
  if (list.length === 1) return `${found.strongest.name}: ${percent(found.strongest)} so far`;
  return `Strongest ${found.strongest.name} ${percent(found.strongest)} · Weakest ${found.weakest.name} ${percent(found.weakest)}`;
}

/** The weakest answered subject for the daily visit, only while it is below 70 %. */
export function weakestForVisit(subjects: readonly DashboardSubject[]): { name: string; accuracy: number } | null {
  const weakest = extremes(subjects)?.weakest;
  return weakest && weakest.accuracy < 70 ? { name: weakest.name, accuracy: weakest.accuracy } : null;
}

/** "<endedAt>|<subject ids>" of a continue suggestion: the key a hidden card is remembered by. */
export function hiddenKeyOf(suggestion: { endedAt: string | null; subjects: readonly { id: unknown }[] }): string {
  return `${suggestion.endedAt ?? ''}|${suggestion.subjects.map((subject) => String(subject.id)).join(',')}`;
}

export type ToolKey = 'past' | 'flashcards' | 'notes' | 'videos' | 'snap' | 'vale' | 'literature' | 'leaderboard' | 'performance';

export interface HomeTool {
  key: ToolKey;
  title: string;
  route: RouteName;
  /** The main tab a signed-in student is switched to instead of the route. */
  tab?: TabName;
}

export const HOME_TOOLS: readonly HomeTool[] = [
  { key: 'past', title: 'Practice UTME', route: 'ExamCategory' },
  { key: 'flashcards', title: 'Flashcards', route: 'FlashCard' },
  { key: 'notes', title: 'Notes & PDFs', route: 'StudyMaterials', tab: 'Study' },
  { key: 'videos', title: 'Videos', route: 'VideoTopics', tab: 'Videos' },
  { key: 'snap', title: 'Notes to quiz', route: 'MakeQuiz' },
  { key: 'vale', title: 'Ask Vale', route: 'ValeChat' },
  { key: 'literature', title: 'Literature text', route: 'Literature' },
  { key: 'leaderboard', title: 'Leaderboard', route: 'Leaderboard' },
  { key: 'performance', title: 'My progress', route: 'Performance' },
];

/** The first six tools are always listed; the last three after "See all", and always when wide. */
export const ALWAYS_LISTED = 6;

export type ToolTap = { route: RouteName; params?: Record<string, unknown> } | { tab: TabName };

export function toolTap(tool: HomeTool, isGuest: boolean): ToolTap {
  if (isGuest) {
    if (tool.key === 'past') return { route: 'GuestPractice' };
    if (tool.key === 'videos') return { tab: 'Videos' };
    // The guest gate on the route asks for an account, naming the tool.
    return { route: tool.route, params: { feature: tool.title } };
  }
  return tool.tab ? { tab: tool.tab } : { route: tool.route };
}

/** A guest sees a lock on every tool but practice and videos. */
export const lockedForGuest = (tool: HomeTool) => tool.key !== 'past' && tool.key !== 'videos';

/** Whether a tool's tap lands somewhere: its tab, or a screen that is built. */
export function toolAvailable(tool: HomeTool, isGuest: boolean, canOpen: (route: RouteName) => boolean, hasTab: (tab: TabName) => boolean): boolean {
  const tap = toolTap(tool, isGuest);
  return 'tab' in tap ? hasTab(tap.tab) : canOpen(tap.route);
}

export interface RouteTarget {
  route: RouteName;
  params: Record<string, unknown>;
}

const isChallenge = (snapshot: QuizSnapshot) => {
  const id = snapshot.params.challengeId;
  return id !== undefined && id !== null && id !== '';
};

/** Where "Carry on" leads: a weekly challenge reopens through its page; any other quiz directly. */
export function resumeTarget(snapshot: QuizSnapshot): RouteTarget {
  if (isChallenge(snapshot)) return { route: 'WeeklyChallenge', params: {} };
  return { route: 'Quiz', params: { ...snapshot.params, resumeSnapshot: snapshot } };
}

/** The set-up a "Start fresh" leads to, in the mode of the quiz it drops. */
export const freshStartTarget = (snapshot: QuizSnapshot): RouteTarget => ({
  route: 'ExamConfig',
  params: { initialMode: snapshot.mode === 'exam' ? 'exam' : 'practice' },
});

export interface ConfirmWords {
  title: string;
  message: string;
  keep: string;
  confirm: string;
}

export const START_FRESH_WORDS: ConfirmWords = {
  title: 'Start fresh?',
  message: 'The answers you gave in that sitting will be dropped, and you set up a new one.',
  keep: 'Keep it',
  confirm: 'Start fresh',
};

export function cancelWords(snapshot: QuizSnapshot): ConfirmWords {
  return isChallenge(snapshot)
    ? {
        title: 'Leave this challenge?',
        message: 'Your answers so far are dropped from this phone. The challenge stays open on its page until its time runs out.',
        keep: 'Keep it',
        confirm: 'Leave it',
      }
    : { title: 'Cancel this quiz?', message: 'The answers you gave in that sitting will be dropped.', keep: 'Keep it', confirm: 'Cancel quiz' };
}

/** The reader or player that reopens a media item, with its stored params or what a remote point holds. */
export function mediaTarget(item: MediaResumePoint): RouteTarget {
  if (item.kind === 'video') {
    return { route: 'VideoPlayer', params: item.params ?? { video: { id: item.itemId, title: item.title, youtubeUrl: item.url } } };
  }
  return { route: 'PDFViewer', params: item.params ?? { url: item.url, title: item.title, materialId: item.itemId } };
}

/** The media items whose screen is built, so no row leads nowhere. */
export function openableMedia(media: readonly MediaResumePoint[], canOpen: (route: RouteName) => boolean): MediaResumePoint[] {
  return media.filter((item) => canOpen(mediaTarget(item).route));
}

export type VisitAction = 'resume' | 'challenge' | 'practice' | 'snap';

/** The route of each daily-visit action, or null for "resume" (the resume card's carry-on). */
export function visitActionRoute(action: VisitAction): RouteTarget | null {
  switch (action) {
    case 'resume':
      return null;
    case 'challenge':
      return { route: 'WeeklyChallenge', params: {} };
    case 'practice':
      return { route: 'ExamConfig', params: { initialMode: 'practice' } };
    case 'snap':
      return { route: 'MakeQuiz', params: {} };
  }
}
