export type AuthContextKind = 'login' | 'signup';

export interface AuthForm {
  email: string;
  password: string;
  fullName?: string;
}

export type AuthFormErrors = Partial<Record<'email' | 'password' | 'fullName', string>>;

// Neither blanks nor "@" on either side of the "@", and a final part of two or more after a dot.
const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;
export const MIN_PASSWORD_LENGTH = 8;

/** Field → text for every failing check; empty when the form may be sent. */
export function validateAuthForm(form: AuthForm, options: { context?: AuthContextKind } = {}): AuthFormErrors {
  const signup = options.context === 'signup';
  const errors: AuthFormErrors = {};
  const email = form.email.trim();
  if (!email) errors.email = 'Enter your email';
  else if (!EMAIL_SHAPE.test(email)) errors.email = "That doesn't look like an email address";

  if (!form.password) errors.password = 'Enter your password';
  else if (signup && form.password.length < MIN_PASSWORD_LENGTH) errors.password = 'Use at least 8 characters';

  if (signup && !(form.fullName ?? '').trim()) errors.fullName = 'Enter your name';
  return errors;
}
