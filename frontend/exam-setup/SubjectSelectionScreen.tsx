import { type CSSProperties, useEffect, useState } from 'react';
import { useDatabase } from '../shell/storage/DatabaseContext';
import { Icon } from '../shell/widgets/Icon';
import { idText } from '../shell/ids';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { useOnboarding } from '../shell/storage/OnboardingContext';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import type { Subject } from '../shell/subjects';
import { useTheme } from '../shell/theme/ThemeContext';
import { Spinner } from '../shell/widgets/Spinner';
import { configParams, isPicked, YEAR_CHOICES, yearOf } from './subjectSelectionRules';
import { useSubjectPicker } from './useSubjectPicker';

const BOLD = 'DMSans-Bold, system-ui, sans-serif';

/** Up to four subjects with a year each, handed to the test set-up. */
export function SubjectSelectionScreen({ navigation }: ScreenProps<'SubjectSelection'>) {
  const { theme } = useTheme();
  const database = useDatabase();
  const onboarding = useOnboarding();
  const picker = useSubjectPicker({ weakSubjects: onboarding.weakSubjects, profileLoading: onboarding.loading, localSubjects: database.subjects });
  const [sheetFor, setSheetFor] = useState<Subject | null>(null);
  const { picks } = picker;
  const count = picks.selection.length;

  const page: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text };
  if (picker.loading) {
    return (
      <div style={{ ...page, alignItems: 'center', justifyContent: 'center' }}>
        <Spinner size={44} color={theme.primary} track={theme.border} label="Loading subjects" />
      </div>
    );
  }

  const refresh = (
    <button type="button" aria-label="Load subjects again" disabled={picker.refreshing} onClick={picker.refresh} style={{ display: 'flex', padding: 8, border: 'none', background: 'transparent', color: theme.textSecondary, fontSize: 20, cursor: 'pointer' }}>
      {picker.refreshing ? <Spinner size={18} color={theme.primary} track={theme.border} label="Loading subjects" /> : <span aria-hidden="true">↻</span>}
    </button>
  );

  return (
    <div style={page}>
      <ScreenHeader
        title="Select Subjects"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
        rightComponent={refresh}
      />
      <main style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: '16px 20px', display: 'flex', flexDirection: 'column', gap: 10 }}>
        <h2 style={{ margin: 0, fontFamily: BOLD, fontSize: 22 }}>Customize Your Test</h2>
        <p style={{ margin: 0, color: theme.textSecondary, fontSize: 15 }}>Select up to 4 subjects to practice.</p>
        <ul style={{ listStyle: 'none', margin: 0, padding: 0, display: 'flex', flexDirection: 'column', gap: 8 }}>
          {picker.subjects.map((subject) => {
            const on = isPicked(picks, subject.id);
            return (
              <li key={idText(subject.id)} style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '12px 14px', borderRadius: 14, border: `1px solid ${on ? theme.primary : theme.border}`, background: on ? theme.tint : theme.card }}>
                <button
                  type="button"
                  role="checkbox"
                  aria-checked={on}
                  onClick={() => {
                    picker.toggle(subject);
                  }}
                  style={{ flex: 1, display: 'flex', alignItems: 'center', gap: 12, padding: 0, border: 'none', background: 'transparent', color: theme.text, textAlign: 'left', cursor: 'pointer', fontSize: 16, fontFamily: on ? BOLD : 'DMSans-Regular, system-ui, sans-serif' }}
                >
                  <span aria-hidden="true" style={{ width: 22, height: 22, borderRadius: 6, display: 'flex', alignItems: 'center', justifyContent: 'center', border: `2px solid ${on ? theme.primaryFill : theme.textSecondary}`, background: on ? theme.primaryFill : 'transparent' }}>
                    {on && <Icon name="checkmark" size={16} color="#FFFFFF" />}
                  </span>
                  {subject.name}
                </button>
                {on && (
                  <button
                    type="button"
                    aria-label={`${subject.name} year ${yearOf(picks, subject.id)}`}
                    onClick={() => {
                      setSheetFor(subject);
                    }}
                    style={{ display: 'flex', alignItems: 'center', gap: 4, padding: '6px 10px', borderRadius: 10, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text, fontFamily: BOLD, fontSize: 14, cursor: 'pointer' }}
                  >
                    {yearOf(picks, subject.id)}
                    <span aria-hidden="true">▾</span>
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      </main>
      <footer style={{ padding: '12px 20px', borderTop: `1px solid ${theme.border}`, background: theme.card }}>
        <button
          type="button"
          disabled={count === 0}
          onClick={() => {
            navigation.navigate('ExamConfig', configParams(picks));
          }}
          style={{ width: '100%', display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, padding: 14, borderRadius: 14, border: 'none', background: count === 0 ? '#94A3B8' : theme.primaryFill, color: '#FFFFFF', fontFamily: BOLD, fontSize: 16, cursor: count === 0 ? 'default' : 'pointer', opacity: count === 0 ? 0.7 : 1 }}
        >
          {`Start Practice (${String(count)})`}
          <Icon name="arrow-back" size={18} color="#FFFFFF" style={{ transform: 'rotate(180deg)' }} />
        </button>
      </footer>
      {sheetFor && (
        <YearSheet
          current={yearOf(picks, sheetFor.id)}
          onChoose={(year) => {
            picker.setYear(idText(sheetFor.id), year);
            setSheetFor(null);
          }}
          onClose={() => {
            setSheetFor(null);
          }}
        />
      )}
    </div>
  );
}

function YearSheet({ current, onChoose, onClose }: { current: string; onChoose: (year: string) => void; onClose: () => void }) {
  const { theme } = useTheme();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [onClose]);
  return (
    <div
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
      style={{ position: 'fixed', inset: 0, zIndex: 50, display: 'flex', alignItems: 'center', justifyContent: 'center', padding: 24, background: 'rgba(15, 23, 42, 0.55)' }}
    >
      <div role="dialog" aria-modal="true" aria-label="Select Year" style={{ width: '100%', maxWidth: 360, maxHeight: '70vh', display: 'flex', flexDirection: 'column', borderRadius: 18, background: theme.card, color: theme.text, overflow: 'hidden' }}>
        <div style={{ display: 'flex', alignItems: 'center', padding: '14px 16px', borderBottom: `1px solid ${theme.border}` }}>
          <h2 style={{ margin: 0, flex: 1, fontFamily: BOLD, fontSize: 18 }}>Select Year</h2>
          <button type="button" aria-label="Close" onClick={onClose} style={{ display: 'flex', padding: 6, border: 'none', background: 'transparent', color: theme.text, cursor: 'pointer' }}>
            <Icon name="close" size={22} />
          </button>
        </div>
        <div role="listbox" aria-label="Years" style={{ overflowY: 'auto' }}>
          {YEAR_CHOICES.map((year) => (
            <button
              key={year}
              type="button"
              role="option"
              aria-selected={year === current}
              onClick={() => {
                onChoose(year);
              }}
              style={{ width: '100%', display: 'flex', alignItems: 'center', padding: '12px 18px', border: 'none', borderBottom: `1px solid ${theme.border}`, background: year === current ? theme.tint : 'transparent', color: theme.text, fontSize: 16, textAlign: 'left', cursor: 'pointer' }}
            >
              <span style={{ flex: 1 }}>{year}</span>
              {year === current && <Icon name="checkmark" size={18} color={theme.primary} />}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}
