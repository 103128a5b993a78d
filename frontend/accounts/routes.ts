import type { GateParams } from '../shell/navigation/routes';

/**
 * The code screen's params. `emailSent` says whether a code has just gone out (false: the
 * backend said it did not; absent: not known). `resendCooldownSeconds` is how long before another
 * code may be asked for; 0 when the last request failed, so the student can ask again at once.
 */
export interface VerificationParams {
  email: string;
  emailSent?: boolean;
  resendCooldownSeconds?: number;
}

/** The params of this folder's routes; each narrows the application's open params. */
export interface AccountRouteParams {
  Verification: VerificationParams;
  ForgotPassword: undefined;
  EditProfile: GateParams | undefined;
  ChangePassword: GateParams | undefined;
}
