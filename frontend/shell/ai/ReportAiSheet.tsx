import { type CSSProperties, useEffect, useRef, useState } from 'react';
import { AI_REPORT_REASONS, type AiReport, type AiReportReason, sendAiReport } from './aiReport';
import { BottomSheet } from '../widgets/BottomSheet';
import { Icon } from '../widgets/Icon';
import { ReasonRadioGroup } from '../widgets/ReasonRadioGroup';
import { Spinner } from '../widgets/Spinner';
import { useTheme } from '../theme/ThemeContext';
import { showToast } from '../toast';

export interface ReportAiSheetProps {
  visible: boolean;
  report: Omit<AiReport, 'reason'> | null | undefined;
  onClose: () => void;
}

export const SEND_FAILED = "That didn't send. Check your connection and try again.";

interface SheetState {
  reason: AiReportReason;
  sending: boolean;
  failed: boolean;
}

const FRESH: SheetState = { reason: 'offensive', sending: false, failed: false };

/** The sheet that reports a text of the study bot, with a reason. */
export function ReportAiSheet({ visible, report, onClose }: ReportAiSheetProps) {
  const { theme } = useTheme();
  const [state, setState] = useState<SheetState>(FRESH);
  const [wasVisible, setWasVisible] = useState(visible);
  // Each opening starts again at the first reason.
  if (visible !== wasVisible) {
    setWasVisible(visible);
    if (visible) setState(FRESH);
  }

  // A send that answers after the sheet closed must not touch a later opening.
  const opening = useRef(0);
  useEffect(() => {
    if (visible) opening.current += 1;
  }, [visible]);

  if (!visible) return null;

  const send = () => {
    if (state.sending || !report) return;
    const reason = state.reason;
    const mine = opening.current;
    setState((current) => ({ ...current, sending: true, failed: false }));
    void sendAiReport({ ...report, reason }).then((sent) => {
      if (mine !== opening.current) return;
      if (sent) {
        setState((current) => ({ ...current, sending: false }));
        showToast({ type: 'success', text1: 'Thanks for reporting', text2: 'We review every report.' });
        onClose();
      } else {
        setState((current) => ({ ...current, sending: false, failed: true }));
      }
    });
  };

  const preview = typeof report?.content === 'string' ? report.content.replaceAll('$', '') : '';
  // At most four lines of the preview.
  const clamp: CSSProperties = { lineHeight: 1.45, maxHeight: 'calc(4 * 1.45em + 24px)', boxSizing: 'border-box', overflow: 'hidden', whiteSpace: 'pre-wrap' };

  return (
    <BottomSheet labelledBy="mv-report-ai-title" onClose={onClose}>
      <Icon name="flag" size={26} color={theme.primary} />
      <h2 id="mv-report-ai-title" style={{ margin: '8px 0 4px', fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontSize: 19 }}>
        Report what Vale wrote
      </h2>
      <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>Vale is an AI and can get things wrong.</p>
      {preview !== '' && (
        <p data-part="preview" style={{ ...clamp, margin: '12px 0 0', padding: 12, borderRadius: 12, background: theme.tint, fontSize: 14 }}>
          {preview}
        </p>
      )}
      <ReasonRadioGroup
        headingId="mv-report-ai-reasons"
        reasons={AI_REPORT_REASONS}
        chosen={state.reason}
        onChoose={(reason) => {
          setState((current) => ({ ...current, reason }));
        }}
      />
      {state.failed && <p role="alert" style={{ margin: '8px 0 0', color: '#DC2626', fontSize: 14 }}>{SEND_FAILED}</p>}
      <button
        type="button"
        disabled={state.sending}
        aria-busy={state.sending}
        onClick={send}
        style={{ width: '100%', marginTop: 14, padding: '14px 18px', border: 'none', borderRadius: 14, background: theme.primaryFill, color: '#FFFFFF', opacity: state.sending ? 0.7 : 1, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 16, cursor: state.sending ? 'default' : 'pointer' }}
      >
        {state.sending ? <Spinner label="Sending" track="rgba(255,255,255,0.4)" /> : 'Send report'}
      </button>
      <button type="button" onClick={onClose} style={{ width: '100%', marginTop: 6, padding: 12, border: 'none', background: 'transparent', color: theme.textSecondary, fontFamily: 'DMSans-Medium, system-ui, sans-serif', fontSize: 15, cursor: 'pointer' }}>
        Cancel
      </button>
    </BottomSheet>
  );
}
