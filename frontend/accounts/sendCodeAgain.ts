import { errorText } from '../shell/json';
import { authService } from '../shell/session/authService';
import { verificationAfterResend } from './authScreenRules';
import type { VerificationParams } from './routes';

/**
 * "Send the code again" for an account that is not verified yet: asks the backend for a new code,
 * then answers the code screen's params for how that went. Never rejects: the code screen opens
 * either way, and after a failed request it lets the student ask again at once.
 */
export async function sendCodeAgain(email: string, screen: string): Promise<VerificationParams> {
  try {
    return verificationAfterResend(email, await authService.resendOTP(email.trim()));
  } catch (error) {
    console.warn(`[${screen}] Could not send a new code:`, errorText(error));
    return verificationAfterResend(email, null);
  }
}
