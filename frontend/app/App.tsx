import { type CSSProperties, type ReactNode, useEffect, useLayoutEffect, useState } from 'react';
import { listenForDuelLinks } from '../competition/duelLinks';
import { FlaggedQuestionsProvider } from '../quiz/FlaggedQuestionsProvider';
import { AppNavigator } from './AppNavigator';
import { AuthProvider } from '../shell/session/AuthContext';
import { installCrashHandlers } from '../shell/root/crashReporter';
import { DatabaseProvider } from '../shell/storage/DatabaseContext';
import { ErrorBoundary } from '../shell/root/ErrorBoundary';
import { loadFonts } from '../shell/theme/fonts';
import { OnboardingProvider } from '../shell/storage/OnboardingContext';
import { resumeStore } from '../shell/storage/resumeStore';
import { hidePlatformSplash } from '../shell/root/platformSplash';
import { SafeAreaProvider } from '../shell/root/SafeArea';
import { ThemeProvider } from '../shell/theme/ThemeContext';
import { ToastHost } from '../shell/toast';

// Errors are reported from the moment the root module loads.
installCrashHandlers();
// A quiz snapshot mirrored while the page was going away joins the store before anything reads it.
void resumeStore.settleQuizMirror();
// A duel join code in the address the page was opened with waits for the Home tab to take it.
listenForDuelLinks();

type FontState = 'loading' | 'ready';

function useFonts(load: () => Promise<void>): FontState {
  const [state, setState] = useState<FontState>('loading');
  useEffect(() => {
    let active = true;
    load().then(
      () => {
        if (active) setState('ready');
      },
      (error: unknown) => {
        console.warn('[App] Fonts failed to load, falling back to system fonts:', error);
        if (active) setState('ready');
      },
    );
    return () => {
      active = false;
    };
  }, [load]);
  return state;
}

const rootView: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, height: '100%' };

/** The full-size view under the providers; its first layout lets the page's splash go. */
function RootView({ children }: { children: ReactNode }) {
  useLayoutEffect(() => {
    hidePlatformSplash();
  }, []);
  return <div style={rootView}>{children}</div>;
}

export interface AppProps {
  fonts?: () => Promise<void>;
}

export function App({ fonts = loadFonts }: AppProps) {
  const state = useFonts(fonts);
  // Nothing is drawn until the faces are ready, so no text changes face as it appears.
  if (state === 'loading') return null;
  return (
    <SafeAreaProvider>
      <ErrorBoundary>
        <AuthProvider>
          <ThemeProvider>
            <DatabaseProvider>
              <FlaggedQuestionsProvider>
                <OnboardingProvider>
                  <RootView>
                    <AppNavigator initialRouteName="Splash" />
                  </RootView>
                </OnboardingProvider>
              </FlaggedQuestionsProvider>
            </DatabaseProvider>
          </ThemeProvider>
        </AuthProvider>
      </ErrorBoundary>
      <ToastHost />
    </SafeAreaProvider>
  );
}
