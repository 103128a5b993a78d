import { type CSSProperties, useState } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import type { Navigation } from '../../shell/navigation/StackNavigator';
import { useTheme } from '../../shell/theme/ThemeContext';
import { Icon, type IconName } from '../../shell/widgets/Icon';
import { cardBox, clampLines, closeButton, eyebrow, FONT } from './cardLook';
import { type ContinueSuggestion, continueLabel, continueMeta, continueReason, modeHint, type StudyMode, subjectNames, suggestionKey } from './homeCardRules';

export interface ContinueCardProps {
  navigation: Navigation;
  session: ContinueSuggestion | null;
  /** When given, a close button hides the card. */
  onDismiss?: () => void;
  now?: () => number;
}

const MODES: readonly { value: StudyMode; text: string; icon: IconName }[] = [
  { value: 'practice', text: 'Practice', icon: 'school-outline' },
  { value: 'exam', text: 'Exam mode', icon: 'timer-outline' },
];

/** Carry on with the subjects of the last practice, in practice or exam mode. */
export function ContinueCard({ navigation, session, onDismiss, now = Date.now }: ContinueCardProps) {
  const { theme } = useTheme();
  const key = suggestionKey(session);
  const startMode: StudyMode = session?.mode ?? 'practice';
  const [choice, setChoice] = useState({ key, mode: startMode });
  let mode = choice.mode;
  if (choice.key !== key) {
    // A different suggestion starts again from its own mode.
    mode = startMode;
    setChoice({ key, mode: startMode });
  }
  if (!session) return null;

  const subjects = session.subjects.map(({ id, name }) => ({ id, name }));
  const link: CSSProperties = { padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: FONT.semiBold, fontSize: 14, cursor: 'pointer', alignSelf: 'center' };

  return (
    <section style={{ ...cardBox(theme), display: 'flex', flexDirection: 'column', gap: 12 }}>
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 12 }}>
        <div aria-hidden="true" style={{ flexShrink: 0 }}>
          <Mascot size={48} mood="happy" animate={false} />
        </div>
        <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 4 }}>
          <p style={eyebrow(theme)}>CONTINUE WHERE YOU STOPPED</p>
          <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>{continueReason(session, now())}</p>
          <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 17, ...clampLines(2) }}>{subjectNames(session)}</p>
          <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>{continueMeta(session, mode)}</p>
        </div>
        {onDismiss && (
          <button type="button" aria-label="Hide this" onClick={onDismiss} style={closeButton(theme)}>
            <Icon name="close" size={20} />
          </button>
        )}
      </div>

      <div role="radiogroup" aria-label="Mode" style={{ display: 'flex', gap: 4, padding: 4, borderRadius: 14, background: theme.tint }}>
        {MODES.map(({ value, text, icon }) => {
          const on = mode === value;
          return (
            <button
              key={value}
              type="button"
              role="radio"
              aria-checked={on}
              onClick={() => {
                setChoice({ key, mode: value });
              }}
              style={{ flex: 1, minWidth: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 6, padding: '8px 10px', borderRadius: 10, border: 'none', background: on ? theme.card : 'transparent', color: on ? theme.primary : theme.textSecondary, fontFamily: FONT.semiBold, fontSize: 14, cursor: 'pointer', boxShadow: on ? '0 1px 3px rgba(15, 23, 42, 0.15)' : 'none' }}
            >
              <Icon name={icon} size={16} />
              {text}
            </button>
          );
        })}
      </div>
      <p style={{ margin: 0, color: theme.textSecondary, fontSize: 13 }}>{modeHint(mode)}</p>

      <button
        type="button"
        aria-label={continueLabel(session, mode)}
        onClick={() => {
          navigation.navigate('ExamConfig', { selectedSubjects: subjects, initialMode: mode, suggestedQuestionCount: session.questionCount });
        }}
        style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, width: '100%', padding: '12px 16px', border: 'none', borderRadius: 12, background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.bold, fontSize: 15, cursor: 'pointer' }}
      >
        Continue
        <Icon name="arrow-forward" size={18} />
      </button>
      <button
        type="button"
        onClick={() => {
          navigation.navigate('ExamConfig', { selectedSubjects: [], initialMode: mode });
        }}
        style={link}
      >
        Choose a different subject
      </button>
    </section>
  );
}
