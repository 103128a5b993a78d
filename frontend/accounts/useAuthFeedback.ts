import { useCallback, useRef, useState } from 'react';
import type { AuthMessage } from './authErrors';
import { classifyAuthError, resolveAuthError } from './authErrors';
import type { AuthContextKind } from './authValidation';
import { type AuthField, failureCountKey, type FieldErrors, presentFailure } from './authScreenRules';

/**
 * The field texts, the notice, the mascot sheet and the counts of failures in a row that the
 * login and sign-up screens share. A count escalates a stuck student to the sheet; each is of one
 * kind of failure (at one address), so "That password hasn't worked 3 times" means three wrong
 * passwords for that address.
 */
export function useAuthFeedback(context: AuthContextKind) {
  const [errors, setErrors] = useState<FieldErrors>({});
  const [notice, setNotice] = useState<AuthMessage | null>(null);
  const [sheet, setSheet] = useState<AuthMessage | null>(null);
  const attempts = useRef(new Map<string, number>());

  const clearField = useCallback((field: AuthField) => {
    setErrors((current) => {
      if (!(field in current)) return current;
      return Object.fromEntries(Object.entries(current).filter(([name]) => name !== field));
    });
  }, []);

  /** A field's change handler: keeps the text and drops that field's error, which no longer applies. */
  const editField = useCallback(
    (field: AuthField, set: (text: string) => void) => (text: string) => {
      set(text);
      clearField(field);
    },
    [clearField],
  );

  const fail = useCallback(
    (error: unknown, email: string) => {
      const key = failureCountKey(classifyAuthError(error), email);
      const attempt = (attempts.current.get(key) ?? 0) + 1;
      attempts.current.set(key, attempt);
      const view = presentFailure(resolveAuthError(error, { context, attempt, email }));
      setErrors((current) => ({ ...current, ...view.fieldErrors }));
      setNotice(view.notice);
      if (view.sheet) setSheet(view.sheet);
    },
    [context],
  );

  const succeed = useCallback(() => {
    attempts.current.clear();
  }, []);

  return { errors, setErrors, clearField, editField, notice, setNotice, sheet, setSheet, fail, succeed };
}
