import type { ComponentType } from 'react';
import { useAuth } from '../session/AuthContext';
import { GuestAccessScreen } from './GuestAccessScreen';
import { guestAccessName } from '../session/guestAccess';

/** Wraps a screen that needs an account: a guest sees the gate with the feature title instead. */
export function withGuestAccess<Props extends object>(Screen: ComponentType<Props>, feature: string): ComponentType<Props> {
  function GuestAccess(props: Props) {
    const { isGuest } = useAuth();
    return isGuest ? <GuestAccessScreen feature={feature} /> : <Screen {...props} />;
  }
  GuestAccess.displayName = guestAccessName(Screen.displayName ?? Screen.name);
  return GuestAccess;
}
