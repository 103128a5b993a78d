import { useCallback, useEffect, useRef, useState } from 'react';
import { DuelInviteOverlay } from '../competition/invite/DuelInviteOverlay';
import { usePushRegistration } from '../profile/notifications/usePushRegistration';
import { startActivitySync } from '../shell/storage/activityTracker';
import { APP_SCREENS } from './appScreens';
import { useAuth } from '../shell/session/AuthContext';
import { setCrashScreen } from '../shell/root/crashReporter';
import type { RouteName } from '../shell/navigation/routes';
import { type NavigationActions, type ScreenRegistry, StackNavigator } from '../shell/navigation/StackNavigator';
import { preloadScreens } from '../shell/navigation/lazyScreen';
import { focusedRouteName, type StackState } from '../shell/navigation/stackState';
import { startPresence, stopPresence } from '../shell/session/presence';
import { hasSignedOutNotice } from '../shell/session/signedOutNotice';
import { availableRoutes, signOutRoutes } from '../shell/root/signOutRoutes';
import { useMounted } from '../shell/useMounted';

export interface AppNavigatorProps {
  initialRouteName: RouteName;
  screens?: ScreenRegistry;
  /** Whether a signed-out notice waits for the login screen. */
  noticePending?: () => Promise<boolean>;
}

/** The stack of screens, the services that run while a student is signed in, and the sign-out reset. */
export function AppNavigator({ initialRouteName, screens = APP_SCREENS, noticePending = hasSignedOutNotice }: AppNavigatorProps) {
  const { user, loading } = useAuth();
  const navigation = useRef<NavigationActions>(null);
  // The stack's actions as state too, so the invite overlay mounts once the stack is there.
  const [stack, setStack] = useState<NavigationActions | null>(null);
  const attachStack = useCallback((actions: NavigationActions | null) => {
    navigation.current = actions;
    setStack(actions);
  }, []);
  usePushRegistration(user, navigation);

  // Started again for every new user record; each service treats a repeated start as harmless.
  // The study reminders join here as they are built.
  useEffect(() => {
    if (user) {
      startActivitySync();
      // The offline services load on their own, so the first screen needs only the shell.
      void import('../offline/offlineQuiz').then(({ startOfflineSync }) => {
        startOfflineSync();
      });
      void import('../offline/packStore').then(({ prepareOfflineMath }) => prepareOfflineMath());
      // A target chosen before sign-in becomes this account's, and one kept on the device while
      // offline reaches the account now rather than when "My target" is next opened.
      void import('../admission/admissionService').then(({ fetchGoal }) => fetchGoal());
      startPresence();
    } else {
      stopPresence();
    }
  }, [user]);

  // Every screen's code is fetched ahead while the application is idle, so a first open draws as
  // quickly as a later one.
  useEffect(() => {
    preloadScreens(screens);
  }, [screens]);

  const mounted = useMounted();

  // Every way out of a session (sign-out, account deletion, a 401) lands here.
  const wasSignedIn = useRef(false);
  useEffect(() => {
    if (loading) return;
    if (user) {
      wasSignedIn.current = true;
      return;
    }
    if (!wasSignedIn.current) return;
    wasSignedIn.current = false;
    void noticePending()
      .catch(() => false)
      .then((pending) => {
        const stack = navigation.current;
        if (!mounted.current || !stack) return;
        stack.reset(availableRoutes(signOutRoutes(pending), (name) => stack.canOpen(name)));
      });
  }, [loading, mounted, noticePending, user]);

  const reportScreen = useCallback((state: StackState) => {
    setCrashScreen(focusedRouteName(state));
  }, []);

  // An invite opens the duel screen, so it is offered only where that screen exists.
  const invites = user && stack?.canOpen('Duel') ? <DuelInviteOverlay navigation={stack} /> : null;
  return (
    <>
      <StackNavigator ref={attachStack} screens={screens} initialRouteName={initialRouteName} onStateChange={reportScreen} />
      {invites}
    </>
  );
}
