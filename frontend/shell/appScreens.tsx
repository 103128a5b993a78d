import { lazy } from 'react';
import { registerScreens } from './navigation/screenRegistry';
import type { ScreenComponent } from './navigation/StackNavigator';
import { SplashScreen } from './SplashScreen';

// The screens that are built. The splash is the first thing drawn, so it comes with the shell;
// every other screen loads when it is first opened.
export const APP_SCREENS = registerScreens({
  Splash: SplashScreen as ScreenComponent,
  MainTabs: lazy(() => import('./MainTabs').then((module) => ({ default: module.MainTabs }))) as ScreenComponent,
});
