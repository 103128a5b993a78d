import { type CSSProperties, useState } from 'react';
import { FONT } from '../../shell/theme/theme';
import { useTheme } from '../../shell/theme/ThemeContext';
import { useLatestRequest } from '../../shell/useLatestRequest';
import { Icon } from '../../shell/widgets/Icon';
import { Spinner } from '../../shell/widgets/Spinner';
import { PICTURE_SOURCES, type PictureSource, sourcesLine } from '../data/pictureSources';
import { CreditsSheet } from './CreditsSheet';
import { type LicenceParagraph, licenceParagraphs } from './licenceText';

export interface SourceCreditsProps {
  sources?: readonly PictureSource[];
  onClose: () => void;
}

const INTRO = 'The flags, map outlines and country facts in this game were shared freely by the people who made them. Their licences ask that their notices come with the app: open one to read it.';

type Licence = { state: 'loading' } | { state: 'ready'; paragraphs: LicenceParagraph[] } | { state: 'failed' };

/** The country game's credits: where its pictures and facts come from, each licence readable in the app. */
export function SourceCredits({ sources = PICTURE_SOURCES, onClose }: SourceCreditsProps) {
  const { theme } = useTheme();
  const [reading, setReading] = useState<PictureSource | null>(null);
  const [licence, setLicence] = useState<Licence>({ state: 'loading' });
  const run = useLatestRequest();

  const load = (source: PictureSource) => {
    setLicence({ state: 'loading' });
    void run(
      () => source.loadLicence(),
      (text) => {
        setLicence({ state: 'ready', paragraphs: licenceParagraphs(text) });
      },
      () => {
        setLicence({ state: 'failed' });
      },
    );
  };
  const open = (source: PictureSource) => {
    setReading(source);
    load(source);
  };

  const small: CSSProperties = { margin: 0, fontFamily: FONT.regular, fontSize: 14, lineHeight: 1.5, color: theme.textSecondary };
  const link: CSSProperties = { display: 'inline-flex', alignItems: 'center', gap: 4, marginTop: 8, padding: 0, border: 'none', background: 'none', fontFamily: FONT.semiBold, fontSize: 14, color: theme.primary, cursor: 'pointer', textAlign: 'left' };

  if (reading) {
    return (
      <CreditsSheet
        title={reading.licence}
        onClose={onClose}
        back={{
          label: 'Back to credits',
          onPress: () => {
            setReading(null);
          },
        }}
      >
        <p style={{ ...small, margin: '10px 0 16px' }}>{`The ${reading.part.toLowerCase()} in this game are shared under this licence. It is shown here as it came with them.`}</p>
        {licence.state === 'loading' && (
          <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
            <Spinner label="Opening the licence" color={theme.primary} />
            <p style={small}>Opening the licence…</p>
          </div>
        )}
        {licence.state === 'failed' && (
          <div role="alert" style={{ display: 'flex', flexDirection: 'column', alignItems: 'flex-start', gap: 10 }}>
            <p style={{ ...small, color: theme.text }}>The licence didn't open. Try again, and if it still doesn't, restart the app.</p>
            <button
              type="button"
              onClick={() => {
                load(reading);
              }}
              style={{ minHeight: 44, padding: '0 20px', border: 'none', borderRadius: 12, background: theme.primaryFill, color: '#FFFFFF', fontFamily: FONT.semiBold, fontSize: 15, cursor: 'pointer' }}
            >
              Try again
            </button>
          </div>
        )}
        {licence.state === 'ready' && (
          <div data-testid="licence-text" style={{ padding: 16, borderRadius: 14, border: `1px solid ${theme.border}`, background: theme.card }}>
            {licence.paragraphs.map((paragraph, at) => (
              <p
                // A licence's paragraphs are fixed text; their position is what they are.
                key={at}
                style={{
                  margin: at === 0 ? 0 : '10px 0 0',
                  paddingLeft: paragraph.kind === 'item' ? 16 : 0,
                  fontFamily: paragraph.kind === 'heading' ? FONT.bold : FONT.regular,
                  fontSize: paragraph.kind === 'heading' ? 15 : 13,
                  lineHeight: 1.55,
                  color: theme.text,
                }}
              >
                {paragraph.text}
              </p>
            ))}
          </div>
        )}
      </CreditsSheet>
    );
  }

  return (
    <CreditsSheet title="Credits" onClose={onClose}>
      <p style={{ ...small, margin: '10px 0 8px' }}>{INTRO}</p>
      {sources.map((source) => (
        <section key={source.packageName} aria-label={source.part} style={{ padding: '14px 0', borderBottom: `1px solid ${theme.border}` }}>
          <h3 style={{ margin: '0 0 2px', fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{source.part}</h3>
          <p style={small}>{source.about}</p>
          <button
            type="button"
            style={link}
            onClick={() => {
              open(source);
            }}
          >
            {`Read the ${source.licence}`}
            <Icon name="chevron-forward" size={16} color={theme.primary} />
          </button>
        </section>
      ))}
      <p style={{ ...small, marginTop: 16, fontSize: 12 }}>{`Sources: ${sourcesLine(sources)}`}</p>
    </CreditsSheet>
  );
}
