import type { GateParams } from '../shell/navigation/routes';

/**
 * The code screen's params. `emailSent` says whether a code has just gone out (false: the
 * backend said it did not; absent: not known). `resendCooldownSeconds` is how long before another
 * code may be asked for; 0 when the last request failed, so the student can ask again at once.
 */
// A type alias, not an interface, so that it also fits the navigator's open record of params.
export type VerificationParams = {
  email: string;
  emailSent?: boolean;
  resendCooldownSeconds?: number;
};

/** The params of this folder's routes; each narrows the application's open params. */
export interface AccountRouteParams {
  Welcome: undefined;
  Login: undefined;
  SignUp: undefined;
  Verification: VerificationParams;
  ForgotPassword: undefined;
  EditProfile: GateParams | undefined;
  ChangePassword: GateParams | undefined;
}
