import { type CSSProperties, useCallback, useEffect, useRef, useState } from 'react';
import { sameId, idText } from '../shell/ids';
import { Mascot } from '../shell/mascot/Mascot';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { type Subject, subjectLook } from '../shell/subjects';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { useLatestRequest } from '../shell/useLatestRequest';
import { Icon } from '../shell/widgets/Icon';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { Spinner } from '../shell/widgets/Spinner';
import { GUEST_TEXTS, guestPracticeService, guestQuiz, noSamplesText, rowLabel, sampleFailureText, subjectsFailureText, type GuestPracticeService } from './guestPracticeRules';

export interface GuestPracticeScreenProps extends ScreenProps<'GuestPractice'> {
  service?: GuestPracticeService;
}

/** A few real past questions of one subject for someone without an account. */
export function GuestPracticeScreen({ navigation, service = guestPracticeService }: GuestPracticeScreenProps) {
  const { theme } = useTheme();
  const [subjects, setSubjects] = useState<Subject[] | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [opening, setOpening] = useState<Subject | null>(null);
  const openingRef = useRef(false);
  const runSubjects = useLatestRequest();
  const runSample = useLatestRequest();

  const fetchSubjects = useCallback(() => {
    void runSubjects(
      () => service.subjects(),
      (list) => {
        setSubjects(list);
      },
      (error: unknown) => {
        console.warn('[GuestPracticeScreen] Could not load the subjects:', error);
        setMessage(subjectsFailureText(error));
      },
    );
  }, [runSubjects, service]);

  useEffect(() => {
    fetchSubjects();
  }, [fetchSubjects]);

  const loadSubjects = () => {
    setMessage(null);
    fetchSubjects();
  };

  const openSubject = (subject: Subject) => {
    if (openingRef.current) return;
    openingRef.current = true;
    setOpening(subject);
    setMessage(null);
    const done = () => {
      openingRef.current = false;
      setOpening(null);
    };
    void runSample(
      () => service.sample(subject),
      (reply) => {
        done();
        const quiz = guestQuiz(subject, reply);
        if (quiz) navigation.navigate('GuestQuiz', { guest: true, quiz });
        else setMessage(noSamplesText(subject.name));
      },
      (error: unknown) => {
        done();
        console.warn('[GuestPracticeScreen] Could not open the sample:', error);
        setMessage(sampleFailureText(error));
      },
    ).finally(() => {
      // A reply dropped because the screen went still frees the rows of a later visit.
      openingRef.current = false;
    });
  };

  const row: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: 14,
    width: '100%',
    padding: 14,
    borderRadius: 16,
    border: `1px solid ${theme.border}`,
    background: theme.card,
    color: theme.text,
    textAlign: 'left',
  };
  const mainButton: CSSProperties = {
    padding: '14px 18px',
    border: 'none',
    borderRadius: 14,
    background: theme.primaryFill,
    color: '#FFFFFF',
    fontFamily: FONT.semiBold,
    fontSize: 16,
    cursor: 'pointer',
  };

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text }}>
      <ScreenHeader title={GUEST_TEXTS.title} subtitle={GUEST_TEXTS.subtitle} showBack onBack={() => { navigation.goBack(); }} />
      <main style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: '16px 20px', display: 'flex', flexDirection: 'column', gap: 12 }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 14, padding: 16, borderRadius: 16, background: theme.tint }}>
          <Mascot size={56} mood="happy" animate={false} />
          <p style={{ margin: 0, fontFamily: FONT.medium, fontSize: 15, lineHeight: 1.5 }}>{GUEST_TEXTS.intro}</p>
        </div>

        {message !== null && (
          <div role="alert" style={{ padding: 14, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.card, fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5 }}>
            {message}
          </div>
        )}
        {message !== null && subjects === null && (
          <button type="button" style={{ ...mainButton, alignSelf: 'flex-start' }} onClick={loadSubjects}>
            {GUEST_TEXTS.tryAgain}
          </button>
        )}
        {subjects === null && message === null && (
          <div style={{ display: 'flex', justifyContent: 'center', padding: 24 }}>
            <Spinner label="Loading the subjects" color={theme.primary} size={32} />
          </div>
        )}

        {subjects?.map((subject) => {
          const look = subjectLook(subject.name);
          const isOpening = opening !== null && sameId(opening.id, subject.id);
          return (
            <button
              key={idText(subject.id)}
              type="button"
              aria-label={rowLabel(subject.name)}
              disabled={opening !== null}
              onClick={() => { openSubject(subject); }}
              style={{ ...row, opacity: opening !== null && !isOpening ? 0.6 : 1, cursor: opening === null ? 'pointer' : 'default' }}
            >
              <span style={{ display: 'flex', padding: 10, borderRadius: 12, background: `${look.color}1A` }}>
                <Icon name={look.icon} size={22} color={look.color} />
              </span>
              <span style={{ flex: 1, minWidth: 0, fontFamily: FONT.semiBold, fontSize: 16, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{subject.name}</span>
              {isOpening ? <Spinner label={`Opening ${subject.name}`} color={theme.primary} size={18} /> : <Icon name="chevron-forward" size={20} color={theme.textSecondary} />}
            </button>
          );
        })}

        <button type="button" style={{ ...mainButton, marginTop: 8 }} onClick={() => { navigation.navigate('SignUp'); }}>
          {GUEST_TEXTS.signUp}
        </button>
        <p style={{ margin: 0, textAlign: 'center', fontFamily: FONT.regular, fontSize: 14, lineHeight: 1.5, color: theme.textSecondary }}>{GUEST_TEXTS.pitch}</p>
      </main>
    </div>
  );
}
