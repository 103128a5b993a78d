import { type CSSProperties, useEffect, useRef } from 'react';
import { CalculatorPanel } from '../exam-setup/CalculatorPanel';
import { useAuth } from '../shell/session/AuthContext';
import { Icon } from '../shell/widgets/Icon';
import { type ScreenProps, useIsFocused } from '../shell/navigation/StackNavigator';
import { useTheme } from '../shell/theme/ThemeContext';
import { useDesktop } from '../shell/useDesktop';
import { DesktopQuizLayout } from './DesktopQuizLayout';
import { DesktopQuizResult } from './DesktopQuizResult';
import { HandInNotice } from './HandInNotice';
import { pageBackground } from './desktopQuizRules';
import { useFlaggedQuestions } from './FlaggedQuestionsProvider';
import { MobileQuizLayout } from './MobileQuizLayout';
import { quizLayoutProps } from './quizLayoutProps';
import { QuestionReportSheet } from './QuestionReportSheet';
import { QuizResultModal, QuizResultView } from './QuizResultView';
import { useQuizSession } from './useQuizSession';

const FONT = 'DMSans-Regular, system-ui, sans-serif';

/**
 * The CBT screen: the engine's state in the desktop layout and its result page, or in a window
 * narrower than the desktop arrangement the narrow layout with its result in a modal over it.
 */
export function QuizScreen({ navigation, route }: ScreenProps<'Quiz'>) {
  const { theme } = useTheme();
  const { user } = useAuth();
  const flags = useFlaggedQuestions();
  const shown = useIsFocused();
  const engine = useQuizSession({ params: route.params, navigation, flags, shown });
  const desktop = useDesktop();
  const page: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', height: '100%', minHeight: 0, background: pageBackground(theme), color: theme.text, fontFamily: FONT };

  if (engine.loading) {
    return (
      <div style={{ ...page, alignItems: 'center', justifyContent: 'center' }}>
        <LoadingRing color={theme.primary} />
      </div>
    );
  }

  const { question, figures } = engine;
  if (desktop && engine.resultShown && figures) {
    return (
      <div style={page}>
        <DesktopQuizResult
          finalScore={figures.finalScore}
          finalTotal={figures.finalTotal}
          subjects={figures.subjects}
          topics={figures.topics}
          totalQuestions={figures.totalQuestions}
          correct={figures.correct}
          minutes={figures.minutes}
          timeUp={engine.timeUp}
          onReview={engine.onReview}
          onHome={engine.onHome}
        />
      </div>
    );
  }

  const handInNotice = engine.handInKept && !engine.resultShown && <HandInNotice retrying={engine.retryingHandIn} onRetry={engine.onRetryHandIn} />;

  const overlays = (
    <>
      <CalculatorPanel visible={engine.calculatorOpen && !engine.resultShown} onClose={engine.onToggleCalculator} theme={theme} />
      <QuestionReportSheet
        visible={engine.report !== null}
        report={engine.report}
        timed={engine.reportTimed}
        onSent={() => { engine.onCloseReport(true); }}
        onClose={() => { engine.onCloseReport(); }}
      />
    </>
  );

  if (!desktop) {
    const resultModal = engine.resultShown && figures && (
      <QuizResultModal onClose={engine.onHome}>
        <QuizResultView
          finalScore={figures.finalScore}
          finalTotal={figures.finalTotal}
          correct={figures.correct}
          total={figures.totalQuestions}
          answered={engine.answeredCount}
          subjects={figures.subjects}
          topics={figures.topics}
          minutes={figures.minutes}
          modeLabel={engine.mode === 'exam' ? 'Mock exam' : 'Practice'}
          timeUp={engine.timeUp}
          onReview={engine.onReview}
          onHome={engine.onHome}
        />
      </QuizResultModal>
    );
    if (!question) return <div style={page}>{resultModal || <NoQuestions onBack={() => { navigation.goBack(); }} />}</div>;
    return (
      <div style={page}>
        {/* Under the result the question view stays drawn, but out of reach. */}
        <div inert={engine.resultShown} style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0 }}>
          <MobileQuizLayout {...quizLayoutProps(engine, question, shown && !engine.resultShown)} answeredCount={engine.answeredCount} totalQuestions={engine.totalQuestions} />
        </div>
        {handInNotice}
        {overlays}
        {resultModal}
      </div>
    );
  }

  if (!question) return <div style={page}><NoQuestions onBack={() => { navigation.goBack(); }} /></div>;

  return (
    <div style={page}>
      <DesktopQuizLayout {...quizLayoutProps(engine, question, shown)} userName={user?.name} reportOpen={engine.keysSuspended} />
      {handInNotice}
      {overlays}
    </div>
  );
}

function NoQuestions({ onBack }: { onBack: () => void }) {
  const { theme } = useTheme();
  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 10, padding: 24, textAlign: 'center' }}>
      <Icon name="alert-circle" size={56} color={theme.textSecondary} />
      <h1 style={{ margin: 0, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 22 }}>No Questions Available</h1>
      <p style={{ margin: 0, color: theme.textSecondary, fontSize: 15 }}>{"We couldn't load any questions for this subject/year combination."}</p>
      <button type="button" onClick={onBack} style={{ marginTop: 8, padding: '12px 22px', border: 'none', borderRadius: 12, background: theme.primaryFill, color: '#FFFFFF', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 15, cursor: 'pointer' }}>
        Go Back
      </button>
    </div>
  );
}

function LoadingRing({ color }: { color: string }) {
  const ring = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const element = ring.current;
    if (!element || typeof element.animate !== 'function') return undefined;
    const spin = element.animate([{ transform: 'rotate(0deg)' }, { transform: 'rotate(360deg)' }], { duration: 900, iterations: Infinity });
    return () => {
      spin.cancel();
    };
  }, []);
  return <span ref={ring} role="progressbar" aria-label="Loading the quiz" style={{ display: 'inline-block', width: 48, height: 48, borderRadius: 24, border: `4px solid ${color}33`, borderTopColor: color }} />;
}
