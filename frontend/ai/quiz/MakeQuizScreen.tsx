import { type CSSProperties, useCallback, useEffect, useRef, useState } from 'react';
import { showDialog } from '../../desktop/dialogShim';
import { ensureAiConsent } from '../../shell/ai/aiConsent';
import { Mascot } from '../../shell/mascot/Mascot';
import { type ScreenProps, useFocusEffect } from '../../shell/navigation/StackNavigator';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { LoadFailed } from '../../shell/widgets/LoadFailed';
import { Spinner } from '../../shell/widgets/Spinner';
import type { AiQuizRecord, AiQuizSummary } from './aiQuizRecord';
import { aiQuizService, DEFAULT_QUESTION_COUNT } from './aiQuizService';
import {
  clipNotes,
  inputReady,
  LABELS,
  labelSteps,
  MAKE_FAILED,
  makeFailureText,
  type MakeMode,
  MODE_TABS,
  notesCounter,
  pdfSizeText,
  PickerError,
  QUESTION_COUNTS,
  sourceIcon,
  summaryLine,
  TEXTS,
  withRequestedCount,
} from './makeQuizRules';
import { runPdfJob } from './pdfJob';
import { type PickedPdf, type PickedPhoto, pickPdf, pickPhoto, releasePdf } from './pickers';

export interface MakeQuizServices {
  quizzes: Pick<typeof aiQuizService, 'list' | 'create' | 'startPdf' | 'job' | 'remove'>;
  pickPhoto: (options?: { camera?: boolean }) => Promise<PickedPhoto | null>;
  pickPdf: () => Promise<PickedPdf | null>;
  ensureAiConsent: () => Promise<boolean>;
  dialog: typeof showDialog;
}

const SERVICES: MakeQuizServices = { quizzes: aiQuizService, pickPhoto, pickPdf, ensureAiConsent, dialog: showDialog };

export interface MakeQuizScreenProps extends ScreenProps<'MakeQuiz'> {
  services?: MakeQuizServices;
}

const pickFailure = (error: unknown, fallback: string) => (error instanceof PickerError && error.message !== '' ? error.message : fallback);

/** Notes to quiz: a photo, a PDF or typed notes become a quiz the study bot writes; the kept quizzes below. */
export function MakeQuizScreen({ navigation, services = SERVICES }: MakeQuizScreenProps) {
  const { theme } = useTheme();
  const [mode, setMode] = useState<MakeMode>('photo');
  const [photo, setPhoto] = useState<PickedPhoto | null>(null);
  const [pdf, setPdf] = useState<PickedPdf | null>(null);
  const [notes, setNotes] = useState('');
  const [count, setCount] = useState<number>(DEFAULT_QUESTION_COUNT);
  const [busy, setBusy] = useState(false);
  const [label, setLabel] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [quizzes, setQuizzes] = useState<AiQuizSummary[] | null>(null);
  // Only a first load that failed: a failed reload keeps the list shown.
  const [listFailed, setListFailed] = useState(false);

  const making = useRef(false);
  const isMaking = () => making.current;
  const labelTimers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const leaving = useRef<AbortController | null>(null);
  const runMaking = useLatestRequest();
  const runList = useLatestRequest();

  const cancelLabelTimers = () => {
    for (const timer of labelTimers.current) clearTimeout(timer);
    labelTimers.current = [];
  };

  // Leaving the screen stops the label timers and any PDF job's polling; the job itself runs on
  // at the backend, and its quiz is kept under "My quizzes".
  useEffect(() => {
    const controller = new AbortController();
    leaving.current = controller;
    return () => {
      controller.abort();
      cancelLabelTimers();
    };
  }, []);

  const pdfRef = useRef(pdf);
  useEffect(() => {
    pdfRef.current = pdf;
  }, [pdf]);
  useEffect(
    () => () => {
      releasePdf(pdfRef.current);
    },
    [],
  );

  const loadList = useCallback(() => {
    void runList(
      () => services.quizzes.list(),
      (reply) => {
        setQuizzes(reply.quizzes);
        setListFailed(false);
      },
      (failure: unknown) => {
        console.warn('[MakeQuizScreen] Could not load the quizzes:', failure);
        // With nothing shown yet, an empty list would tell the student they have no quizzes.
        setListFailed(true);
      },
    );
  }, [runList, services]);

  useFocusEffect(() => {
    loadList();
  });

  const choosePhoto = (camera: boolean) => {
    setError(null);
    services.pickPhoto({ camera }).then(
      (picked) => {
        if (picked) setPhoto(picked);
      },
      (failure: unknown) => {
        setError(pickFailure(failure, TEXTS.photoOpenFailed));
      },
    );
  };

  const choosePdf = () => {
    setError(null);
    services.pickPdf().then(
      (picked) => {
        if (!picked) return;
        setPdf((before) => {
          releasePdf(before);
          return picked;
        });
      },
      (failure: unknown) => {
        setError(pickFailure(failure, TEXTS.pdfOpenFailed));
      },
    );
  };

  const dropPdf = () => {
    releasePdf(pdfRef.current);
    setPdf(null);
  };

  const ready = inputReady(mode, { photo, pdf, notes });

  const make = async () => {
    if (making.current || !ready) return;
    if (!(await services.ensureAiConsent())) return;
    // A second press may have started one while the consent was being asked.
    if (isMaking() || !leaving.current || leaving.current.signal.aborted) return;
    making.current = true;
    setBusy(true);
    setError(null);
    // What is made, and how its failure reads, is fixed here: switching tabs later changes neither.
    const started = mode;
    const signal = leaving.current.signal;
    let request: () => Promise<AiQuizRecord | null>;
    if (started === 'pdf' && pdf) {
      const chosen = pdf;
      request = () => runPdfJob({ pdf: chosen, count }, { service: services.quizzes, onLabel: setLabel, signal });
    } else {
      const body = started === 'photo' ? { photo, count } : { text: notes.trim(), count };
      const reading = started === 'photo' ? 'photo' : 'text';
      setLabel(reading === 'photo' ? LABELS.readingPage : LABELS.readingNotes);
      labelTimers.current = labelSteps(reading).map((step) =>
        setTimeout(() => {
          setLabel(step.label);
        }, step.afterMs),
      );
      request = () => services.quizzes.create(body).then((reply) => reply.quiz);
    }
    const settle = () => {
      cancelLabelTimers();
      making.current = false;
      setBusy(false);
      setLabel('');
    };
    await runMaking(
      request,
      (quiz) => {
        settle();
        if (!quiz) {
          setError(MAKE_FAILED);
          return;
        }
        setPhoto(null);
        dropPdf();
        setNotes('');
        // Done while the student is elsewhere: the quiz waits under "My quizzes".
        if (navigation.isFocused()) navigation.navigate('AiQuiz', { quiz: withRequestedCount(quiz, count) });
        else loadList();
      },
      (failure: unknown) => {
        settle();
        console.warn('[MakeQuizScreen] Could not make the quiz:', failure);
        setError(makeFailureText(failure));
      },
    );
  };

  const confirmDelete = (quiz: AiQuizSummary) => {
    services.dialog(TEXTS.deleteTitle, quiz.title, [
      { text: 'Keep it', style: 'cancel' },
      {
        text: 'Delete',
        style: 'destructive',
        onPress: () => {
          services.quizzes.remove(quiz.id).then(loadList, () => undefined);
        },
      },
    ]);
  };

  const page: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background, color: theme.text };
  const bigButton: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 10,
    padding: '18px 16px',
    borderRadius: 16,
    border: `1.5px dashed ${theme.primary}`,
    background: theme.tint,
    color: theme.primaryOnTint,
    fontFamily: FONT.semiBold,
    fontSize: 16,
    cursor: 'pointer',
  };
  const link: CSSProperties = { alignSelf: 'flex-start', padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: FONT.medium, fontSize: 14, cursor: 'pointer' };
  const tip: CSSProperties = { margin: 0, fontFamily: FONT.regular, fontSize: 13, lineHeight: 1.5, color: theme.textSecondary };
  const card: CSSProperties = { padding: 14, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.card };
  const blocked = busy || !ready;

  return (
    <div style={page}>
      <ScreenHeader title={TEXTS.title} subtitle={TEXTS.subtitle} showBack onBack={() => { navigation.goBack(); }} />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: 20, display: 'flex', flexDirection: 'column', gap: 16 }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 14 }}>
          <Mascot size={72} mood={busy ? 'thinking' : 'happy'} />
          <p style={{ margin: 0, fontFamily: FONT.medium, fontSize: 16, lineHeight: 1.45 }}>{TEXTS.mascotLine}</p>
        </div>

        <div role="tablist" aria-label="What to make it from" style={{ display: 'flex', gap: 6, padding: 4, borderRadius: 14, background: theme.tint }}>
          {MODE_TABS.map((tab) => (
            <button
              key={tab.mode}
              type="button"
              role="tab"
              aria-selected={mode === tab.mode}
              onClick={() => { setMode(tab.mode); }}
              style={{
                flex: 1,
                padding: '10px 0',
                border: 'none',
                borderRadius: 10,
                background: mode === tab.mode ? theme.card : 'transparent',
                color: mode === tab.mode ? theme.primary : theme.textSecondary,
                fontFamily: FONT.semiBold,
                fontSize: 15,
                cursor: 'pointer',
              }}
            >
              {tab.label}
            </button>
          ))}
        </div>

        {mode === 'photo' &&
          (photo ? (
            <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
              <img src={photo.uri} alt="The page you chose" style={{ width: '100%', maxHeight: 420, objectFit: 'contain', borderRadius: 14, background: theme.tint }} />
              <button type="button" style={link} onClick={() => { setPhoto(null); }}>
                {TEXTS.otherPhoto}
              </button>
            </div>
          ) : (
            <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
              <button type="button" style={bigButton} onClick={() => { choosePhoto(true); }}>
                <Icon name="camera-outline" size={22} color={theme.primary} />
                {TEXTS.takePhoto}
              </button>
              <button type="button" style={bigButton} onClick={() => { choosePhoto(false); }}>
                <Icon name="images-outline" size={22} color={theme.primary} />
                {TEXTS.choosePhoto}
              </button>
              <p style={tip}>{TEXTS.photoTip}</p>
            </div>
          ))}

        {mode === 'pdf' && (
          <div style={{ display: 'flex', flexDirection: 'column', gap: 10 }}>
            {pdf ? (
              <div style={{ ...card, display: 'flex', alignItems: 'center', gap: 12 }}>
                <Icon name="document-text-outline" size={26} color={theme.primary} />
                <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 4 }}>
                  <span style={{ fontFamily: FONT.semiBold, fontSize: 15, lineHeight: 1.4, maxHeight: '2.8em', overflow: 'hidden', wordBreak: 'break-word' }}>{pdf.name}</span>
                  {pdfSizeText(pdf.size) !== '' && <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{pdfSizeText(pdf.size)}</span>}
                  <button type="button" style={{ ...link, opacity: busy ? 0.5 : 1 }} disabled={busy} onClick={dropPdf}>
                    {TEXTS.otherPdf}
                  </button>
                </div>
              </div>
            ) : (
              <button type="button" style={bigButton} onClick={choosePdf}>
                <Icon name="document-text-outline" size={22} color={theme.primary} />
                {TEXTS.choosePdf}
              </button>
            )}
            <p style={tip}>{TEXTS.pdfTip}</p>
          </div>
        )}

        {mode === 'text' && (
          <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
            <textarea
              aria-label="Your notes"
              placeholder={TEXTS.notesPlaceholder}
              value={notes}
              onChange={(event) => { setNotes(clipNotes(event.target.value)); }}
              rows={8}
              style={{ ...card, resize: 'vertical', minHeight: 160, color: theme.text, fontFamily: FONT.regular, fontSize: 15, lineHeight: 1.5 }}
            />
            <p style={{ ...tip, textAlign: 'right' }}>{notesCounter(notes)}</p>
          </div>
        )}

        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <span style={{ fontFamily: FONT.semiBold, fontSize: 15 }}>{TEXTS.questions}</span>
          <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
            {QUESTION_COUNTS.map((option) => (
              <button
                key={option}
                type="button"
                aria-label={`${String(option)} questions`}
                aria-pressed={count === option}
                onClick={() => { setCount(option); }}
                style={{
                  minWidth: 52,
                  padding: '8px 14px',
                  borderRadius: 999,
                  border: `1px solid ${count === option ? theme.primary : theme.border}`,
                  background: count === option ? theme.primaryFill : theme.card,
                  color: count === option ? '#FFFFFF' : theme.text,
                  fontFamily: FONT.medium,
                  fontSize: 14,
                  cursor: 'pointer',
                }}
              >
                {option}
              </button>
            ))}
          </div>
        </div>

        {error !== null && (
          <p role="alert" style={{ margin: 0, fontFamily: FONT.medium, fontSize: 14, lineHeight: 1.45, color: '#DC2626' }}>
            {error}
          </p>
        )}

        <button
          type="button"
          disabled={blocked}
          onClick={() => { void make(); }}
          style={{
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            gap: 10,
            padding: '15px 18px',
            border: 'none',
            borderRadius: 14,
            background: theme.primaryFill,
            color: '#FFFFFF',
            opacity: !busy && !ready ? 0.5 : 1,
            fontFamily: FONT.semiBold,
            fontSize: 16,
            cursor: blocked ? 'default' : 'pointer',
          }}
        >
          {busy ? (
            <>
              <Spinner label="Making your quiz" />
              <span>{label}</span>
            </>
          ) : (
            TEXTS.make
          )}
        </button>

        <section aria-label={TEXTS.myQuizzes} style={{ display: 'flex', flexDirection: 'column', gap: 10, marginTop: 8 }}>
          <h2 style={{ margin: 0, fontFamily: FONT.bold, fontSize: 18 }}>{TEXTS.myQuizzes}</h2>
          {quizzes === null && listFailed ? (
            <LoadFailed
              title={TEXTS.listFailed}
              level={3}
              onRetry={() => {
                setListFailed(false);
                loadList();
              }}
            />
          ) : quizzes === null ? (
            <Spinner label="Loading your quizzes" color={theme.primary} size={28} />
          ) : quizzes.length === 0 ? (
            <p style={tip}>{TEXTS.emptyList}</p>
          ) : (
            quizzes.map((quiz) => (
              <div key={quiz.id} style={{ ...card, display: 'flex', alignItems: 'center', gap: 12, padding: 0 }}>
                <button
                  type="button"
                  aria-label={`${quiz.title}, ${String(quiz.questionCount)} questions`}
                  onClick={() => { navigation.navigate('AiQuiz', { id: quiz.id }); }}
                  style={{ flex: 1, minWidth: 0, display: 'flex', alignItems: 'center', gap: 12, padding: 14, border: 'none', background: 'transparent', color: theme.text, textAlign: 'left', cursor: 'pointer' }}
                >
                  <Icon name={sourceIcon(quiz.source)} size={22} color={theme.primary} />
                  <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
                    <span style={{ fontFamily: FONT.semiBold, fontSize: 15, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{quiz.title}</span>
                    <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{summaryLine(quiz)}</span>
                  </span>
                </button>
                <button
                  type="button"
                  aria-label={`Delete ${quiz.title}`}
                  onClick={() => { confirmDelete(quiz); }}
                  style={{ display: 'flex', padding: 14, border: 'none', background: 'transparent', cursor: 'pointer' }}
                >
                  <Icon name="trash-outline" size={20} color={theme.textSecondary} />
                </button>
              </div>
            ))
          )}
        </section>
      </div>
    </div>
  );
}
