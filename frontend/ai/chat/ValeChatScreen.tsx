import { type CSSProperties, useCallback, useEffect, useRef, useState } from 'react';
import { useScrollToEnd } from '../../shell/useScrollToEnd';
import { AuthNotice } from '../../accounts/AuthNotice';
import { showDialog } from '../../desktop/dialogShim';
import type { AiReport } from '../../shell/ai/aiReport';
import { ensureAiConsent } from '../../shell/ai/aiConsent';
import { ReportAiLink } from '../../shell/ai/ReportAiLink';
import { ReportAiSheet } from '../../shell/ai/ReportAiSheet';
import type { ChatMessage } from '../../shell/ai/valeService';
import { Mascot } from '../../shell/mascot/Mascot';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { useReducedMotion } from '../../shell/reducedMotion';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { QuestionText } from '../../shell/widgets/QuestionText';
import { Spinner } from '../../shell/widgets/Spinner';
import { firstCharacters } from '../../shell/words';
import {
  canReport,
  type ChatBanner,
  CHAT_TITLE,
  CLEAR_FAILED_BANNER,
  CLEAR_MESSAGE,
  CLEAR_TITLE,
  COMPOSER_PLACEHOLDER,
  DEFAULT_OPENER,
  EMPTY_TITLE,
  LOAD_FAILED_BANNER,
  localId,
  MAX_MESSAGE_LENGTH,
  reportFor,
  sendableText,
  sendFailedBanner,
  SUBTITLE_IDLE,
  SUBTITLE_WAITING,
  withLoaded,
} from './chatRules';
import { chatService } from './chatService';

const REGULAR = 'DMSans-Regular, system-ui, sans-serif';
const MEDIUM = 'DMSans-Medium, system-ui, sans-serif';
const BOLD = 'DMSans-Bold, system-ui, sans-serif';

const plainButton: CSSProperties = { display: 'flex', padding: 10, margin: -10, border: 'none', background: 'transparent', cursor: 'pointer' };

/** The chat with the study bot: one stored conversation, one message at a time. */
export function ValeChatScreen({ navigation }: ScreenProps<'ValeChat'>) {
  const { theme } = useTheme();
  const reducedMotion = useReducedMotion();
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [composer, setComposer] = useState('');
  const [loading, setLoading] = useState(true);
  const [waiting, setWaiting] = useState(false);
  const [banner, setBanner] = useState<ChatBanner | null>(null);
  const [opener, setOpener] = useState(DEFAULT_OPENER);
  const [suggestions, setSuggestions] = useState<string[]>([]);
  const [report, setReport] = useState<Omit<AiReport, 'reason'> | null>(null);

  const load = useLatestRequest();
  const answer = useLatestRequest();
  const clearing = useLatestRequest();

  const list = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const toEnd = useScrollToEnd(list, reducedMotion);
  // The list follows its content: a long answer laid out, a banner shown, the spinner row gone.
  useEffect(() => {
    const element = content.current;
    if (!element || typeof ResizeObserver !== 'function') return undefined;
    const observer = new ResizeObserver(() => { toEnd(); });
    observer.observe(element);
    return () => { observer.disconnect(); };
  }, [toEnd, loading]);

  useEffect(() => {
    void load(
      () => chatService.load(),
      (conversation) => {
        // A message sent while the list was loading stays after the stored ones.
        setMessages((shown) => withLoaded(conversation.messages, shown));
        setOpener(conversation.opener);
        setSuggestions(conversation.suggestions);
        setLoading(false);
      },
      () => {
        setBanner(LOAD_FAILED_BANNER);
        setLoading(false);
      },
    );
  }, [load]);

  // Held from the consent question to the answer, so a double press never sends twice.
  const busy = useRef(false);

  const deliver = (text: string) => {
    const mine: ChatMessage = { id: localId('pending'), role: 'user', content: text };
    setComposer('');
    setBanner(null);
    setMessages((current) => [...current, mine]);
    setWaiting(true);
    toEnd();
    void answer(
      () => chatService.send(text),
      (reply) => {
        setMessages((current) => [...current, { id: localId('reply'), role: 'model', content: reply }]);
      },
      (error) => {
        setMessages((current) => current.filter((message) => message.id !== mine.id));
        setComposer(text);
        setBanner(sendFailedBanner(error));
      },
    ).finally(() => {
      busy.current = false;
      setWaiting(false);
      toEnd();
    });
  };

  const send = (given?: string) => {
    const text = sendableText(given ?? composer, waiting || busy.current);
    if (text === null) return;
    busy.current = true;
    const release = () => {
      busy.current = false;
    };
    void answer(
      () => ensureAiConsent(),
      (granted) => {
        if (granted) deliver(text);
        else release();
      },
      release,
    );
  };

  const askClear = () => {
    showDialog(CLEAR_TITLE, CLEAR_MESSAGE, [
      { text: 'Cancel', style: 'cancel' },
      {
        text: 'Clear',
        style: 'destructive',
        onPress: () => {
          void clearing(
            () => chatService.clear(),
            () => { setMessages([]); },
            () => { setBanner(CLEAR_FAILED_BANNER); },
          );
        },
      },
    ]);
  };

  const closeReport = useCallback(() => { setReport(null); }, []);

  const sendDisabled = waiting || composer.trim() === '';
  const bubble: CSSProperties = {
    maxWidth: '78%',
    padding: '10px 14px',
    borderRadius: 16,
    fontFamily: REGULAR,
    fontSize: 15,
    lineHeight: 1.45,
    whiteSpace: 'pre-wrap',
    overflowWrap: 'anywhere',
    userSelect: 'text',
  };
  const botBubble: CSSProperties = { ...bubble, background: theme.card, color: theme.text, border: `1px solid ${theme.border}`, borderBottomLeftRadius: 4 };
  // The row, not the bubble, takes the share of the list's width: a percentage of the bubble's
  // own shrink-to-fit column would wrap even a short answer.
  const botRow: CSSProperties = { display: 'flex', alignItems: 'flex-end', gap: 8, alignSelf: 'flex-start', maxWidth: '78%' };

  // By the composer, not at the top of the list: the list keeps to its end, where the student is
  // looking, and a banner at its start would be out of view on a small window.
  const bannerView = banner && (
    <div data-part="banner" style={{ flexShrink: 0, padding: '8px 12px 0', background: theme.background }}>
      <AuthNotice
        tone={banner.tone}
        title={banner.title}
        message={banner.message}
        actions={banner.actions}
        onAction={(action) => {
          if (action.id === 'retry') send();
        }}
        onDismiss={() => { setBanner(null); }}
      />
    </div>
  );

  return (
    <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, background: theme.background, color: theme.text }}>
      <header style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '12px 16px', background: theme.card, borderBottom: `1px solid ${theme.border}` }}>
        <button type="button" aria-label="Back" onClick={() => { navigation.goBack(); }} style={{ ...plainButton, color: theme.text }}>
          <Icon name="arrow-back" size={24} />
        </button>
        <Mascot size={34} mood="happy" animate={false} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <h1 style={{ margin: 0, fontFamily: BOLD, fontSize: 18, color: theme.text }}>{CHAT_TITLE}</h1>
          <p data-part="subtitle" style={{ margin: '2px 0 0', fontFamily: REGULAR, fontSize: 13, color: theme.textSecondary }}>
            {waiting ? SUBTITLE_WAITING : SUBTITLE_IDLE}
          </p>
        </div>
        {messages.length > 0 && (
          <button type="button" aria-label="Clear conversation" onClick={askClear} style={{ ...plainButton, color: theme.textSecondary }}>
            <Icon name="trash-outline" size={22} />
          </button>
        )}
      </header>

      {loading ? (
        <div style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Spinner label="Loading your conversation" color={theme.primary} size={28} />
        </div>
      ) : (
        <div ref={list} role="log" aria-label="Conversation with Vale" style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
          <div ref={content} style={{ display: 'flex', flexDirection: 'column', gap: 12, padding: 16 }}>
            {messages.length === 0 ? (
              <div data-part="empty" style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 12, padding: '24px 8px', textAlign: 'center' }}>
                <Mascot size={120} mood="encouraging" />
                <h2 style={{ margin: 0, fontFamily: BOLD, fontSize: 22 }}>{EMPTY_TITLE}</h2>
                <p style={{ margin: 0, fontFamily: REGULAR, fontSize: 15, color: theme.textSecondary, whiteSpace: 'pre-wrap', maxWidth: 460 }}>{opener}</p>
                <div style={{ display: 'flex', flexWrap: 'wrap', justifyContent: 'center', gap: 8, marginTop: 4 }}>
                  {suggestions.map((suggestion, index) => (
                    <button
                      key={`${String(index)}-${suggestion}`}
                      type="button"
                      disabled={waiting}
                      onClick={() => { send(suggestion); }}
                      style={{ padding: '9px 14px', borderRadius: 999, border: `1px solid ${theme.border}`, background: theme.tint, color: theme.primaryOnTint, fontFamily: MEDIUM, fontSize: 14, cursor: waiting ? 'default' : 'pointer' }}
                    >
                      {suggestion}
                    </button>
                  ))}
                </div>
              </div>
            ) : (
              messages.map((message, index) =>
                message.role === 'user' ? (
                  <div key={message.id} data-from="student" style={{ ...bubble, alignSelf: 'flex-end', background: theme.primaryFill, color: '#FFFFFF', borderBottomRightRadius: 4 }}>
                    {message.content}
                  </div>
                ) : (
                  <div key={message.id} style={botRow}>
                    <Mascot size={26} mood="happy" animate={false} />
                    <div style={{ display: 'flex', flexDirection: 'column', gap: 6, minWidth: 0, alignItems: 'flex-start' }}>
                      <div data-from="vale" style={{ ...botBubble, maxWidth: '100%' }}>
                        {/* Maths and science answers carry TeX, typeset as in every question. */}
                        <QuestionText content={message.content} textColor={theme.text} fontSize={15} />
                      </div>
                      {canReport(message) && (
                        <ReportAiLink color={theme.textSecondary} onPress={() => { setReport(reportFor(messages, index)); }} />
                      )}
                    </div>
                  </div>
                ),
              )
            )}
            {waiting && (
              <div data-part="thinking" style={botRow}>
                <Mascot size={26} mood="thinking" animate={false} />
                <div style={{ ...botBubble, display: 'flex', alignItems: 'center' }}>
                  <Spinner label="Vale is thinking" color={theme.primary} size={14} />
                </div>
              </div>
            )}
          </div>
        </div>
      )}

      {bannerView}
      <div style={{ display: 'flex', alignItems: 'flex-end', gap: 8, padding: '10px 12px 14px', background: theme.card, borderTop: `1px solid ${theme.border}` }}>
        <textarea
          value={composer}
          placeholder={COMPOSER_PLACEHOLDER}
          aria-label="Message to Vale"
          maxLength={MAX_MESSAGE_LENGTH}
          readOnly={waiting}
          rows={1}
          onChange={(event) => { setComposer(firstCharacters(event.target.value, MAX_MESSAGE_LENGTH)); }}
          style={{ flex: 1, minWidth: 0, maxHeight: 140, resize: 'none', padding: '10px 12px', borderRadius: 12, border: `1px solid ${theme.border}`, background: theme.background, color: theme.text, fontFamily: REGULAR, fontSize: 15, lineHeight: 1.4, outline: 'none', fieldSizing: 'content' }}
        />
        <button
          type="button"
          aria-label="Send"
          disabled={sendDisabled}
          onClick={() => { send(); }}
          style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', width: 42, height: 42, flexShrink: 0, borderRadius: 21, border: 'none', background: theme.primaryFill, opacity: sendDisabled ? 0.5 : 1, cursor: sendDisabled ? 'default' : 'pointer' }}
        >
          <Icon name="arrow-up" size={22} color="#FFFFFF" />
        </button>
      </div>

      <ReportAiSheet visible={report !== null} report={report} onClose={closeReport} />
    </div>
  );
}
