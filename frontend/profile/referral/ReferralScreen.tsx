import { type CSSProperties, type ReactNode, useCallback, useRef, useState } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import { type ScreenProps, useFocusEffect } from '../../shell/navigation/StackNavigator';
import { openLink } from '../../shell/outsideLinks';
import { useReducedMotion } from '../../shell/reducedMotion';
import { getErrorMessage } from '../../shell/session/errorMessage';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { showToast } from '../../shell/toast';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { PullToRefresh } from '../../shell/widgets/PullToRefresh';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import {
  afterActivate,
  afterApply,
  afterFriendCode,
  type ApplicationForm,
  approvalCodeInput,
  canActivate,
  canAddFriendCode,
  canApply,
  EMPTY_APPLICATION,
  friendCodeInput,
  headline,
  joinedLine,
  nextPayoutLine,
  noteInput,
  partnerCard,
  partnerFigures,
  partnerSiteUrl,
  type ReferralPartner,
  type ReferralProgram,
  type ReferralState,
  referralSteps,
  rewardLine,
  shareMessage,
  showsSteps,
} from './referralRules';
import { type ReferralService, referralService } from './referralService';
import { Chip } from '../../shell/widgets/Chip';

const { regular: REGULAR, medium: MEDIUM, semiBold: SEMIBOLD, bold: BOLD } = FONT;
const AMBER = '#D97706';
const AMBER_TEXT = '#B45309';

const LOAD_FAILED = "Couldn't load the referral program.";
const ACTION_FAILED = "That didn't work. Try again.";

type Action = 'apply' | 'activate' | 'code';

/** Copies the share message; the desktop has no share sheet. */
async function shareCode(code: string): Promise<void> {
  try {
    // Missing outside a secure context, and in some web views.
    const clipboard: Clipboard | undefined = (navigator as { clipboard?: Clipboard }).clipboard;
    if (typeof clipboard?.writeText !== 'function') throw new Error('No clipboard');
    await clipboard.writeText(shareMessage(code));
    showToast({ type: 'success', text1: 'Copied', text2: 'Paste it anywhere to share your code.' });
  } catch (error) {
    console.warn('[ReferralScreen] Could not copy the share message:', error);
    showToast({ type: 'info', text1: `Your code: ${code}`, text2: 'Select it on the screen to copy.' });
  }
}

function openPartnerSite(program: ReferralProgram, partner: ReferralPartner): void {
  // A site that does not open is not worth a message: the student can try again.
  void openLink(partnerSiteUrl(program.portalUrl, partner.email), 'web');
}

export interface ReferralScreenProps extends ScreenProps<'ReferralProgram'> {
  services?: ReferralService;
}

/** The referral programme: applying, switching on a code, sharing it and the earnings, and a friend's code. */
export function ReferralScreen({ navigation, services = referralService }: ReferralScreenProps) {
  const { theme } = useTheme();
  const reducedMotion = useReducedMotion();
  const [state, setState] = useState<ReferralState | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [refreshing, setRefreshing] = useState(false);
  const [form, setForm] = useState<ApplicationForm>(EMPTY_APPLICATION);
  const [approvalCode, setApprovalCode] = useState('');
  const [friendCode, setFriendCode] = useState('');
  const [running, setRunning] = useState<Action | null>(null);
  // Set at once on a press, before the disabled buttons are drawn.
  const actionLock = useRef(false);
  // Counts finished actions: a load that started before one finished holds older state.
  const actionsFinished = useRef(0);
  const run = useLatestRequest();

  const reload = useCallback(() => {
    const seen = actionsFinished.current;
    setLoading(true);
    const done = () => {
      setLoading(false);
      setRefreshing(false);
    };
    void run(
      () => services.getState(),
      (next) => {
        if (actionsFinished.current === seen) {
          setState(next);
          setLoadError(null);
        }
        done();
      },
      (error: unknown) => {
        console.warn('[ReferralScreen] Could not load the referral program:', error);
        if (actionsFinished.current === seen) setLoadError(getErrorMessage(error, LOAD_FAILED));
        done();
      },
    );
  }, [run, services]);

  useFocusEffect(() => {
    reload();
  });

  const perform = async <T,>(action: Action, request: () => Promise<T>, succeeded: (reply: T) => void) => {
    if (actionLock.current) return;
    actionLock.current = true;
    setRunning(action);
    try {
      const reply = await request();
      actionsFinished.current += 1;
      succeeded(reply);
    } catch (error) {
      console.warn(`[ReferralScreen] The ${action} request failed:`, error);
      showToast({ type: 'error', text1: getErrorMessage(error, ACTION_FAILED) });
    } finally {
      actionLock.current = false;
      setRunning(null);
    }
  };

  const apply = () => {
    const sent = form;
    void perform('apply', () => services.apply(sent), (reply) => {
      setState((shown) => (shown ? afterApply(shown, reply) : shown));
      showToast({ type: 'success', text1: 'Application sent' });
    });
  };
  const activate = () => {
    void perform('activate', () => services.activate(approvalCode), (reply) => {
      setState((shown) => (shown ? afterActivate(shown, reply) : shown));
      setApprovalCode('');
      showToast({ type: 'success', text1: "You're in! Your code is live." });
    });
  };
  const addFriendCode = () => {
    void perform('code', () => services.addFriendCode(friendCode), (reply) => {
      setState((shown) => (shown ? afterFriendCode(shown, reply) : shown));
      setFriendCode('');
      showToast({ type: 'success', text1: 'Code added. Thank you!' });
    });
  };

  const busy = running !== null;

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="Earn with Mentorvale"
        subtitle="The referral program"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      {state === null ? (
        <div style={{ flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 14, padding: 24, textAlign: 'center' }}>
          {loadError !== null && !loading ? (
            <>
              <p style={{ margin: 0, maxWidth: 420, fontFamily: REGULAR, fontSize: 15, lineHeight: 1.45, color: theme.textSecondary }}>{loadError}</p>
              <PrimaryButton label="Try again" onPress={reload} />
            </>
          ) : (
            <Spinner label="Loading the referral program" color={theme.primary} size={40} />
          )}
        </div>
      ) : (
        <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
          <PullToRefresh
            refreshing={refreshing}
            onRefresh={() => {
              setRefreshing(true);
              reload();
            }}
            style={{ maxWidth: 720, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 16 }}
          >
            <Hero program={state.program} animate={!reducedMotion} />
            {showsSteps(state) && <StepsCard program={state.program} />}
            <PartnerSection
              state={state}
              form={form}
              onForm={setForm}
              approvalCode={approvalCode}
              onApprovalCode={setApprovalCode}
              running={running}
              onApply={apply}
              onActivate={activate}
            />
            <FriendCodeSection state={state} code={friendCode} onCode={setFriendCode} busy={busy} onAdd={addFriendCode} />
          </PullToRefresh>
        </div>
      )}
    </div>
  );
}

function useCardStyle(): CSSProperties {
  const { theme } = useTheme();
  return { background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 16, padding: 16, display: 'flex', flexDirection: 'column', gap: 10 };
}

function CardTitle({ children }: { children: ReactNode }) {
  const { theme } = useTheme();
  return <h2 style={{ margin: 0, fontFamily: BOLD, fontSize: 18, color: theme.text }}>{children}</h2>;
}

function Line({ children, style }: { children: ReactNode; style?: CSSProperties }) {
  const { theme } = useTheme();
  return <p style={{ margin: 0, fontFamily: REGULAR, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary, ...style }}>{children}</p>;
}

interface PrimaryButtonProps {
  label: string;
  onPress: () => void;
  disabled?: boolean;
  spinning?: boolean;
}

function PrimaryButton({ label, onPress, disabled = false, spinning = false }: PrimaryButtonProps) {
  const { theme } = useTheme();
  return (
    <button
      type="button"
      aria-label={label}
      disabled={disabled}
      onClick={onPress}
      style={{
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        gap: 8,
        minHeight: 44,
        padding: '10px 20px',
        border: 'none',
        borderRadius: 12,
        background: theme.primaryFill,
        color: '#FFFFFF',
        fontFamily: SEMIBOLD,
        fontSize: 15,
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.5 : 1,
      }}
    >
      {spinning ? <Spinner label={`${label}: sending`} size={18} /> : label}
    </button>
  );
}

const inputStyle = (theme: ReturnType<typeof useTheme>['theme']): CSSProperties => ({
  width: '100%',
  boxSizing: 'border-box',
  padding: '10px 12px',
  border: `1px solid ${theme.border}`,
  borderRadius: 10,
  background: theme.background,
  color: theme.text,
  fontFamily: REGULAR,
  fontSize: 15,
});

function Hero({ program, animate }: { program: ReferralProgram; animate: boolean }) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 16 }}>
      <Mascot size={96} mood="happy" animate={animate} />
      <div style={{ minWidth: 0 }}>
        <p style={{ margin: 0, fontFamily: BOLD, fontSize: 22, lineHeight: 1.25, color: theme.text }}>{headline(program)}</p>
        <Line style={{ marginTop: 6 }}>{rewardLine(program)}</Line>
      </div>
    </div>
  );
}

function StepsCard({ program }: { program: ReferralProgram }) {
  const { theme } = useTheme();
  return (
    <section aria-label="How it works" style={useCardStyle()}>
      {referralSteps(program).map((step) => (
        <div key={step.title} style={{ display: 'flex', alignItems: 'flex-start', gap: 12 }}>
          <span style={{ display: 'inline-flex', padding: 8, borderRadius: 10, background: theme.tint }}>
            <Icon name={step.icon} size={20} color={theme.primary} />
          </span>
          <div style={{ minWidth: 0 }}>
            <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 15, color: theme.text }}>{step.title}</p>
            <Line>{step.line}</Line>
          </div>
        </div>
      ))}
    </section>
  );
}

interface PartnerSectionProps {
  state: ReferralState;
  form: ApplicationForm;
  onForm: (form: ApplicationForm) => void;
  approvalCode: string;
  onApprovalCode: (code: string) => void;
  running: Action | null;
  onApply: () => void;
  onActivate: () => void;
}

function PartnerSection({ state, form, onForm, approvalCode, onApprovalCode, running, onApply, onActivate }: PartnerSectionProps) {
  const { theme } = useTheme();
  const card = useCardStyle();
  const view = partnerCard(state);
  const busy = running !== null;
  const { partner, program } = state;

  if (view.kind === 'join') return <JoinCard program={program} form={form} onForm={onForm} running={running} onApply={onApply} />;
  if (view.kind === 'notice') {
    return (
      <section style={card}>
        <CardTitle>{view.title}</CardTitle>
        <Line>{view.line}</Line>
      </section>
    );
  }
  if (partner === null) return null;
  if (view.kind === 'approved') {
    return (
      <section style={card}>
        <CardTitle>{view.title}</CardTitle>
        <Line>{view.line}</Line>
        <div style={{ display: 'flex', gap: 10, alignItems: 'center' }}>
          <input
            aria-label="Approval code"
            placeholder="CODE"
            value={approvalCode}
            autoCapitalize="characters"
            autoComplete="one-time-code"
            onChange={(event) => {
              onApprovalCode(approvalCodeInput(event.target.value));
            }}
            style={{ ...inputStyle(theme), flex: 1, fontFamily: SEMIBOLD, letterSpacing: 2 }}
          />
          <PrimaryButton label="Activate" onPress={onActivate} disabled={!canActivate(approvalCode, busy)} spinning={running === 'activate'} />
        </div>
        <button
          type="button"
          onClick={() => {
            openPartnerSite(program, partner);
          }}
          style={{ alignSelf: 'flex-start', padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: MEDIUM, fontSize: 14, cursor: 'pointer' }}
        >
          No email? Get a new code on the partner site
        </button>
      </section>
    );
  }
  return <PartnerView program={program} partner={partner} suspended={view.suspended} />;
}

interface JoinCardProps {
  program: ReferralProgram;
  form: ApplicationForm;
  onForm: (form: ApplicationForm) => void;
  running: Action | null;
  onApply: () => void;
}

function JoinCard({ program, form, onForm, running, onApply }: JoinCardProps) {
  const { theme } = useTheme();
  const label: CSSProperties = { fontFamily: MEDIUM, fontSize: 14, color: theme.text };
  return (
    <section style={useCardStyle()}>
      <CardTitle>Join the program</CardTitle>
      <p id="referral-channel-label" style={{ ...label, margin: 0 }}>
        How will you share Mentorvale?
      </p>
      <div role="radiogroup" aria-labelledby="referral-channel-label" style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
        {program.channels.map((channel) => {
          const chosen = channel.key === form.channel;
          return (
            <Chip
              key={channel.key}
              kind="radio"
              label={channel.label}
              on={chosen}
              onPress={() => {
                onForm({ ...form, channel: channel.key });
              }}
            />
          );
        })}
      </div>
      <label style={{ display: 'flex', flexDirection: 'column', gap: 6, ...label }}>
        Phone (WhatsApp), optional
        <input
          type="tel"
          inputMode="tel"
          autoComplete="tel"
          placeholder="0803 123 4567"
          value={form.phone}
          onChange={(event) => {
            onForm({ ...form, phone: event.target.value });
          }}
          style={inputStyle(theme)}
        />
      </label>
      <label style={{ display: 'flex', flexDirection: 'column', gap: 6, ...label }}>
        Anything we should know? (optional)
        <textarea
          rows={3}
          placeholder="e.g. I run a WhatsApp group of 400 JAMB candidates"
          value={form.note}
          onChange={(event) => {
            onForm({ ...form, note: noteInput(event.target.value) });
          }}
          style={{ ...inputStyle(theme), resize: 'vertical' }}
        />
      </label>
      <label style={{ display: 'flex', alignItems: 'flex-start', gap: 10, fontFamily: REGULAR, fontSize: 14, lineHeight: 1.45, color: theme.text, cursor: 'pointer' }}>
        <input
          type="checkbox"
          checked={form.accept}
          onChange={(event) => {
            onForm({ ...form, accept: event.target.checked });
          }}
          style={{ marginTop: 3, width: 18, height: 18, accentColor: theme.primary }}
        />
        I&apos;ll promote Mentorvale honestly, never spam, and I know my own payments don&apos;t earn me anything.
      </label>
      <PrimaryButton label="Join the referral program" onPress={onApply} disabled={!canApply(form.accept, running !== null)} spinning={running === 'apply'} />
    </section>
  );
}

function PartnerView({ program, partner, suspended }: { program: ReferralProgram; partner: ReferralPartner; suspended: boolean }) {
  const { theme } = useTheme();
  const card = useCardStyle();
  const code = partner.referralCode;
  return (
    <>
      {suspended && (
        <section style={{ ...card, border: `2px solid ${AMBER}` }}>
          <Line style={{ color: AMBER_TEXT, fontFamily: MEDIUM }}>Your partner account is on hold, so your code earns nothing for now.</Line>
        </section>
      )}
      <section style={{ ...card, alignItems: 'center', textAlign: 'center' }}>
        <p style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 12, letterSpacing: 1, color: theme.textSecondary }}>YOUR REFERRAL CODE</p>
        <p aria-label={`Your referral code: ${code}`} style={{ margin: 0, fontFamily: BOLD, fontSize: 34, letterSpacing: 4, color: theme.text, userSelect: 'text', cursor: 'text' }}>
          {code}
        </p>
        <PrimaryButton
          label="Share my code"
          onPress={() => {
            void shareCode(code);
          }}
        />
        <Line style={{ fontSize: 13 }}>Students enter it when they sign up, or in Profile before they first pay.</Line>
      </section>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(auto-fit, minmax(140px, 1fr))', gap: 10 }}>
        {partnerFigures(partner.totals).map((figure) => (
          <div key={figure.label} style={{ ...card, gap: 4, padding: 12 }}>
            <p style={{ margin: 0, fontFamily: MEDIUM, fontSize: 12, color: theme.textSecondary }}>{figure.label}</p>
            <p style={{ margin: 0, fontFamily: BOLD, fontSize: 22, color: theme.text }}>{figure.value}</p>
          </div>
        ))}
      </div>
      <button
        type="button"
        onClick={() => {
          openPartnerSite(program, partner);
        }}
        style={{ ...card, flexDirection: 'row', alignItems: 'center', gap: 12, width: '100%', textAlign: 'left', cursor: 'pointer' }}
      >
        <Icon name={partner.bank ? 'business-outline' : 'warning'} size={24} color={partner.bank ? theme.primary : AMBER} />
        <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
          {partner.bank ? (
            <>
              <span style={{ fontFamily: SEMIBOLD, fontSize: 15, color: theme.text }}>{partner.bank.bankName}</span>
              <span style={{ fontFamily: MEDIUM, fontSize: 14, color: theme.text }}>{partner.bank.account}</span>
              <span style={{ fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>{nextPayoutLine(program)}</span>
            </>
          ) : (
            <>
              <span style={{ fontFamily: SEMIBOLD, fontSize: 15, color: theme.text }}>Add your bank account</span>
              <span style={{ fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>So we can pay you. It takes a minute on the partner site.</span>
            </>
          )}
        </span>
        <Icon name="chevron-forward" size={20} color={theme.textSecondary} />
      </button>
    </>
  );
}

interface FriendCodeSectionProps {
  state: ReferralState;
  code: string;
  onCode: (code: string) => void;
  busy: boolean;
  onAdd: () => void;
}

function FriendCodeSection({ state, code, onCode, busy, onAdd }: FriendCodeSectionProps) {
  const { theme } = useTheme();
  const card = useCardStyle();
  if (state.referredBy !== null) return <Line style={{ textAlign: 'center' }}>{joinedLine(state.referredBy)}</Line>;
  if (!state.canUseCode) return null;
  return (
    <section style={card}>
      <CardTitle>Got a code from a friend?</CardTitle>
      <Line>Add it before your first payment, so they get the credit.</Line>
      <div style={{ display: 'flex', gap: 10, alignItems: 'center' }}>
        <input
          aria-label="Referral code from a friend"
          placeholder="Their code"
          value={code}
          autoCapitalize="characters"
          onChange={(event) => {
            onCode(friendCodeInput(event.target.value));
          }}
          style={{ ...inputStyle(theme), flex: 1, fontFamily: SEMIBOLD, letterSpacing: 1 }}
        />
        <PrimaryButton label="Add" onPress={onAdd} disabled={!canAddFriendCode(code, busy)} />
      </div>
    </section>
  );
}
