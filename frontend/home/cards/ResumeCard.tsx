import type { CSSProperties } from 'react';
import type { MediaResumePoint, QuizSnapshot } from '../../shell/storage/resumeStore';
import { useTheme } from '../../shell/theme/ThemeContext';
import { Icon } from '../../shell/widgets/Icon';
import { AMBER, cardBox, closeButton, eyebrow, FONT } from './cardLook';
import { answeredLine, isChallengeSnapshot, isVideo, MEDIA_ROWS, mediaMeta, mediaTitle, progressPercent, resumeEyebrow, resumeTitle } from './homeCardRules';

export interface ResumeCardProps {
  quiz: QuizSnapshot | null;
  media?: readonly MediaResumePoint[];
  onResumeQuiz: () => void;
  onDiscardQuiz: () => void;
  onCancelQuiz: () => void;
  onOpenMedia: (item: MediaResumePoint) => void;
}

/** The unfinished quiz, and the documents and videos to pick up. */
export function ResumeCard({ quiz, media = [], onResumeQuiz, onDiscardQuiz, onCancelQuiz, onOpenMedia }: ResumeCardProps) {
  const { theme } = useTheme();
  const rows = media.slice(0, MEDIA_ROWS);
  if (!quiz && rows.length === 0) return null;

  const button: CSSProperties = { flex: 1, minWidth: 0, padding: '10px 14px', borderRadius: 12, fontFamily: FONT.bold, fontSize: 15, cursor: 'pointer' };

  return (
    <section style={{ ...cardBox(theme), display: 'flex', flexDirection: 'column', gap: 16 }}>
      {quiz && <QuizBlock quiz={quiz} onResume={onResumeQuiz} onDiscard={onDiscardQuiz} onCancel={onCancelQuiz} button={button} />}
      {rows.length > 0 && (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8, ...(quiz ? { borderTop: `1px solid ${theme.border}`, paddingTop: 16 } : {}) }}>
          <p style={eyebrow(theme)}>PICK UP WHERE YOU LEFT OFF</p>
          <ul style={{ display: 'flex', flexDirection: 'column', gap: 4, margin: 0, padding: 0, listStyle: 'none' }}>
            {rows.map((item) => (
              <li key={`${item.kind}:${item.itemId}`}>
                <MediaRow item={item} onOpen={onOpenMedia} />
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

interface QuizBlockProps {
  quiz: QuizSnapshot;
  onResume: () => void;
  onDiscard: () => void;
  onCancel: () => void;
  button: CSSProperties;
}

function QuizBlock({ quiz, onResume, onDiscard, onCancel, button }: QuizBlockProps) {
  const { theme } = useTheme();
  const challenge = isChallengeSnapshot(quiz);
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 12 }}>
        <span style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 40, height: 40, flexShrink: 0, borderRadius: 12, background: theme.tint }}>
          <Icon name={challenge ? 'trophy' : 'pause'} size={20} color={challenge ? AMBER : theme.primary} />
        </span>
        <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
          <p style={eyebrow(theme)}>{resumeEyebrow(quiz)}</p>
          <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 17, overflowWrap: 'anywhere' }}>{resumeTitle(quiz)}</p>
          <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>{answeredLine(quiz)}</p>
        </div>
        <button type="button" aria-label="Cancel this quiz" onClick={onCancel} style={closeButton(theme)}>
          <Icon name="close" size={20} />
        </button>
      </div>
      <div style={{ display: 'flex', gap: 8, flexWrap: 'wrap' }}>
        <button type="button" onClick={onResume} style={{ ...button, border: 'none', background: theme.primaryFill, color: '#FFFFFF' }}>
          Carry on
        </button>
        {!challenge && (
          <button type="button" onClick={onDiscard} style={{ ...button, border: `1px solid ${theme.border}`, background: 'transparent', color: theme.text }}>
            Start fresh
          </button>
        )}
      </div>
    </div>
  );
}

function MediaRow({ item, onOpen }: { item: MediaResumePoint; onOpen: (item: MediaResumePoint) => void }) {
  const { theme } = useTheme();
  const title = mediaTitle(item);
  const meta = mediaMeta(item);
  const percent = progressPercent(item.progress);
  return (
    <button
      type="button"
      aria-label={`${title}, ${meta}`}
      onClick={() => {
        onOpen(item);
      }}
      style={{ display: 'flex', alignItems: 'center', gap: 12, width: '100%', padding: '8px 0', border: 'none', background: 'transparent', color: theme.text, fontFamily: FONT.regular, textAlign: 'left', cursor: 'pointer' }}
    >
      <Icon name={isVideo(item) ? 'play-circle' : 'document-text-outline'} size={24} color={theme.primary} />
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span style={{ fontFamily: FONT.semiBold, fontSize: 15, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{title}</span>
        <span style={{ color: theme.textSecondary, fontSize: 13 }}>{meta}</span>
        {percent !== null && (
          <span data-part="progress" style={{ display: 'block', height: 3, marginTop: 4, borderRadius: 2, background: theme.border, overflow: 'hidden' }}>
            <span style={{ display: 'block', width: `${String(percent)}%`, height: '100%', background: theme.primary }} />
          </span>
        )}
      </span>
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </button>
  );
}
