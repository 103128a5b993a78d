import { lazyScreen } from '../shell/navigation/lazyScreen';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const ACCOUNT_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Welcome: lazyScreen(() => import('./WelcomeScreen').then((module) => module.WelcomeScreen as ScreenComponent)),
  Login: lazyScreen(() => import('./LoginScreen').then((module) => module.LoginScreen as ScreenComponent)),
  SignUp: lazyScreen(() => import('./SignUpScreen').then((module) => module.SignUpScreen as ScreenComponent)),
  Verification: lazyScreen(() => import('./VerificationScreen').then((module) => module.VerificationScreen as ScreenComponent)),
  ForgotPassword: lazyScreen(() => import('./ForgotPasswordScreen').then((module) => module.ForgotPasswordScreen as ScreenComponent)),
  EditProfile: lazyScreen(() => import('./EditProfileScreen').then((module) => module.EditProfileScreen as ScreenComponent)),
  ChangePassword: lazyScreen(() => import('./ChangePasswordScreen').then((module) => module.ChangePasswordScreen as ScreenComponent)),
};
