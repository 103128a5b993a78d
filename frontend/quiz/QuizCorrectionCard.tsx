import { type CSSProperties, memo } from 'react';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { resolveMediaUrl } from '../shell/session/mediaUrl';
import { QuestionText } from '../shell/widgets/QuestionText';
import { Picture } from '../shell/widgets/Picture';
import { ReportAiLink } from '../shell/ai/ReportAiLink';
import { Spinner } from '../shell/widgets/Spinner';
import { useTheme } from '../shell/theme/ThemeContext';
import { askLabel, chosenIndex, hasQuestionId, isOptionCorrect, type NumberedItem, optionLetter, type Outcome, type ValeAnswer } from './correctionRules';
import type { CorrectionItem } from './types';

export const RIGHT_GREEN = '#16A34A';
export const WRONG_RED = '#DC2626';
const FLAG_AMBER = '#F59E0B';

export const OUTCOME_LOOK: Record<Outcome, { label: string; icon: IconName; color: string }> = {
  right: { label: 'Right', icon: 'checkmark-circle', color: RIGHT_GREEN },
  wrong: { label: 'Wrong', icon: 'close-circle', color: WRONG_RED },
  skipped: { label: 'Not answered', icon: 'remove-circle', color: '#64748B' },
};

export interface QuizCorrectionCardProps {
  entry: NumberedItem<CorrectionItem>;
  answer: ValeAnswer | undefined;
  flagged: boolean;
  onAsk: (item: CorrectionItem) => void;
  onFlag: (entry: NumberedItem<CorrectionItem>) => void;
  onReportAnswer: (item: CorrectionItem, text: string) => void;
}

const bold = 'DMSans-Bold, system-ui, sans-serif';
const semiBold = 'DMSans-SemiBold, system-ui, sans-serif';

function ReviewPicture({ image, alt }: { image: unknown; alt: string }) {
  const src = resolveMediaUrl(image);
  if (src === null) return null;
  return <Picture src={src} alt={alt} loading="lazy" style={{ display: 'block', maxWidth: '100%', maxHeight: 260, margin: '8px 0', borderRadius: 10, objectFit: 'contain' }} />;
}

/** One reviewed question: the outcome, the options marked, the explanation and the study bot's part. */
export const QuizCorrectionCard = memo(function QuizCorrectionCard({ entry, answer, flagged, onAsk, onFlag, onReportAnswer }: QuizCorrectionCardProps) {
  const { theme } = useTheme();
  const { item, number, outcome } = entry;
  const look = OUTCOME_LOOK[outcome];
  const chosen = chosenIndex(item);
  const position = typeof item.imagePosition === 'string' ? item.imagePosition.toLowerCase() : '';
  // Above unless placed below: a position the review does not know never loses the picture.
  const pictureBelow = position === 'bottom' || position === 'below';
  const pictureOnTop = !pictureBelow;
  const options = Array.isArray(item.options) ? item.options : [];
  const explanation = typeof item.explanation === 'string' && item.explanation.trim() !== '' ? item.explanation : 'No explanation for this one yet.';
  const topic = typeof item.topic === 'string' && item.topic.trim() !== '' ? `  ·  ${item.topic}` : '';

  // Cards far from the visible part of the list are neither laid out nor painted.
  const card: CSSProperties = { padding: 16, borderRadius: 16, border: `1px solid ${theme.border}`, background: theme.card, color: theme.text, contentVisibility: 'auto', containIntrinsicSize: 'auto 560px' };
  return (
    <article aria-label={`Question ${String(number)}`} data-outcome={outcome} style={card}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, marginBottom: 10 }}>
        <h2 style={{ flex: 1, minWidth: 0, margin: 0, fontFamily: semiBold, fontSize: 14, color: theme.textSecondary, whiteSpace: 'pre', overflow: 'hidden', textOverflow: 'ellipsis' }}>
          {`Question ${String(number)}${topic}`}
        </h2>
        <span data-part="outcome" style={{ display: 'inline-flex', alignItems: 'center', gap: 4, padding: '4px 10px', borderRadius: 999, background: `${look.color}1A`, color: look.color, fontFamily: semiBold, fontSize: 13 }}>
          <Icon name={look.icon} size={15} color={look.color} />
          {look.label}
        </span>
        <button
          type="button"
          aria-label={flagged ? 'Flagged. Report this question again' : 'Flag and report this question'}
          onClick={() => { onFlag(entry); }}
          style={{ display: 'flex', padding: 8, margin: -4, border: 'none', background: 'transparent', cursor: 'pointer' }}
        >
          <Icon name={flagged ? 'flag' : 'flag-outline'} size={20} color={flagged ? FLAG_AMBER : theme.textSecondary} />
        </button>
      </div>

      {pictureOnTop && <ReviewPicture image={item.questionImage} alt="Picture for the question" />}
      <QuestionText content={item.question} fontSize={16.5} textColor={theme.text} />
      {pictureBelow && <ReviewPicture image={item.questionImage} alt="Picture for the question" />}

      <ul aria-label="Options" style={{ listStyle: 'none', margin: '12px 0 0', padding: 0, display: 'flex', flexDirection: 'column', gap: 8 }}>
        {options.map((option, index) => {
          const correct = isOptionCorrect(item, index);
          const picked = index === chosen;
          const color = correct ? RIGHT_GREEN : picked ? WRONG_RED : null;
          const tag = correct && picked ? 'Your answer · correct' : correct ? 'Correct answer' : picked ? 'Your answer' : null;
          const letter = optionLetter(index);
          return (
            <li
              key={letter}
              data-state={correct ? 'correct' : picked ? 'chosen' : 'plain'}
              style={{ padding: '10px 12px', borderRadius: 12, border: `1.5px solid ${color ?? theme.border}`, background: color ? `${color}14` : 'transparent' }}
            >
              <div style={{ display: 'flex', alignItems: 'flex-start', gap: 10 }}>
                <span
                  data-part="letter"
                  style={{ flexShrink: 0, width: 26, height: 26, borderRadius: 13, display: 'inline-flex', alignItems: 'center', justifyContent: 'center', background: color ?? theme.tint, color: color ? '#FFFFFF' : theme.text, fontFamily: bold, fontSize: 13 }}
                >
                  {letter}
                </span>
                <div style={{ flex: 1, minWidth: 0 }}>
                  <QuestionText content={option.text} fontSize={15} textColor={theme.text} />
                  <ReviewPicture image={option.image} alt={`Picture for option ${letter}`} />
                </div>
              </div>
              {tag !== null && <p style={{ margin: '6px 0 0 36px', fontFamily: semiBold, fontSize: 12.5, color: correct ? RIGHT_GREEN : WRONG_RED }}>{tag}</p>}
            </li>
          );
        })}
      </ul>

      <section aria-label="Explanation" style={{ marginTop: 12, padding: 12, borderRadius: 12, background: theme.tint }}>
        <p style={{ display: 'flex', alignItems: 'center', gap: 6, margin: '0 0 6px', fontFamily: semiBold, fontSize: 14 }}>
          <Icon name="bulb" size={16} color="#EAB308" />
          Explanation
        </p>
        <QuestionText content={explanation} fontSize={15} textColor={theme.text} />
        <ReviewPicture image={item.explanationImage} alt="Picture for the explanation" />
      </section>

      {outcome !== 'right' && hasQuestionId(item) && (
        answer?.state === 'answered' ? (
          <section aria-label="Vale says" style={{ marginTop: 12, padding: 12, borderRadius: 12, border: `1px solid ${theme.primaryLight}`, background: theme.tint }}>
            <p style={{ display: 'flex', alignItems: 'center', gap: 6, margin: '0 0 6px', fontFamily: semiBold, fontSize: 14, color: theme.primary }}>
              <Icon name="sparkles" size={16} color={theme.primary} />
              Vale says
            </p>
            <QuestionText content={answer.text} fontSize={14} textColor={theme.text} />
            <div style={{ marginTop: 8 }}>
              <ReportAiLink color={theme.textSecondary} onPress={() => { onReportAnswer(item, answer.text); }} />
            </div>
          </section>
        ) : (
          <button
            type="button"
            disabled={answer?.state === 'asking'}
            aria-busy={answer?.state === 'asking'}
            onClick={() => { onAsk(item); }}
            style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, width: '100%', marginTop: 12, padding: '12px 14px', borderRadius: 12, border: `1.5px solid ${theme.primary}`, background: 'transparent', color: theme.primary, fontFamily: semiBold, fontSize: 15, cursor: answer?.state === 'asking' ? 'default' : 'pointer', opacity: answer?.state === 'asking' ? 0.75 : 1 }}
          >
            {answer?.state === 'asking' ? <Spinner label="Asking Vale" color={theme.primary} track={`${theme.primary}40`} size={14} /> : <Icon name="sparkles" size={16} color={theme.primary} />}
            {askLabel(item, answer)}
          </button>
        )
      )}
    </article>
  );
});
