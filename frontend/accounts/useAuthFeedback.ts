import { useCallback, useRef, useState } from 'react';
import type { AuthMessage } from './authErrors';
import { resolveAuthError } from './authErrors';
import type { AuthContextKind } from './authValidation';
import { type AuthField, type FieldErrors, presentFailure } from './authScreenRules';

/**
 * The field texts, the notice, the mascot sheet and the count of failures in a row that the
 * login and sign-up screens share. The count escalates a stuck student to the sheet.
 */
export function useAuthFeedback(context: AuthContextKind) {
  const [errors, setErrors] = useState<FieldErrors>({});
  const [notice, setNotice] = useState<AuthMessage | null>(null);
  const [sheet, setSheet] = useState<AuthMessage | null>(null);
  const attempts = useRef(0);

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
      attempts.current += 1;
      const view = presentFailure(resolveAuthError(error, { context, attempt: attempts.current, email }));
      setErrors((current) => ({ ...current, ...view.fieldErrors }));
      setNotice(view.notice);
      if (view.sheet) setSheet(view.sheet);
    },
    [context],
  );

  const succeed = useCallback(() => {
    attempts.current = 0;
  }, []);

  return { errors, setErrors, clearField, editField, notice, setNotice, sheet, setSheet, fail, succeed };
}
