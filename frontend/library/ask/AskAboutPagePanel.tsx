import { type CSSProperties, type KeyboardEvent, useCallback, useEffect, useRef, useState } from 'react';
import { useScrollToEnd } from '../../shell/useScrollToEnd';
import type { AiReport } from '../../shell/ai/aiReport';
import { ensureAiConsent } from '../../shell/ai/aiConsent';
import { ReportAiLink } from '../../shell/ai/ReportAiLink';
import { ReportAiSheet } from '../../shell/ai/ReportAiSheet';
import { valeService } from '../../shell/ai/valeService';
import { Mascot } from '../../shell/mascot/Mascot';
import { useReducedMotion } from '../../shell/reducedMotion';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { QuestionText } from '../../shell/widgets/QuestionText';
import { Spinner } from '../../shell/widgets/Spinner';
import {
  ASK_SUGGESTIONS,
  ASK_TIMEOUT_MS,
  ASK_TITLE,
  askBody,
  askFailureText,
  type AskMessage,
  askPlaceholder,
  askSubtitle,
  botBubbleColor,
  messageId,
  PROBE_DELAY_MS,
  type PageReadability,
  READING_TEXT,
  readabilityOf,
  readabilityWithoutProbe,
} from './askRules';

export interface AskAboutPagePanelProps {
  /** The document's title; may be empty. */
  title: string;
  /** The page being read; 0 until the reader knows it. */
  page: number;
  /** False while the reader shows the fall-back viewer, whose pages cannot be read. */
  canReadPage: boolean;
  /** That page's text (at most 3000 characters), or the empty text when it has none or cannot be read. */
  getPageText: (page: number) => Promise<string>;
}

const font = {
  regular: 'DMSans-Regular, system-ui, sans-serif',
  medium: 'DMSans-Medium, system-ui, sans-serif',
  semiBold: 'DMSans-SemiBold, system-ui, sans-serif',
  bold: 'DMSans-Bold, system-ui, sans-serif',
};

/** The reader's side panel, where the student asks Vale about the open page. */
export function AskAboutPagePanel({ title, page, canReadPage, getPageText }: AskAboutPagePanelProps) {
  const { theme } = useTheme();
  const reducedMotion = useReducedMotion();
  const [messages, setMessages] = useState<AskMessage[]>([]);
  const [input, setInput] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // What a look at a page found, kept with its page: a page not looked at yet is unknown, never
  // taken for the page before it.
  const [seen, setSeen] = useState<{ page: number; readability: PageReadability } | null>(null);
  const readability = readabilityWithoutProbe(canReadPage, page) ?? (seen?.page === page ? seen.readability : 'unknown');
  const [report, setReport] = useState<Omit<AiReport, 'reason'> | null>(null);

  // The reader may hand a new function on every render; the probe must not restart for that.
  const readPage = useRef(getPageText);
  useEffect(() => {
    readPage.current = getPageText;
  }, [getPageText]);

  const probe = useLatestRequest();
  const answer = useLatestRequest();

  useEffect(() => {
    if (readabilityWithoutProbe(canReadPage, page)) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A newer change clears the timer, so this probe never reads the page at all.
    const waited = new Promise<void>((resolve) => {
      timer = setTimeout(resolve, PROBE_DELAY_MS);
    });
    void probe(
      async () => {
        await waited;
        return readPage.current(page);
      },
      (text) => { setSeen({ page, readability: readabilityOf(true, text) }); },
      () => { setSeen({ page, readability: 'unreadable' }); },
    );
    return () => {
      clearTimeout(timer);
    };
  }, [page, canReadPage, probe]);

  const list = useRef<HTMLDivElement>(null);
  const toEnd = useScrollToEnd(list, reducedMotion);

  // Held from the consent question to the answer, so a double press never asks twice.
  const asking = useRef(false);

  const send = (question: string) => {
    const mine: AskMessage = { id: messageId(), mine: true, text: question, page };
    setInput('');
    setError(null);
    setMessages((current) => [...current, mine]);
    setBusy(true);
    toEnd();

    const pageText = canReadPage && page > 0 ? Promise.resolve(page).then(readPage.current).catch(() => '') : Promise.resolve('');
    void probe(() => pageText, (text) => { setSeen({ page, readability: readabilityOf(canReadPage, text) }); });
    void answer(
      async () => valeService.sendMessage(askBody(question, title, page, await pageText), { timeoutMs: ASK_TIMEOUT_MS }),
      (result) => {
        if (result.ok) {
          setMessages((current) => [...current, { id: messageId(), mine: false, text: result.reply, prompt: question }]);
        } else {
          setMessages((current) => current.filter((message) => message.id !== mine.id));
          setInput(question);
          setError(askFailureText(result.message));
        }
      },
    ).finally(() => {
      asking.current = false;
      setBusy(false);
      toEnd();
    });
  };

  const ask = (given?: string) => {
    const question = (given ?? input).trim();
    if (question === '' || asking.current) return;
    asking.current = true;
    const release = () => {
      asking.current = false;
    };
    void answer(
      () => ensureAiConsent(),
      (granted) => {
        if (granted) send(question);
        else release();
      },
      release,
    );
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
    event.preventDefault();
    ask();
  };

  const closeReport = useCallback(() => { setReport(null); }, []);

  const blank = input.trim() === '';
  const sendDisabled = busy || blank;
  const botGround = botBubbleColor(theme.background, theme.border);
  const bubble: CSSProperties = {
    maxWidth: '85%',
    padding: '10px 12px',
    borderRadius: 14,
    fontFamily: font.regular,
    fontSize: 14,
    lineHeight: 1.45,
    whiteSpace: 'pre-wrap',
    overflowWrap: 'anywhere',
    userSelect: 'text',
  };
  const botBubble: CSSProperties = { ...bubble, alignSelf: 'flex-start', background: botGround, color: theme.text, borderBottomLeftRadius: 4 };

  return (
    <aside
      aria-label={ASK_TITLE}
      style={{ width: 380, flexShrink: 0, boxSizing: 'border-box', height: '100%', minHeight: 0, display: 'flex', flexDirection: 'column', borderLeft: `1px solid ${theme.border}`, background: theme.card, color: theme.text }}
    >
      <header style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '14px 16px', borderBottom: `1px solid ${theme.border}` }}>
        <Mascot size={34} animate={false} />
        <div style={{ minWidth: 0 }}>
          <h2 style={{ margin: 0, fontFamily: font.bold, fontSize: 16 }}>{ASK_TITLE}</h2>
          <p data-part="subtitle" style={{ margin: '2px 0 0', fontFamily: font.regular, fontSize: 12, color: theme.textSecondary }}>
            {askSubtitle(canReadPage, readability, page)}
          </p>
        </div>
      </header>

      <div ref={list} role="log" style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: 16, display: 'flex', flexDirection: 'column', gap: 10 }}>
        {messages.length === 0 &&
          ASK_SUGGESTIONS.map((suggestion) => (
            <button
              key={suggestion}
              type="button"
              onClick={() => { ask(suggestion); }}
              style={{ alignSelf: 'flex-start', padding: '9px 14px', borderRadius: 999, border: `1px solid ${theme.border}`, background: theme.tint, color: theme.primaryOnTint, fontFamily: font.medium, fontSize: 14, textAlign: 'left', cursor: 'pointer' }}
            >
              {suggestion}
            </button>
          ))}
        {messages.map((message) =>
          message.mine ? (
            <div key={message.id} data-from="student" style={{ ...bubble, alignSelf: 'flex-end', background: theme.primaryFill, color: '#FFFFFF', borderBottomRightRadius: 4 }}>
              {message.page !== undefined && message.page > 0 && (
                <div style={{ marginBottom: 4, fontFamily: font.semiBold, fontSize: 11, opacity: 0.85 }}>{`Page ${String(message.page)}`}</div>
              )}
              {message.text}
            </div>
          ) : (
            <div key={message.id} data-from="vale" style={botBubble}>
              <QuestionText content={message.text} textColor={theme.text} fontSize={14} />
              <div style={{ marginTop: 6 }}>
                <ReportAiLink
                  color={theme.textSecondary}
                  onPress={() => { setReport({ kind: 'chat', content: message.text, prompt: message.prompt ?? '' }); }}
                />
              </div>
            </div>
          ),
        )}
        {busy && (
          <div data-from="vale" style={{ ...botBubble, display: 'flex', alignItems: 'center', gap: 8 }}>
            <Spinner label={READING_TEXT} color={theme.primary} size={14} />
            <span style={{ color: theme.textSecondary }}>{READING_TEXT}</span>
          </div>
        )}
      </div>

      {error !== null && (
        <p role="alert" style={{ margin: 0, padding: '0 16px 8px', color: '#B91C1C', fontFamily: font.medium, fontSize: 13 }}>
          {error}
        </p>
      )}

      <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '10px 12px 14px', borderTop: `1px solid ${theme.border}` }}>
        <input
          type="text"
          value={input}
          placeholder={askPlaceholder(title)}
          aria-label="Your question for Vale"
          onChange={(event) => { setInput(event.target.value); }}
          onKeyDown={onKeyDown}
          style={{ flex: 1, minWidth: 0, padding: '10px 12px', borderRadius: 12, border: `1px solid ${theme.border}`, background: theme.background, color: theme.text, fontFamily: font.regular, fontSize: 14, outline: 'none' }}
        />
        <button
          type="button"
          aria-label="Send"
          disabled={sendDisabled}
          onClick={() => { ask(); }}
          style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 40, height: 40, flexShrink: 0, borderRadius: 20, border: 'none', background: theme.primaryFill, opacity: sendDisabled ? 0.5 : 1, cursor: sendDisabled ? 'default' : 'pointer' }}
        >
          <Icon name="arrow-forward" size={20} color="#FFFFFF" />
        </button>
      </div>

      <ReportAiSheet visible={report !== null} report={report} onClose={closeReport} />
    </aside>
  );
}
