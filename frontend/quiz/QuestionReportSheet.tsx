import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { BottomSheet } from '../shell/widgets/BottomSheet';
import { Icon } from '../shell/widgets/Icon';
import { QuestionText } from '../shell/widgets/QuestionText';
import { ReasonRadioGroup } from '../shell/widgets/ReasonRadioGroup';
import { Spinner } from '../shell/widgets/Spinner';
import { WHATSAPP_FILL } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { buildReportMessage, getReportNumber, type QuestionReport, REPORT_REASONS, type ReportReason, sendReport } from './questionReport';

export interface QuestionReportSheetProps {
  visible: boolean;
  report: Omit<QuestionReport, 'reason'> | null | undefined;
  /** The exam clock runs on while the student is in WhatsApp. */
  timed?: boolean;
  onClose: () => void;
  onSent?: () => void;
}

export const NOT_SET_UP = "Reporting isn't set up yet. The question is flagged, so you can find it again.";
export const OPEN_FAILED = "WhatsApp didn't open. Is it installed on this phone?";
/** The question preview and the reasons can outgrow a short window: the panel scrolls. */
const LONG_PANEL: CSSProperties = { maxHeight: '86%', overflowY: 'auto', boxSizing: 'border-box' };

/** Undefined while the number is being fetched; null when there is none. */
type ReportNumber = string | null | undefined;

interface SheetState {
  reason: ReportReason;
  sending: boolean;
  failed: boolean;
  number: ReportNumber;
}

const FRESH: SheetState = { reason: 'answer', sending: false, failed: false, number: undefined };

const present = (value: unknown): boolean => value !== null && value !== undefined && value !== '';

/** A bank number short enough to read out; a long or lettered id means nothing to a student. */
function quotableNumber(id: unknown): string | null {
  const text = present(id) ? String(id).trim() : '';
  return /^\d{1,9}$/.test(text) ? text : null;
}

/**
 * The line above the preview: subject, year, the question's place in the paper and its bank
 * number, each only when known. The prepared message carries the full id whatever it is.
 */
export function reportPreviewLine(report: Omit<QuestionReport, 'reason'>): string {
  const number = quotableNumber(report.questionId);
  const place = present(report.position) ? `Question ${String(report.position)}${present(report.total) ? ` of ${String(report.total)}` : ''}` : null;
  return [
    present(report.subjectName) ? String(report.subjectName) : null,
    present(report.year) ? String(report.year) : null,
    place,
    number === null ? null : `No. ${number}`,
  ]
    .filter((part) => part !== null)
    .join(' · ');
}

/** The sheet that flags a question and sends a report of it to the report chat. */
export function QuestionReportSheet({ visible, report, timed = false, onClose, onSent }: QuestionReportSheetProps) {
  const { theme } = useTheme();
  const [state, setState] = useState<SheetState>(FRESH);
  const [wasVisible, setWasVisible] = useState(visible);
  // Each opening starts again: first reason, no error line, number unknown.
  if (visible !== wasVisible) {
    setWasVisible(visible);
    if (visible) setState(FRESH);
  }

  // An answer that arrives after the sheet closed (or reopened) belongs to no opening.
  const opening = useRef(0);
  useEffect(() => {
    if (!visible) return undefined;
    opening.current += 1;
    const mine = opening.current;
    void getReportNumber().then(
      (number) => {
        if (mine === opening.current) setState((current) => ({ ...current, number }));
      },
      () => {
        if (mine === opening.current) setState((current) => ({ ...current, number: null }));
      },
    );
    return () => {
      opening.current += 1;
    };
  }, [visible]);

  if (!visible || !report) return null;

  const send = () => {
    if (state.sending || typeof state.number !== 'string') return;
    const mine = opening.current;
    const text = buildReportMessage({ ...report, reason: state.reason });
    setState((current) => ({ ...current, sending: true, failed: false }));
    void sendReport(state.number, text).then((sent) => {
      if (mine !== opening.current) return;
      setState((current) => ({ ...current, sending: false, failed: !sent }));
      if (sent) {
        onSent?.();
        onClose();
      }
    });
  };

  const previewLine = reportPreviewLine(report);
  const previewText = typeof report.questionText === 'string' ? report.questionText : '';

  // At most three lines of the question.
  const clamp: CSSProperties = { lineHeight: 1.45, maxHeight: 'calc(3 * 1.45em)', overflow: 'hidden', margin: '4px 0 0' };
  const secondaryButton: CSSProperties = { width: '100%', marginTop: 6, padding: 12, border: 'none', background: 'transparent', color: theme.textSecondary, fontFamily: 'DMSans-Medium, system-ui, sans-serif', fontSize: 15, cursor: 'pointer' };

  return (
    <BottomSheet labelledBy="mv-report-question-title" onClose={onClose} panelStyle={LONG_PANEL}>
      <Icon name="flag" size={26} color="#D97706" />
      <h2 id="mv-report-question-title" style={{ margin: '8px 0 4px', fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 19 }}>
        Report this question
      </h2>
      <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>{"Flagged. Tell us what's wrong and we'll fix it."}</p>
      {previewText !== '' && (
        <div data-part="preview" style={{ marginTop: 12, padding: 12, borderRadius: 12, background: theme.tint }}>
          {previewLine !== '' && <p style={{ margin: 0, color: theme.textSecondary, fontSize: 12, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif' }}>{previewLine}</p>}
          <QuestionText content={previewText} fontSize={14} textColor={theme.text} style={clamp} />
        </div>
      )}

      {state.number === undefined && (
        <span style={{ display: 'flex', justifyContent: 'center', padding: '18px 0' }}>
          <Spinner color={theme.primary} track={`${theme.primary}55`} label="Loading" />
        </span>
      )}

      {state.number === null && (
        <>
          <p style={{ margin: '16px 0 0', fontSize: 15, lineHeight: 1.45 }}>{NOT_SET_UP}</p>
          <button type="button" onClick={onClose} style={{ width: '100%', marginTop: 14, padding: '14px 18px', border: 'none', borderRadius: 14, background: theme.primaryFill, color: '#FFFFFF', fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 16, cursor: 'pointer' }}>
            OK
          </button>
        </>
      )}

      {typeof state.number === 'string' && (
        <>
          <ReasonRadioGroup
            headingId="mv-report-question-reasons"
            reasons={REPORT_REASONS}
            chosen={state.reason}
            onChoose={(reason) => {
              setState((current) => ({ ...current, reason }));
            }}
          />
          {timed && (
            <p style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '10px 0 0', padding: '10px 12px', borderRadius: 12, background: '#FEF3C7', color: '#92400E', fontSize: 14 }}>
              <Icon name="time" size={18} color="#B45309" />
              {"Your exam clock keeps running while you're in WhatsApp."}
            </p>
          )}
          {state.failed && <p role="alert" style={{ margin: '8px 0 0', color: '#DC2626', fontSize: 14 }}>{OPEN_FAILED}</p>}
          <button
            type="button"
            disabled={state.sending}
            aria-busy={state.sending}
            onClick={send}
            style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', gap: 8, width: '100%', marginTop: 14, padding: '14px 18px', border: 'none', borderRadius: 14, background: WHATSAPP_FILL, color: '#FFFFFF', opacity: state.sending ? 0.7 : 1, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 16, cursor: state.sending ? 'default' : 'pointer' }}
          >
            {state.sending ? (
              <Spinner color="#FFFFFF" track="#FFFFFF55" label="Sending" />
            ) : (
              <>
                <Icon name="chatbubbles-outline" size={20} color="#FFFFFF" />
                Send on WhatsApp
              </>
            )}
          </button>
          <button type="button" onClick={onClose} style={secondaryButton}>
            Just keep it flagged
          </button>
        </>
      )}
    </BottomSheet>
  );
}
