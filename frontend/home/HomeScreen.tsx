import { type CSSProperties, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { CurrentChallenge } from '../competition/challenge/challengeService';
import { onDuelCode, takeDuelCode } from '../competition/duelLinks';
import { showDialog } from '../desktop/dialogShim';
import { chooseVisit, type ValeVisitContext } from '../onboarding/valeVisitRules';
import { ValeVisit } from '../onboarding/ValeVisit';
import { getGreeting } from '../shell/mascot/mascotCopy';
import type { RouteName, TabName } from '../shell/navigation/routes';
import { useFocusEffect } from '../shell/navigation/StackNavigator';
import type { TabScreenProps } from '../shell/navigation/tabScreenProps';
import { serverNow } from '../shell/serverClock';
import { useAuth } from '../shell/session/AuthContext';
import type { MediaResumePoint, QuizSnapshot } from '../shell/storage/resumeStore';
import { useTheme } from '../shell/theme/ThemeContext';
import { useDesktop } from '../shell/useDesktop';
import { useLatestRequest } from '../shell/useLatestRequest';
import { PullToRefresh } from '../shell/widgets/PullToRefresh';
import { BannerCarousel } from './banners/BannerCarousel';
import { ContinueCard } from './cards/ContinueCard';
import { chooseSession } from './cards/homeCardRules';
import { LeaderboardCard } from './cards/LeaderboardCard';
import { ResumeCard } from './cards/ResumeCard';
import { WeeklyChallengeCard } from './cards/WeeklyChallengeCard';
import { WeekStrip } from './cards/WeekStrip';
import { ExamCountdownCard } from './countdown/ExamCountdownCard';
import { homeData, type HomeData } from './homeData';
import {
  cancelWords,
  type ConfirmWords,
  firstNameOf,
  freshStartTarget,
  hiddenKeyOf,
  HOME_TOOLS,
  type HomeDashboard,
  type HomeTool,
  mediaTarget,
  openableMedia,
  resumeTarget,
  standingLine,
  START_FRESH_WORDS,
  toolAvailable,
  toolTap,
  type VisitAction,
  visitActionRoute,
  weakestForVisit,
} from './homeRules';
import { Column, CommunityCard, HomeHeader, MockExamPanel, NoticeBanner, StandingLine, StudyTools } from './HomeSections';

export interface HomeScreenProps extends TabScreenProps {
  data?: HomeData;
}

function confirm(words: ConfirmWords, onConfirm: () => void): void {
  showDialog(words.title, words.message, [
    { text: words.keep, style: 'cancel' },
    { text: words.confirm, style: 'destructive', onPress: onConfirm },
  ]);
}

/** The Home tab: where to carry on, this week's study, the mock-exam panel, the tools and the countdown. */
export function HomeScreen({ navigation, onOpenTab, hasTab, data = homeData }: HomeScreenProps) {
  const { theme } = useTheme();
  const auth = useAuth();
  const { isGuest, isOffline } = auth;
  const wide = useDesktop();

  const [session, setSession] = useState<unknown>(null);
  const [dashboard, setDashboard] = useState<HomeDashboard | null>(null);
  const [quiz, setQuiz] = useState<QuizSnapshot | null>(null);
  const [media, setMedia] = useState<MediaResumePoint[]>([]);
  const [challenge, setChallenge] = useState<CurrentChallenge | null>(null);
  const [refreshing, setRefreshing] = useState(false);
  const [showAllTools, setShowAllTools] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const [hiddenKey, setHiddenKey] = useState<string | null>(null);

  const runDashboard = useLatestRequest();
  const runResume = useLatestRequest();
  const runChallenge = useLatestRequest();

  const canOpen = useCallback((route: RouteName) => navigation.canOpen(route), [navigation]);
  const openDuel = useCallback(
    (joinCode?: string) => {
      navigation.navigate('Duel', joinCode === undefined ? undefined : { joinCode });
    },
    [navigation],
  );

  useEffect(() => {
    let active = true;
    data.readHiddenKey().then(
      (key) => {
        if (active) setHiddenKey(key);
      },
      () => undefined,
    );
    return () => {
      active = false;
    };
  }, [data]);

  const loadAll = useCallback(
    (): Promise<unknown> =>
      Promise.all([
        runDashboard(data.loadDashboard, (loaded) => {
          if (loaded.dashboard) setDashboard(loaded.dashboard);
          setSession(loaded.session);
        }),
        runResume(data.loadResume, (loaded) => {
          setQuiz(loaded.quiz);
          setMedia(loaded.media);
        }),
        runChallenge(data.loadChallenge, setChallenge),
        auth.refreshProfile().catch(() => null),
      ]),
    [auth, data, runChallenge, runDashboard, runResume],
  );

  // A duel code waits until the duel screen is built; until then it stays pending.
  const duelsOpen = canOpen('Duel');
  // The banners, the countdown and the leaderboard card load as they mount, with the rest of the
  // first focus; a later focus (back from a screen above, Home still there) loads them again.
  const focusedBefore = useRef(false);

  useFocusEffect(
    useCallback(() => {
      if (isGuest) {
        setSession(null);
        setDashboard(null);
        setQuiz(null);
        setMedia([]);
        setChallenge(null);
      } else {
        void loadAll();
        if (duelsOpen) {
          const code = takeDuelCode();
          if (code !== null) openDuel(code);
        }
      }
      if (focusedBefore.current) setRefreshKey((key) => key + 1);
      focusedBefore.current = true;
    }, [duelsOpen, isGuest, loadAll, openDuel]),
  );

  useEffect(() => (duelsOpen ? onDuelCode((code) => { openDuel(code); }) : undefined), [duelsOpen, openDuel]);

  const onRefresh = () => {
    if (isGuest) {
      setRefreshKey((key) => key + 1);
      return;
    }
    setRefreshing(true);
    void loadAll().finally(() => {
      setRefreshing(false);
    });
  };

  const suggestion = useMemo(() => chooseSession({ lastSession: dashboard?.lastSession ?? null }), [dashboard]);
  const shownSuggestion = suggestion && hiddenKeyOf(suggestion) !== hiddenKey ? suggestion : null;
  const subjects = dashboard?.subjects ?? [];
  const standing = standingLine(subjects);
  const name = firstNameOf(isGuest ? null : (session ?? auth.user), isGuest);
  const greeting = getGreeting('').greeting;
  const challengeOpen = canOpen('WeeklyChallenge');

  const go = (route: RouteName, params?: Record<string, unknown>) => {
    navigation.navigate(route, params);
  };
  const openIf = (route: RouteName, params?: Record<string, unknown>) => (canOpen(route) ? () => { go(route, params); } : undefined);

  const tabAvailable = (tab: TabName) => hasTab?.(tab) ?? false;
  const tools = HOME_TOOLS.filter((tool) => toolAvailable(tool, isGuest, canOpen, tabAvailable));
  const pressTool = (tool: HomeTool) => {
    const tap = toolTap(tool, isGuest);
    if ('tab' in tap) onOpenTab(tap.tab);
    else go(tap.route, tap.params);
  };

  const clearQuiz = () => {
    setQuiz(null);
    void data.clearQuiz();
  };
  const resumeQuiz = (snapshot: QuizSnapshot) => {
    const target = resumeTarget(snapshot);
    go(target.route, target.params);
  };
  const resumable = quiz && canOpen(resumeTarget(quiz).route) ? quiz : null;
  const shownMedia = openableMedia(media, canOpen);

  const hideSuggestion = () => {
    if (!suggestion) return;
    const key = hiddenKeyOf(suggestion);
    setHiddenKey(key);
    void data.writeHiddenKey(key).catch(() => undefined);
  };

  // The daily visit suggests only what can be opened from here.
  const visitContext: ValeVisitContext = {
    name: isGuest ? '' : name,
    quiz: resumable,
    challenge: challengeOpen ? challenge : null,
    weakest: weakestForVisit(subjects),
    streak: dashboard?.streak ?? 0,
  };
  const visitAction = chooseVisit(visitContext).action;
  const visitRoute = visitActionRoute(visitAction);
  const visitAvailable = visitRoute === null ? resumable !== null : canOpen(visitRoute.route);
  const onVisitAction = (action: VisitAction) => {
    if (action === 'resume') {
      if (resumable) resumeQuiz(resumable);
      return;
    }
    const target = visitActionRoute(action);
    if (target && canOpen(target.route)) go(target.route, target.params);
  };

  const resumeCard = !isGuest && (
    <ResumeCard
      quiz={resumable}
      media={shownMedia}
      onResumeQuiz={() => {
        if (resumable) resumeQuiz(resumable);
      }}
      onDiscardQuiz={() => {
        if (!resumable) return;
        const snapshot = resumable;
        confirm(START_FRESH_WORDS, () => {
          clearQuiz();
          const target = freshStartTarget(snapshot);
          go(target.route, target.params);
        });
      }}
      onCancelQuiz={() => {
        if (resumable) confirm(cancelWords(resumable), clearQuiz);
      }}
      onOpenMedia={(item: MediaResumePoint) => {
        const target = mediaTarget(item);
        go(target.route, target.params);
      }}
    />
  );

  const offlineAndContinue = !isGuest && (
    <>
      {isOffline && (
        <NoticeBanner
          icon="cloud-offline-outline"
          title="You're offline"
          text="Practise from your downloaded subjects. Scores save when you're back."
          onPress={() => { go('ExamConfig', { initialMode: 'practice' }); }}
        />
      )}
      {quiz === null && <ContinueCard navigation={navigation} session={shownSuggestion} onDismiss={hideSuggestion} />}
    </>
  );

  const challengeCard = !isGuest && challengeOpen && (
    <WeeklyChallengeCard
      data={challenge}
      // The time left counts on the backend's clock, from the reply's offset.
      now={() => serverNow(challenge?.clockOffsetMs, Date.now())}
      onOpen={() => { go('WeeklyChallenge'); }}
    />
  );

  const mockPanel = (
    <MockExamPanel onExam={() => { go('ExamConfig', { initialMode: 'exam' }); }} onPractice={() => { go('ExamConfig', { initialMode: 'practice' }); }} />
  );
  const banners = <BannerCarousel navigation={navigation} onOpenTab={onOpenTab} refreshKey={refreshKey} />;
  const studyTools = (
    <StudyTools tools={tools} wide={wide} showAll={showAllTools} isGuest={isGuest} onToggle={() => { setShowAllTools((all) => !all); }} onPress={pressTool} />
  );
  const countdown = <ExamCountdownCard navigation={navigation} refreshKey={refreshKey} />;

  const firstSubjectId = suggestion?.subjects[0]?.id;
  const community = !isGuest && (
    <>
      {duelsOpen && (
        <CommunityCard
          icon="flash-outline"
          title="Quiz duel"
          text="Send a friend an invite link, or battle anyone online. Fastest right answer wins."
          label="Quiz duel: battle a friend with an invite link, or anyone online"
          onPress={() => { openDuel(); }}
        />
      )}
      {canOpen('Leaderboard') && <LeaderboardCard navigation={navigation} refreshKey={refreshKey} />}
      {canOpen('Games') && (
        <CommunityCard
          icon="game-controller-outline"
          title="Play a quick round"
          text="Beat the Clock and Survival on real UTME questions, plus Brain Ladder."
          label="Games: Beat the Clock, Survival and more"
          onPress={() => { go('Games', firstSubjectId === undefined ? undefined : { subjectId: firstSubjectId }); }}
        />
      )}
      {canOpen('StudyGroups') && (
        <CommunityCard
          icon="people-outline"
          title="Study groups"
          text="Join students in your field on WhatsApp: Science, Arts, Engineering, Nursing and more."
          label="Study groups: join students in your field on WhatsApp"
          onPress={() => { go('StudyGroups'); }}
        />
      )}
    </>
  );

  const thisWeek = !isGuest && dashboard && (
    <section aria-label="This week">
      <WeekStrip week={dashboard.week} questionsToday={dashboard.questionsToday} streak={dashboard.streak} />
      {standing !== null && <StandingLine line={standing} onBreakdown={openIf('Performance')} />}
    </section>
  );

  const guestBanner = isGuest && (
    <NoticeBanner
      icon="person-add-outline"
      title="You're exploring as a guest"
      text="Try free practice questions now. Create an account to save your progress and unlock full CBT practice."
      onPress={() => { go('SignUp'); }}
    />
  );

  const page: CSSProperties = { display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, background: theme.background, color: theme.text };
  const content: CSSProperties = { padding: '8px 20px 32px', boxSizing: 'border-box', width: '100%' };

  return (
    <div style={page} data-home-layout={wide ? 'columns' : 'column'}>
      <HomeHeader greeting={greeting} name={name} onHelp={openIf('HelpSupport')} onNotifications={openIf('Notification')} />
      <PullToRefresh refreshing={refreshing} onRefresh={onRefresh} style={content}>
        {guestBanner && <div style={{ marginBottom: 16 }}>{guestBanner}</div>}
        {wide ? (
          <div style={{ display: 'flex', gap: 24, alignItems: 'flex-start' }}>
            <Column style={{ flex: 2 }}>
              {resumeCard}
              {offlineAndContinue}
              {mockPanel}
              {studyTools}
              {countdown}
              {thisWeek}
            </Column>
            <Column style={{ flex: 1, minWidth: 300, maxWidth: 380 }}>
              {challengeCard}
              {banners}
              {community}
            </Column>
          </div>
        ) : (
          <Column>
            {resumeCard}
            {offlineAndContinue}
            {challengeCard}
            {mockPanel}
            {banners}
            {studyTools}
            {countdown}
            {community}
            {thisWeek}
          </Column>
        )}
      </PullToRefresh>
      {!isGuest && visitAvailable && <ValeVisit context={visitContext} onAction={onVisitAction} />}
    </div>
  );
}
