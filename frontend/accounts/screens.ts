import { lazy } from 'react';
import type { RouteName } from '../shell/navigation/routes';
import type { ScreenComponent } from '../shell/navigation/StackNavigator';

/** This folder's screens, as the application's stack registers them. */
export const ACCOUNT_SCREENS: Partial<Record<RouteName, ScreenComponent>> = {
  Welcome: lazy(() => import('./WelcomeScreen').then((module) => ({ default: module.WelcomeScreen }))) as ScreenComponent,
  Login: lazy(() => import('./LoginScreen').then((module) => ({ default: module.LoginScreen }))) as ScreenComponent,
  SignUp: lazy(() => import('./SignUpScreen').then((module) => ({ default: module.SignUpScreen }))) as ScreenComponent,
  Verification: lazy(() => import('./VerificationScreen').then((module) => ({ default: module.VerificationScreen }))) as ScreenComponent,
  ForgotPassword: lazy(() => import('./ForgotPasswordScreen').then((module) => ({ default: module.ForgotPasswordScreen }))) as ScreenComponent,
  EditProfile: lazy(() => import('./EditProfileScreen').then((module) => ({ default: module.EditProfileScreen }))) as ScreenComponent,
  ChangePassword: lazy(() => import('./ChangePasswordScreen').then((module) => ({ default: module.ChangePasswordScreen }))) as ScreenComponent,
};
