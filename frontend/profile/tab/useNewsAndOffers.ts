import { useCallback, useEffect, useRef, useState } from 'react';
import { showToast } from '../../shell/toast';
import { getPushMarketingOptIn, setPushMarketingOptIn } from '../notifications/pushPreference';
import { newsToast } from './profileRules';

/**
 * The news-and-offers switch: it follows the user's `pushOptOut`, and a toggle shows at once and is
 * saved, going back to what the backend holds when the save fails. The user record changes only
 * when a profile refresh answers, and a refresh that began before a save answers with the value
 * from before it, even after the save is done. So while a save runs the record is not followed,
 * and after it the saved value holds until the record changes to it: only a refresh that has seen
 * the save brings that change.
 */
export function useNewsAndOffers(user: { pushOptOut?: unknown } | null, save: (on: boolean) => Promise<boolean> = setPushMarketingOptIn) {
  const followed = getPushMarketingOptIn(user);
  const [on, setOn] = useState(followed);
  const latestFollowed = useRef(followed);
  const latestSave = useRef(0);
  const saving = useRef(false);
  const unconfirmed = useRef<boolean | null>(null);

  useEffect(() => {
    latestFollowed.current = followed;
    if (saving.current) return;
    if (unconfirmed.current !== null) {
      if (followed === unconfirmed.current) unconfirmed.current = null;
      return;
    }
    setOn(followed);
  }, [followed]);

  const toggle = useCallback(
    (next: boolean) => {
      const ticket = ++latestSave.current;
      saving.current = true;
      setOn(next);
      save(next).then(
        (saved) => {
          unconfirmed.current = saved;
          // A newer toggle's save decides what is shown.
          if (ticket !== latestSave.current) return;
          saving.current = false;
          setOn(saved);
          showToast({ type: 'success', text1: newsToast(saved) });
        },
        (error: unknown) => {
          if (ticket !== latestSave.current) return;
          console.warn('[ProfileScreen] Could not save news and offers:', error);
          saving.current = false;
          // Back to what the backend holds as far as is known: a save not yet in the record, else the record.
          setOn(unconfirmed.current ?? latestFollowed.current);
          showToast({ type: 'error', text1: 'Could not save that', text2: 'Check your connection and try again.' });
        },
      );
    },
    [save],
  );

  return { on, toggle };
}
