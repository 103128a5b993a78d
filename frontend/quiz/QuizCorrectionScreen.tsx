import { type CSSProperties, useCallback, useMemo, useRef, useState } from 'react';
import type { AiReport } from '../shell/ai/aiReport';
import { ensureAiConsent } from '../shell/ai/aiConsent';
import { Icon } from '../shell/widgets/Icon';
import { idText, sameId } from '../shell/ids';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { ReportAiSheet } from '../shell/ai/ReportAiSheet';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { ScrollRow } from '../shell/widgets/ScrollRow';
import { useTheme } from '../shell/theme/ThemeContext';
import { valeService } from '../shell/ai/valeService';
import { useCardBatches } from './correctionBatches';
import {
  applyFilter,
  askVale,
  EMPTY_LIST_TEXT,
  filterCounts,
  flagTarget,
  hasQuestionId,
  initialSubjectId,
  itemsOfSubject,
  type NumberedItem,
  OUTCOME_FILTERS,
  type OutcomeFilter,
  questionReportFor,
  reviewSubtitle,
  type ValeAnswer,
} from './correctionRules';
import { useFlaggedQuestions } from './FlaggedQuestionsProvider';
import type { QuestionReport } from './questionReport';
import { QuestionReportSheet } from './QuestionReportSheet';
import { QuizCorrectionCard } from './QuizCorrectionCard';
import type { CorrectionItem, QuizSubjectEntry } from './types';

type OpenReport = Omit<QuestionReport, 'reason'>;

const semiBold = 'DMSans-SemiBold, system-ui, sans-serif';

/** Every question of a submitted quiz with the student's answer, the correct one and why. */
export function QuizCorrectionScreen({ navigation, route }: ScreenProps<'QuizCorrection'>) {
  const { theme } = useTheme();
  const flags = useFlaggedQuestions();
  const givenItems: unknown = route.params?.correctionsData;
  const givenSubjects: unknown = route.params?.subjects;
  const items = useMemo(() => (Array.isArray(givenItems) ? (givenItems as CorrectionItem[]) : []), [givenItems]);
  const subjects = useMemo(() => (Array.isArray(givenSubjects) ? (givenSubjects as QuizSubjectEntry[]) : []), [givenSubjects]);

  const [subjectId, setSubjectId] = useState(() => initialSubjectId(subjects));
  const [filter, setFilter] = useState<OutcomeFilter>('all');
  const [answers, setAnswers] = useState<Readonly<Record<string, ValeAnswer>>>({});
  const [questionReport, setQuestionReport] = useState<OpenReport | null>(null);
  const [aiReport, setAiReport] = useState<Omit<AiReport, 'reason'> | null>(null);

  const ofSubject = useMemo(() => itemsOfSubject(items, subjects, subjectId), [items, subjects, subjectId]);
  const counts = useMemo(() => filterCounts(ofSubject), [ofSubject]);
  const shown = useMemo(() => applyFilter(ofSubject, filter), [ofSubject, filter]);

  const scroller = useRef<HTMLDivElement>(null);
  const marker = useRef<HTMLDivElement>(null);
  // A new subject or filter shows its list from the top.
  const toTop = () => {
    if (scroller.current) scroller.current.scrollTop = 0;
  };
  const drawn = useCardBatches(shown.length, `${subjectId ?? ''}|${filter}`, scroller, marker);

  // A question whose consent or answer is still on its way is not asked twice.
  const inFlight = useRef(new Set<string>());
  const ask = useCallback((item: CorrectionItem) => {
    if (!hasQuestionId(item)) return;
    const key = idText(item.questionId);
    if (inFlight.current.has(key)) return;
    inFlight.current.add(key);
    void askVale(item, { ensureAiConsent, explain: valeService.explain }, (id, answer) => {
      setAnswers((current) => ({ ...current, [id]: answer }));
    }).finally(() => {
      inFlight.current.delete(key);
    });
  }, []);

  const total = ofSubject.length;
  const flag = useCallback(
    (entry: NumberedItem<CorrectionItem>) => {
      const { question, details } = flagTarget(entry.item, subjects);
      // The review only ever adds a flag.
      if (!flags.isFlagged(question)) void flags.toggleFlag(question, details);
      setQuestionReport(questionReportFor(entry.item, subjects, entry.number, total));
    },
    [flags, subjects, total],
  );

  const reportAnswer = useCallback((item: CorrectionItem, text: string) => {
    setAiReport({ kind: 'explain', content: text, prompt: typeof item.question === 'string' ? item.question : '' });
  }, []);
  const closeQuestionReport = useCallback(() => { setQuestionReport(null); }, []);
  const closeAiReport = useCallback(() => { setAiReport(null); }, []);

  const chip = (chosen: boolean, ground: string): CSSProperties => ({
    flexShrink: 0,
    padding: '8px 14px',
    borderRadius: 999,
    border: `1px solid ${chosen ? ground : theme.border}`,
    background: chosen ? ground : 'transparent',
    color: chosen ? (ground === theme.text ? theme.card : '#FFFFFF') : theme.text,
    fontFamily: semiBold,
    fontSize: 14,
    whiteSpace: 'nowrap',
    cursor: 'pointer',
  });
  const chipRow: CSSProperties = { gap: 8, padding: '0 16px 10px' };

  return (
    <div style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column', background: theme.background }}>
      <ScreenHeader
        title="Review answers"
        subtitle={reviewSubtitle(items)}
        showBack
        onBack={() => { navigation.goBack(); }}
        rightComponent={
          <button type="button" aria-label="Home" onClick={() => { navigation.navigate('MainTabs'); }} style={{ display: 'flex', padding: 10, margin: -10, border: 'none', background: 'transparent', cursor: 'pointer' }}>
            <Icon name="home-outline" size={22} color={theme.text} />
          </button>
        }
      />
      {subjects.length > 1 && (
        <ScrollRow role="group" aria-label="Subjects" style={{ ...chipRow, paddingTop: 4 }}>
          {subjects.map((subject) => {
            const chosen = sameId(subject._id, subjectId);
            return (
              <button
                key={idText(subject._id)}
                type="button"
                aria-pressed={chosen}
                onClick={() => {
                  setSubjectId(idText(subject._id));
                  setFilter('all');
                  toTop();
                }}
                style={chip(chosen, theme.primary)}
              >
                {subject.name}
              </button>
            );
          })}
        </ScrollRow>
      )}
      <ScrollRow role="group" aria-label="Answers to show" style={chipRow}>
        {OUTCOME_FILTERS.map(({ key, label }) => (
          <button key={key} type="button" aria-pressed={filter === key} onClick={() => {
              setFilter(key);
              toTop();
            }} style={chip(filter === key, theme.text)}>
            {`${label} ${String(counts[key])}`}
          </button>
        ))}
      </ScrollRow>
      <div ref={scroller} style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: '4px 16px 24px' }}>
        {shown.length === 0 ? (
          <p style={{ margin: '40px 0', textAlign: 'center', color: theme.textSecondary, fontSize: 15 }}>{EMPTY_LIST_TEXT[filter]}</p>
        ) : (
          <div style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
            {shown.slice(0, drawn).map((entry) => (
              <QuizCorrectionCard
                key={`${idText(entry.item.subjectId)}#${String(entry.number)}`}
                entry={entry}
                answer={hasQuestionId(entry.item) ? answers[idText(entry.item.questionId)] : undefined}
                flagged={flags.isFlagged(flagTarget(entry.item, subjects).question)}
                onAsk={ask}
                onFlag={flag}
                onReportAnswer={reportAnswer}
              />
            ))}
            {drawn < shown.length && <div ref={marker} aria-hidden="true" style={{ height: 1 }} />}
          </div>
        )}
      </div>
      <QuestionReportSheet visible={questionReport !== null} report={questionReport} onClose={closeQuestionReport} />
      <ReportAiSheet visible={aiReport !== null} report={aiReport} onClose={closeAiReport} />
    </div>
  );
}
