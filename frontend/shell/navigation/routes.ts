// Every route of the application's stack, in order, with the guest gate's feature title (null
// when a guest may open it) and the width of its card. A screen joins the registry
// (app/appScreens.tsx) when it is built; this table already holds every route.

export type CardWidth = 'centred' | 'full';

export interface RouteSpec {
  gate: string | null;
  card: CardWidth;
  /** False where leaving by a back gesture would lose work in progress. */
  gestureBack?: false;
}

export const CENTRED_CARD_MAX_WIDTH = 960;

export const ROUTES = {
  Splash: { gate: null, card: 'centred' },
  Welcome: { gate: null, card: 'centred' },
  Login: { gate: null, card: 'centred' },
  SignUp: { gate: null, card: 'centred' },
  ForgotPassword: { gate: null, card: 'centred' },
  Verification: { gate: null, card: 'centred' },
  Calculator: { gate: null, card: 'centred' },
  GuestPractice: { gate: null, card: 'centred' },
  GuestQuiz: { gate: null, card: 'centred' },
  MainTabs: { gate: null, card: 'full' },
  SubjectVideos: { gate: null, card: 'centred' },
  ExamCategory: { gate: 'UTME practice', card: 'centred' },
  SubjectSelection: { gate: 'Subject selection', card: 'centred' },
  ExamConfig: { gate: 'CBT exams', card: 'centred' },
  Games: { gate: 'Games', card: 'centred' },
  StudyContent: { gate: 'Study content', card: 'centred' },
  Quiz: { gate: 'CBT practice', card: 'full' },
  FlashCard: { gate: 'Flashcards', card: 'centred' },
  Notification: { gate: 'Notifications', card: 'centred' },
  Literature: { gate: 'Literature', card: 'centred' },
  LiteratureDetail: { gate: 'Literature', card: 'centred' },
  LiteratureContent: { gate: 'Literature', card: 'centred' },
  StudyMaterials: { gate: 'Study Materials', card: 'centred' },
  StudyMaterialDetail: { gate: 'Study materials', card: 'centred' },
  PDFViewer: { gate: 'PDF reader', card: 'full' },
  EditProfile: { gate: 'Profile editing', card: 'centred' },
  ChangePassword: { gate: 'Password settings', card: 'centred' },
  OfflineDownloads: { gate: 'Offline downloads', card: 'centred' },
  StudyGroups: { gate: 'Study groups', card: 'centred' },
  ReferralProgram: { gate: 'Referral programme', card: 'centred' },
  HelpSupport: { gate: null, card: 'centred' },
  VideoTopics: { gate: null, card: 'centred' },
  VideoList: { gate: null, card: 'centred' },
  VideoPlayer: { gate: null, card: 'centred' },
  QuizCorrection: { gate: 'Quiz review', card: 'centred' },
  Leaderboard: { gate: 'Leaderboard', card: 'centred' },
  ValeChat: { gate: 'Vale AI', card: 'centred' },
  ValeCharacter: { gate: 'Vale settings', card: 'centred' },
  AdmissionGoal: { gate: 'Admission goals', card: 'centred' },
  Performance: { gate: 'Performance tracking', card: 'centred' },
  WeeklyChallenge: { gate: 'Weekly challenges', card: 'centred' },
  Onboarding: { gate: null, card: 'centred', gestureBack: false },
  Duel: { gate: 'Quiz duels', card: 'centred', gestureBack: false },
  MakeQuiz: { gate: 'Quiz creation', card: 'centred' },
  AiQuiz: { gate: 'AI quizzes', card: 'centred' },
} as const satisfies Record<string, RouteSpec>;

export type RouteName = keyof typeof ROUTES;

export const ROUTE_NAMES = Object.keys(ROUTES) as RouteName[];

export function isRouteName(name: string): name is RouteName {
  return Object.hasOwn(ROUTES, name);
}

export type TabName = 'Home' | 'Videos' | 'Study' | 'Profile';

/** Params a gated route may carry: the gate shows `feature` when it is opened directly. */
export interface GateParams {
  feature?: string;
}

// Routes whose screens are not built yet take any params until their screens name them.
type OpenParams = Readonly<Record<string, unknown>> | undefined;

/**
 * The params of the routes each subsystem names in its own routes.ts. Empty here: the app, which
 * sees every subsystem, fills it by declaration merging (app/routeParams.ts), so the stack checks
 * each call against a subsystem's params without the shell importing a subsystem.
 */
// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- filled by declaration merging
export interface SubsystemRouteParams {}

/** The params of each route: each subsystem's folder narrows its own routes in its routes.ts. */
export type RouteParamList = { [Name in RouteName]: OpenParams } & {
  Splash: undefined;
  MainTabs: { tab?: TabName; at?: number } | undefined;
} & SubsystemRouteParams;
