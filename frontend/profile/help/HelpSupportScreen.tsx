import { type CSSProperties, type ReactNode, useEffect, useState } from 'react';
import { Mascot } from '../../shell/mascot/Mascot';
import type { ScreenProps } from '../../shell/navigation/StackNavigator';
import { NOT_AFFILIATED_NOTICE } from '../../shell/root/legal';
import { useAuth } from '../../shell/session/AuthContext';
import { FONT, WHATSAPP_FILL } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { ScreenHeader } from '../../shell/widgets/ScreenHeader';
import { Spinner } from '../../shell/widgets/Spinner';
import { type FailedChannel, failureText, hasWhatsApp, introText, type Topic, TOPICS, topicFromParam } from './helpRules';
import { prettyNumber, type SupportContact, type SupportService, supportService } from './supportService';
import { Chip } from '../../shell/widgets/Chip';

export type HelpSupportServices = Pick<SupportService, 'defaults' | 'getSupportContact' | 'openWhatsApp' | 'openEmail' | 'callSupport'>;

export interface HelpSupportScreenProps extends ScreenProps<'HelpSupport'> {
  services?: HelpSupportServices;
}

const { regular: REGULAR, medium: MEDIUM, semiBold: SEMIBOLD, bold: BOLD } = FONT;
const selectable: CSSProperties = { userSelect: 'text', WebkitUserSelect: 'text' };

/** Ways to reach the support team, the common questions answered, and the details to copy. */
export function HelpSupportScreen({ navigation, route, services = supportService }: HelpSupportScreenProps) {
  const { theme } = useTheme();
  const { user } = useAuth();
  const [contact, setContact] = useState<SupportContact>(services.defaults);
  const [fetched, setFetched] = useState(false);
  const [topic, setTopic] = useState<Topic | null>(() => topicFromParam(route.params?.topic));
  const [failed, setFailed] = useState<FailedChannel | null>(null);
  const run = useLatestRequest();

  useEffect(() => {
    const done = (next: SupportContact) => {
      setContact(next);
      setFetched(true);
    };
    void run(services.getSupportContact, done, () => {
      setFetched(true);
    });
  }, [run, services]);

  const signedIn = user !== null;
  const options = { user, topic };

  const chatOnWhatsApp = async () => {
    setFailed(null);
    if (!(await services.openWhatsApp(contact, options))) setFailed('whatsapp');
  };
  const sendEmail = async () => {
    setFailed(null);
    if (!(await services.openEmail(contact, options))) setFailed('email');
  };

  const card: CSSProperties = { padding: 16, borderRadius: 16, background: theme.card, border: `1px solid ${theme.border}` };
  const sectionTitle: CSSProperties = { margin: '0 0 10px', fontFamily: BOLD, fontSize: 17, color: theme.text };
  const link: CSSProperties = { padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: SEMIBOLD, fontSize: 15, cursor: 'pointer' };
  const mainButton: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: 10,
    width: '100%',
    padding: '14px 18px',
    borderRadius: 14,
    fontFamily: SEMIBOLD,
    fontSize: 16,
    cursor: 'pointer',
  };
  const under: CSSProperties = { margin: '6px 0 0', textAlign: 'center', fontFamily: MEDIUM, fontSize: 14, color: theme.textSecondary };

  return (
    <div style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background }}>
      <ScreenHeader
        title="Help & support"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <div style={{ maxWidth: 640, margin: '0 auto', padding: '16px 16px 32px', boxSizing: 'border-box', display: 'flex', flexDirection: 'column', gap: 18 }}>
          <section style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', textAlign: 'center', gap: 8 }}>
            <Mascot size={110} mood="happy" animate={false} />
            <h2 style={{ margin: '6px 0 0', fontFamily: BOLD, fontSize: 22, color: theme.text }}>We&apos;re here to help</h2>
            <p style={{ margin: 0, maxWidth: 460, fontFamily: REGULAR, fontSize: 15, lineHeight: 1.45, color: theme.textSecondary }}>{introText(contact)}</p>
          </section>

          <section aria-labelledby="help-topic-title">
            <h3 id="help-topic-title" style={{ ...sectionTitle, fontSize: 15 }}>
              What is it about? (optional)
            </h3>
            <div role="group" aria-labelledby="help-topic-title" style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
              {TOPICS.map((entry) => {
                const chosen = entry === topic;
                return (
                  <Chip
                    key={entry}
                    label={entry}
                    on={chosen}
                    onPress={() => {
                      setTopic(chosen ? null : entry);
                    }}
                  />
                );
              })}
            </div>
          </section>

          <section style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
            {hasWhatsApp(contact) && (
              <div>
                <button type="button" onClick={() => void chatOnWhatsApp()} style={{ ...mainButton, border: 'none', background: WHATSAPP_FILL, color: '#FFFFFF' }}>
                  <Icon name="logo-whatsapp" size={22} />
                  Chat with us on WhatsApp
                </button>
                {contact.whatsappNumber && <p style={{ ...under, ...selectable }}>{prettyNumber(contact.whatsappNumber)}</p>}
              </div>
            )}
            {contact.email && (
              <div>
                <button
                  type="button"
                  onClick={() => void sendEmail()}
                  style={{ ...mainButton, border: `1.5px solid ${theme.primary}`, background: theme.card, color: theme.primary }}
                >
                  <Icon name="mail-outline" size={22} />
                  Send us an email
                </button>
                <p style={{ ...under, ...selectable }}>{contact.email}</p>
              </div>
            )}
            {contact.whatsappNumber && (
              <p style={{ margin: 0, textAlign: 'center' }}>
                <button type="button" style={link} onClick={() => void services.callSupport(contact)}>
                  {`Or call ${prettyNumber(contact.whatsappNumber)}`}
                </button>
              </p>
            )}
            {!fetched && (
              <div style={{ display: 'flex', justifyContent: 'center' }}>
                <Spinner label="Loading the support details" color={theme.primary} size={20} />
              </div>
            )}
            {failed !== null && (
              <p
                role="alert"
                style={{
                  ...selectable,
                  margin: 0,
                  padding: 12,
                  borderRadius: 12,
                  background: theme.mode === 'dark' ? '#3B1D1D' : '#FEF2F2',
                  border: `1px solid ${theme.mode === 'dark' ? '#7F1D1D' : '#FECACA'}`,
                  color: theme.text,
                  fontFamily: REGULAR,
                  fontSize: 14,
                  lineHeight: 1.45,
                }}
              >
                {failureText(failed, contact)}
              </p>
            )}
          </section>

          <section aria-labelledby="help-answers-title" style={card}>
            <h3 id="help-answers-title" style={sectionTitle}>
              Quick answers
            </h3>
            <QuickAnswer question="I forgot my password" answer="Tap Forgot Password? on the sign-in screen. We email you a code to set a new one.">
              {!signedIn && navigation.canOpen('ForgotPassword') && (
                <button
                  type="button"
                  style={link}
                  onClick={() => {
                    navigation.navigate('ForgotPassword');
                  }}
                >
                  Reset my password
                </button>
              )}
            </QuickAnswer>
            {signedIn && navigation.canOpen('ChangePassword') && (
              <QuickAnswer question="I want to change my password" answer="Go to Settings, then Change password.">
                <button
                  type="button"
                  style={link}
                  onClick={() => {
                    navigation.navigate('ChangePassword');
                  }}
                >
                  Change password
                </button>
              </QuickAnswer>
            )}
            <QuickAnswer
              question="A question has a wrong answer or a typo"
              answer="Tap Flag on the question while you practise, then Send on WhatsApp. It comes to us with the question's details, and we fix it for everyone."
            />
            <QuickAnswer
              question="Can I practise without data?"
              answer="Yes. Subjects you download in Offline downloads can be practised anywhere, and your scores are saved when you're back online."
            />
          </section>

          <footer style={{ display: 'flex', flexDirection: 'column', gap: 8, fontFamily: REGULAR, fontSize: 13, lineHeight: 1.45, color: theme.textSecondary, textAlign: 'center' }}>
            <p style={{ margin: 0 }}>Your messages come with the email on your account and the app&apos;s version, so we can find your account quickly.</p>
            <p style={{ margin: 0 }}>{NOT_AFFILIATED_NOTICE}</p>
          </footer>
        </div>
      </div>
    </div>
  );
}

interface QuickAnswerProps {
  question: string;
  answer: string;
  /** The action link, when the answer has one. */
  children?: ReactNode;
}

function QuickAnswer({ question, answer, children }: QuickAnswerProps) {
  const { theme } = useTheme();
  return (
    <div style={{ padding: '10px 0', borderTop: `1px solid ${theme.border}` }}>
      <h4 style={{ margin: 0, fontFamily: SEMIBOLD, fontSize: 15, color: theme.text }}>{question}</h4>
      <p style={{ margin: '4px 0 0', fontFamily: REGULAR, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary }}>{answer}</p>
      {children && <div style={{ marginTop: 6 }}>{children}</div>}
    </div>
  );
}
