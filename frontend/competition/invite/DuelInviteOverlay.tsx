import { type CSSProperties, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Mascot, type MascotHandle } from '../../shell/mascot/Mascot';
import type { NavigationActions } from '../../shell/navigation/StackNavigator';
import { useReducedMotion } from '../../shell/reducedMotion';
import type { ApiResponse } from '../../shell/session/apiClient';
import { duelApi, type InviteListener, onInvite } from '../../shell/session/presence';
import type { Id } from '../../shell/ids';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { asDuelState } from '../duel/duelRules';
import { acceptFailure, barFraction, inviteTitle, inviteToShow, markSeen, type ShownInvite } from './duelInviteRules';

export interface DuelInviteServices {
  onInvite: (listener: InviteListener) => () => void;
  accept: (duelId: Id) => Promise<ApiResponse>;
  decline: (duelId: Id) => Promise<ApiResponse>;
}

// Read at use, not at load, so the hub's functions are looked up only once the overlay runs.
const defaultServices = (): DuelInviteServices => ({ onInvite, accept: duelApi.accept, decline: duelApi.decline });

export interface DuelInviteOverlayProps {
  navigation: Pick<NavigationActions, 'navigate'>;
  services?: DuelInviteServices;
}

// An overshooting curve: the card lands a little past its place and settles back.
const SPRING_IN: Keyframe[] = [
  { transform: 'translateY(40px) scale(0.9)', opacity: 0 },
  { transform: 'translateY(0) scale(1)', opacity: 1 },
];
const SPRING_TIMING: KeyframeAnimationOptions = { duration: 420, easing: 'cubic-bezier(0.34, 1.56, 0.64, 1)' };

/** The invite card another student's duel request brings up over every screen. */
export function DuelInviteOverlay({ navigation, services: given }: DuelInviteOverlayProps) {
  const services = given ?? defaultServices();
  const [invite, setInvite] = useState<ShownInvite | null>(null);
  // For as long as the overlay is mounted: the same invite arrives with every beat while asked.
  const seen = useRef(new Set<string>());
  const accepting = useRef(false);
  const latest = useRef({ navigation, services });
  useEffect(() => {
    latest.current = { navigation, services };
  });

  const subscribe = services.onInvite;
  useEffect(
    () =>
      subscribe((delivered, serverNow) => {
        const next = inviteToShow(delivered, serverNow, Date.now(), seen.current);
        if (!next) return;
        markSeen(seen.current, next);
        setInvite(next);
      }),
    [subscribe],
  );

  // At the deadline the card closes by itself and nothing is sent.
  useEffect(() => {
    if (!invite) return undefined;
    const timer = setTimeout(
      () => {
        setInvite((shown) => (shown === invite ? null : shown));
      },
      Math.max(0, invite.deadline - Date.now()),
    );
    return () => {
      clearTimeout(timer);
    };
  }, [invite]);

  const accept = useCallback(() => {
    if (!invite || accepting.current) return;
    accepting.current = true;
    const close = () => {
      accepting.current = false;
      setInvite((shown) => (shown === invite ? null : shown));
    };
    latest.current.services.accept(invite.duelId).then(
      ({ data }) => {
        close();
        // An unreadable reply still opens the duel, which then loads its own state.
        const state = asDuelState(data);
        latest.current.navigation.navigate('Duel', state ? { duelId: state.id, state } : { duelId: invite.duelId });
      },
      (error: unknown) => {
        close();
        showToast({ type: 'info', ...acceptFailure(error) });
      },
    );
  }, [invite]);

  const decline = useCallback(() => {
    if (!invite) return;
    latest.current.services.decline(invite.duelId).catch(() => undefined);
    setInvite(null);
  }, [invite]);

  if (!invite) return null;
  return <InviteCard key={String(invite.duelId)} invite={invite} onAccept={accept} onDecline={decline} />;
}

interface InviteCardProps {
  invite: ShownInvite;
  onAccept: () => void;
  onDecline: () => void;
}

function InviteCard({ invite, onAccept, onDecline }: InviteCardProps) {
  const { theme } = useTheme();
  const reducedMotion = useReducedMotion();
  const card = useRef<HTMLDivElement>(null);
  const mascot = useRef<MascotHandle>(null);
  const fill = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = card.current;
    if (reducedMotion || typeof element?.animate !== 'function') {
      mascot.current?.cheer();
      return undefined;
    }
    const animation = element.animate(SPRING_IN, SPRING_TIMING);
    let live = true;
    animation.finished.then(
      () => {
        if (live) mascot.current?.cheer();
      },
      () => undefined,
    );
    return () => {
      live = false;
      animation.cancel();
    };
  }, [reducedMotion]);

  // The bar is laid out at its share still left, then runs linearly to empty by the deadline.
  useLayoutEffect(() => {
    const element = fill.current;
    if (!element) return;
    const now = Date.now();
    element.style.transition = 'none';
    element.style.transform = `scaleX(${String(barFraction(invite, now))})`;
    // Reading the layout commits the starting width, so the change below runs as a transition.
    element.getBoundingClientRect();
    element.style.transition = `transform ${String(Math.max(0, invite.deadline - now))}ms linear`;
    element.style.transform = 'scaleX(0)';
  }, [invite]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onDecline();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [onDecline]);

  const bar: CSSProperties = {
    height: '100%',
    width: '100%',
    background: theme.primary,
    transformOrigin: 'left center',
  };
  const button: CSSProperties = { flex: 1, padding: '12px 16px', borderRadius: 12, fontFamily: FONT.semiBold, fontSize: 16, cursor: 'pointer' };

  return (
    <div style={{ position: 'fixed', inset: 0, zIndex: 1200, background: 'rgba(15, 23, 42, 0.55)', display: 'flex', alignItems: 'center', justifyContent: 'center', padding: 24 }}>
      <div
        ref={card}
        role="dialog"
        aria-modal="true"
        aria-labelledby="duel-invite-title"
        style={{ width: '100%', maxWidth: 380, borderRadius: 20, background: theme.card, color: theme.text, padding: 24, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, boxShadow: '0 20px 48px rgba(0, 0, 0, 0.25)' }}
      >
        <Mascot ref={mascot} size={96} mood="celebrating" />
        <div style={{ fontFamily: FONT.bold, fontSize: 12, letterSpacing: 1.2, color: theme.primary }}>QUIZ DUEL</div>
        <h2 id="duel-invite-title" style={{ margin: 0, fontFamily: FONT.bold, fontSize: 20, textAlign: 'center' }}>
          {inviteTitle(invite)}
        </h2>
        <p style={{ margin: 0, fontFamily: FONT.regular, fontSize: 15, color: theme.textSecondary, textAlign: 'center' }}>7 questions, 15 seconds each. Faster right answers score more.</p>
        <div data-testid="duel-invite-bar" style={{ width: '100%', height: 6, borderRadius: 3, overflow: 'hidden', background: theme.border }}>
          <div ref={fill} data-testid="duel-invite-bar-fill" style={bar} />
        </div>
        <div style={{ display: 'flex', gap: 12, width: '100%', marginTop: 4 }}>
          <button type="button" onClick={onDecline} style={{ ...button, background: 'transparent', color: theme.text, border: `1px solid ${theme.border}` }}>
            Not now
          </button>
          <button type="button" onClick={onAccept} style={{ ...button, background: theme.primaryFill, color: '#FFFFFF', border: 'none' }}>
            Accept
          </button>
        </div>
      </div>
    </div>
  );
}
