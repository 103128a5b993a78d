import { type CSSProperties, type ReactNode, useRef } from 'react';
import { mayReplaceSavedQuiz } from '../quiz/savedQuizGuard';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { idText } from '../shell/ids';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { useTheme } from '../shell/theme/ThemeContext';
import { useMounted } from '../shell/useMounted';
import type { ThemePalette } from '../shell/theme/theme';
import { WheelPicker } from '../shell/widgets/WheelPicker';
import {
  badgeColor,
  badgeText,
  HOURS_WHEEL,
  MINUTES_WHEEL,
  noQuestionsNotice,
  paceLine,
  SAME_FOR_ALL_COUNTS,
  sameCountState,
  sameYearOn,
  type SetupSubject,
  sharedYears,
  SUBJECT_LIMIT,
  type SubjectPlan,
  subjectMeta,
  summaryLine,
  timeInWords,
  twoDigits,
  canStart as setupCanStart,
  WARNING_COLOR,
  wheelHours,
  wheelMinutes,
} from './examConfigRules';
import { setupPacks } from './packSource';
import { Spinner } from '../shell/widgets/Spinner';
import { type ExamConfigState, useExamConfig } from './useExamConfig';

const FONT = {
  regular: 'DMSans-Regular, system-ui, sans-serif',
  medium: 'DMSans-Medium, system-ui, sans-serif',
  bold: 'DMSans-Bold, system-ui, sans-serif',
} as const;

const MODE_NOTES = {
  practice: 'No clock. See the answer and explanation after each question.',
  exam: 'Timed like the real CBT. Your answers and score come at the end.',
} as const;

function chipStyle(theme: ThemePalette, on: boolean, dimmed = false): CSSProperties {
  return {
    display: 'inline-flex',
    alignItems: 'center',
    gap: 6,
    padding: '8px 14px',
    borderRadius: 999,
    border: `1.5px solid ${on ? theme.primary : theme.border}`,
    background: on ? theme.primaryFill : theme.card,
    color: on ? '#FFFFFF' : theme.text,
    fontFamily: FONT.medium,
    fontSize: 14,
    cursor: 'pointer',
    opacity: dimmed ? 0.45 : 1,
  };
}

function Chip({ label, on, onPress, role = 'radio', dimmed }: { label: string; on: boolean; onPress: () => void; role?: 'radio' | 'checkbox'; dimmed?: boolean }) {
  const { theme } = useTheme();
  return (
    <button type="button" role={role} aria-checked={on} style={chipStyle(theme, on, dimmed)} onClick={onPress}>
      {role === 'checkbox' && on && <Icon name="checkmark" size={16} color="#FFFFFF" />}
      {label}
    </button>
  );
}

function Section({ number, title, right, hint, children }: { number: number; title: string; right?: ReactNode; hint?: string; children: ReactNode }) {
  const { theme } = useTheme();
  return (
    <section aria-label={title} style={{ display: 'flex', flexDirection: 'column', gap: 10, padding: '16px 20px' }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <span aria-hidden="true" style={{ width: 24, height: 24, borderRadius: 12, background: theme.tint, color: theme.primaryOnTint, display: 'flex', alignItems: 'center', justifyContent: 'center', fontFamily: FONT.bold, fontSize: 13 }}>
          {number}
        </span>
        <h2 style={{ margin: 0, flex: 1, fontFamily: FONT.bold, fontSize: 17 }}>{title}</h2>
        {right}
      </div>
      {hint !== undefined && <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14, lineHeight: 1.4 }}>{hint}</p>}
      {children}
    </section>
  );
}

const row: CSSProperties = { display: 'flex', flexWrap: 'wrap', gap: 8 };
const label: CSSProperties = { margin: 0, fontFamily: FONT.bold, fontSize: 12, letterSpacing: 0.6 };

/** Sets up one practice run or one timed mock exam and hands it to the quiz. */
export function ExamConfigScreen({ navigation, route }: ScreenProps<'ExamConfig'>) {
  const { theme } = useTheme();
  const setup = useExamConfig(route.params, { packs: setupPacks });
  const { mode, plans } = setup;
  const openDownloads = () => {
    navigation.navigate('OfflineDownloads');
  };
  const ready = setup.load === 'ready';
  const startable = setupCanStart(plans);

  const mounted = useMounted();
  const asking = useRef(false);
  const start = () => {
    if (!startable || asking.current) return;
    const params = setup.start();
    asking.current = true;
    void mayReplaceSavedQuiz()
      .then((go) => {
        if (go && mounted.current) navigation.navigate('Quiz', { ...params });
      })
      .finally(() => {
        asking.current = false;
      });
  };

  const page: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text, fontFamily: FONT.regular };

  return (
    <div style={page}>
      <header style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '12px 16px', borderBottom: `1px solid ${theme.border}` }}>
        <button type="button" aria-label="Back" onClick={() => { navigation.goBack(); }} style={{ display: 'flex', padding: 10, margin: -10, border: 'none', background: 'transparent', color: theme.text, cursor: 'pointer' }}>
          <Icon name="arrow-back" size={24} />
        </button>
        <div style={{ flex: 1, minWidth: 0 }}>
          <h1 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 20 }}>Set up your test</h1>
          <p style={{ margin: 0, color: theme.textSecondary, fontSize: 13, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>Choose subjects, years and how long</p>
        </div>
      </header>

      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <ModeSwitch setup={setup} />
        <SubjectStep setup={setup} onOpenDownloads={openDownloads} />
        {plans.length > 0 && <CardsStep setup={setup} />}
        {mode === 'exam' && <TimeStep setup={setup} />}
      </div>

      <footer style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '12px 20px', borderTop: `1px solid ${theme.border}`, background: theme.card }}>
        <p style={{ margin: 0, flex: 1, color: theme.textSecondary, fontSize: 14 }} data-testid="exam-config-summary">
          {summaryLine(plans, mode, setup.customTime)}
        </p>
        <button
          type="button"
          disabled={!startable || !ready}
          onClick={start}
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: 8,
            padding: '12px 18px',
            borderRadius: 14,
            border: 'none',
            background: startable && ready ? theme.primaryFill : '#94A3B8',
            color: '#FFFFFF',
            fontFamily: FONT.bold,
            fontSize: 15,
            cursor: startable && ready ? 'pointer' : 'default',
          }}
        >
          {mode === 'exam' ? 'Start mock exam' : 'Start practice'}
          <Icon name="arrow-back" size={18} color="#FFFFFF" style={{ transform: 'rotate(180deg)' }} />
        </button>
      </footer>
    </div>
  );
}

function ModeSwitch({ setup }: { setup: ExamConfigState }) {
  const { theme } = useTheme();
  const option = (value: 'practice' | 'exam', text: string, icon: IconName) => {
    const on = setup.mode === value;
    return (
      <button
        type="button"
        role="radio"
        aria-checked={on}
        onClick={() => {
          setup.setMode(value);
        }}
        style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, padding: '10px 12px', borderRadius: 12, border: 'none', background: on ? theme.card : 'transparent', color: on ? theme.primary : theme.textSecondary, fontFamily: FONT.bold, fontSize: 15, cursor: 'pointer', boxShadow: on ? '0 1px 3px rgba(15, 23, 42, 0.15)' : 'none' }}
      >
        <Icon name={icon} size={18} />
        {text}
      </button>
    );
  };
  return (
    <div style={{ padding: '16px 20px 0', display: 'flex', flexDirection: 'column', gap: 8 }}>
      <div role="radiogroup" aria-label="Mode" style={{ display: 'flex', gap: 4, padding: 4, borderRadius: 14, background: theme.tint }}>
        {option('practice', 'Practice', 'school-outline')}
        {option('exam', 'Mock exam', 'timer-outline')}
      </div>
      <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>{MODE_NOTES[setup.mode]}</p>
    </div>
  );
}

function SubjectStep({ setup, onOpenDownloads }: { setup: ExamConfigState; onOpenDownloads: () => void }) {
  const { theme } = useTheme();
  const selectedIds = new Set(setup.selection.map((subject) => idText(subject.id)));
  const full = setup.selection.length >= SUBJECT_LIMIT;
  const pick = (subject: SetupSubject) => {
    if (setup.isDownloaded(subject)) setup.toggleSubject(subject);
    else onOpenDownloads();
  };
  const linkButton: CSSProperties = { display: 'flex', alignItems: 'center', gap: 8, padding: 0, border: 'none', background: 'transparent', color: theme.textSecondary, fontFamily: FONT.regular, fontSize: 14, textAlign: 'left', cursor: 'pointer' };

  let body: ReactNode;
  if (setup.load === 'loading') {
    body = (
      <div role="status" aria-label="Loading subjects" style={row}>
        {Array.from({ length: 8 }, (_, index) => (
          <span key={index} style={{ width: 96, height: 36, borderRadius: 999, background: theme.border }} />
        ))}
      </div>
    );
  } else if (setup.load === 'error') {
    body = (
      <button type="button" onClick={setup.retry} style={linkButton}>
        <span aria-hidden="true" style={{ fontSize: 18 }}>↻</span>
        Subjects did not load. Tap to try again.
      </button>
    );
  } else {
    body = (
      <>
        {setup.offline && (
          <button type="button" onClick={onOpenDownloads} style={{ ...linkButton, padding: 12, borderRadius: 12, background: theme.tint, color: theme.text }}>
            <Icon name="cloud-offline-outline" size={18} />
            You&apos;re offline. Subjects you&apos;ve downloaded work as usual; your scores are saved when you&apos;re back online.
          </button>
        )}
        <div style={row}>
          {setup.subjects.map((subject) => {
            const on = selectedIds.has(idText(subject.id));
            const downloaded = setup.isDownloaded(subject);
            return (
              <Chip
                key={idText(subject.id)}
                role="checkbox"
                label={downloaded ? subject.name : `${subject.name} · not downloaded`}
                on={on}
                dimmed={!downloaded || (!on && full)}
                onPress={() => {
                  pick(subject);
                }}
              />
            );
          })}
        </div>
        {setup.limitNotice && <p style={{ margin: 0, color: WARNING_COLOR, fontSize: 14 }}>Up to 4 subjects, like the UTME. Remove one to swap it.</p>}
        {setup.englishTarget && (
          <button
            type="button"
            style={linkButton}
            onClick={() => {
              if (setup.englishTarget) pick(setup.englishTarget);
            }}
          >
            <span>
              The UTME is English plus three. <strong style={{ color: theme.primary, fontFamily: FONT.bold }}>Add English</strong>
            </span>
          </button>
        )}
      </>
    );
  }

  return (
    <Section number={1} title="Subjects" right={<span style={{ color: theme.textSecondary, fontSize: 14 }}>{`${String(setup.selection.length)} of ${String(SUBJECT_LIMIT)}`}</span>}>
      {body}
    </Section>
  );
}

function CardsStep({ setup }: { setup: ExamConfigState }) {
  const { theme } = useTheme();
  const { plans } = setup;
  const several = plans.length > 1;
  const countState = sameCountState(plans);
  const empty = plans.filter((plan) => plan.available === 0);
  return (
    <Section
      number={2}
      title={several ? 'Each subject' : 'Year and questions'}
      hint={several ? 'Every subject has its own year and number of questions. Any year mixes past questions from every year.' : 'Any year mixes past questions from every year.'}
      right={setup.fetching ? <Spinner size={16} color={theme.primary} track={theme.border} label="Finding years" /> : undefined}
    >
      {several && (
        <div role="group" aria-label="Same for all" style={{ display: 'flex', flexDirection: 'column', gap: 8, padding: 12, borderRadius: 14, background: theme.tint }}>
          <p style={{ ...label, color: theme.textSecondary }}>SAME FOR ALL</p>
          <div role="radiogroup" aria-label="Year for all" style={row}>
            <Chip label="Any year" on={sameYearOn(plans, 'mixed')} onPress={() => { setup.sameYear('mixed'); }} />
            {sharedYears(plans).map((year) => (
              <Chip key={year} label={String(year)} on={sameYearOn(plans, year)} onPress={() => { setup.sameYear(year); }} />
            ))}
          </div>
          <div role="radiogroup" aria-label="Questions for all" style={row}>
            <Chip label="UTME 40 / 60" on={countState === 'utme'} onPress={() => { setup.sameCount('utme'); }} />
            {SAME_FOR_ALL_COUNTS.map((count) => (
              <Chip key={count} label={`${String(count)} each`} on={countState === count} onPress={() => { setup.sameCount(count); }} />
            ))}
          </div>
        </div>
      )}
      {plans.map((plan) => (
        <SubjectCard key={idText(plan.subject.id)} plan={plan} setup={setup} />
      ))}
      {empty.map((plan) => (
        <p key={idText(plan.subject.id)} style={{ margin: 0, color: WARNING_COLOR, fontSize: 14 }}>
          {noQuestionsNotice(plan)}
        </p>
      ))}
    </Section>
  );
}

function SubjectCard({ plan, setup }: { plan: SubjectPlan; setup: ExamConfigState }) {
  const { theme } = useTheme();
  const { subject, availability } = plan;
  const meta = subjectMeta(plan);
  const colour = badgeColor(subject.name);
  const hasYears = availability !== undefined && availability.years.length > 0;
  return (
    <article aria-label={`${subject.name}: ${meta}`} style={{ display: 'flex', flexDirection: 'column', gap: 10, padding: 14, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 12 }}>
        <span aria-hidden="true" style={{ width: 40, height: 40, borderRadius: 12, display: 'flex', alignItems: 'center', justifyContent: 'center', background: `${colour}1F`, color: theme.text, fontFamily: FONT.bold, fontSize: 15 }}>
          {badgeText(subject.name)}
        </span>
        <div style={{ flex: 1, minWidth: 0 }}>
          <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 16 }}>{subject.name}</p>
          <p style={{ margin: 0, fontSize: 13, color: plan.available === 0 ? WARNING_COLOR : theme.textSecondary }}>{meta}</p>
        </div>
        <button type="button" aria-label={`Remove ${subject.name}`} onClick={() => { setup.removeSubject(subject); }} style={{ display: 'flex', padding: 8, border: 'none', background: 'transparent', color: theme.textSecondary, cursor: 'pointer' }}>
          <Icon name="close" size={20} />
        </button>
      </div>
      {hasYears && (
        <>
          <p style={{ ...label, color: theme.textSecondary }}>YEAR</p>
          <div role="radiogroup" aria-label={`${subject.name} year`} style={row}>
            <Chip label="Any year" on={plan.year === 'mixed'} onPress={() => { setup.chooseYear(subject, 'mixed'); }} />
            {availability.years.map((year) => (
              <Chip key={year} label={String(year)} on={plan.year === year} onPress={() => { setup.chooseYear(subject, year); }} />
            ))}
          </div>
        </>
      )}
      {plan.papers.length >= 2 && (
        <>
          <p style={{ margin: 0, fontSize: 14 }}>{`${String(plan.year)} had ${String(plan.papers.length)} papers:`}</p>
          <div role="radiogroup" aria-label={`${subject.name} paper`} style={row}>
            {plan.papers.map((paper) => (
              <Chip key={paper} label={`Paper ${String(paper)}`} on={plan.paper === paper} onPress={() => { setup.choosePaper(subject, paper); }} />
            ))}
          </div>
        </>
      )}
      {availability !== undefined && hasYears && plan.available !== 0 && (
        <>
          <p style={{ ...label, color: theme.textSecondary }}>QUESTIONS</p>
          <div role="radiogroup" aria-label={`${subject.name} questions`} style={row}>
            {plan.ladder.map((step) => (
              <Chip key={step.value} label={step.label} on={plan.used === step.value} onPress={() => { setup.chooseCount(subject, step.value); }} />
            ))}
          </div>
        </>
      )}
    </article>
  );
}

function TimeStep({ setup }: { setup: ExamConfigState }) {
  const { theme } = useTheme();
  const time = setup.examTime;
  const pace = paceLine(setup.total, setup.customTime);
  const unit: CSSProperties = { color: theme.textSecondary, fontSize: 14 };
  return (
    <Section number={setup.plans.length > 0 ? 3 : 2} title="Time" hint="Scroll to set how long you get.">
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <WheelPicker items={HOURS_WHEEL} value={wheelHours(time)} onChange={setup.turnHours} width={70} accessibilityLabel="Hours" />
        <span style={unit}>hr</span>
        <WheelPicker items={MINUTES_WHEEL} value={wheelMinutes(time)} onChange={setup.turnMinutes} format={twoDigits} width={70} accessibilityLabel="Minutes" />
        <span style={unit}>min</span>
      </div>
      <p aria-live="polite" style={{ margin: 0, fontFamily: FONT.bold, fontSize: 18 }} data-testid="exam-config-time">
        {timeInWords(time)}
      </p>
      <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>
        {pace.text}
        {pace.offerPace && (
          <>
            {' '}
            <button type="button" onClick={setup.usePace} style={{ padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: FONT.bold, fontSize: 14, cursor: 'pointer' }}>
              Use that
            </button>
          </>
        )}
      </p>
    </Section>
  );
}
