import type { CSSProperties } from 'react';
import { MASCOT_COPY, MASCOT_NAME } from '../shell/mascot/mascotCopy';
import { openLink } from '../shell/outsideLinks';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { Spinner } from '../shell/widgets/Spinner';
import { clampLines } from '../shell/theme/clampLines';
import type { CutoffResult, CutoffStatus } from './admissionService';
import { CACHE_NOTE, courseLine, GAP_CAVEAT, gapMessageFor, sourceLine } from './cutoffCardRules';

export interface CutoffCardProps {
  /** The lookup's outcome; absent while it runs. */
  result?: CutoffResult | null;
  universityName?: string | null;
  courseName?: string | null;
  practiceAveragePercent?: number | null;
  onRetry?: () => void;
}

const GREEN = '#10B981';

const STATUS_ICON: Record<Exclude<CutoffStatus, 'verified'>, IconName> = {
  unverified: 'hourglass-outline',
  offline: 'cloud-offline-outline',
  unavailable: 'help-circle-outline',
};

export const SAVED_EITHER_WAY = `${MASCOT_NAME} has saved your target either way, and will show you the mark the moment it's confirmed.`;

const twoLines = clampLines(2);

/** The published cut-off of the chosen course, or why there is none, and the gap to the practice average. */
export function CutoffCard({ result, universityName, courseName, practiceAveragePercent, onRetry }: CutoffCardProps) {
  const { theme } = useTheme();
  const card: CSSProperties = { borderRadius: 16, padding: 16, border: `1px solid ${theme.border}`, background: theme.card };
  const note: CSSProperties = { margin: 0, fontFamily: FONT.regular, fontSize: 14, lineHeight: 1.45, color: theme.textSecondary };
  const line = courseLine(courseName, universityName);
  const heading = line === '' ? null : <p title={line} style={{ ...twoLines, margin: 0, fontFamily: FONT.semiBold, fontSize: 15, color: theme.text }}>{line}</p>;

  if (!result) {
    return (
      <section style={{ ...card, display: 'flex', alignItems: 'center', gap: 12 }}>
        <Spinner label="Looking up your target" color={theme.primary} size={22} />
        <span style={{ fontFamily: FONT.regular, fontSize: 14, color: theme.textSecondary }}>Looking up your target…</span>
      </section>
    );
  }

  const data = result.data;
  if (result.status === 'verified' && data) {
    const source = sourceLine(data.source);
    const sourceUrl = source?.url ?? null;
    const gap = gapMessageFor(data, practiceAveragePercent, courseName);
    const extras: [string, number][] = [];
    if (data.postUtmeCutoff !== null) extras.push(['Post-UTME', data.postUtmeCutoff]);
    if (data.aggregateCutoff !== null) extras.push(['Aggregate', data.aggregateCutoff]);
    const ahead = gap?.tone === 'ahead';
    return (
      <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
        <section aria-label="Your cut-off mark" style={{ ...card, background: theme.tint, border: `1px solid ${theme.primary}`, display: 'flex', flexDirection: 'column', gap: 10 }}>
          {heading}
          <div style={{ display: 'flex', alignItems: 'baseline', gap: 10, flexWrap: 'wrap' }}>
            <span style={{ fontFamily: FONT.bold, fontSize: 44, lineHeight: 1, color: theme.primary }}>{data.jambCutoff === null ? '—' : String(data.jambCutoff)}</span>
            <span style={{ display: 'flex', flexDirection: 'column' }}>
              <span style={{ fontFamily: FONT.medium, fontSize: 14, color: theme.text }}>UTME mark</span>
              {data.year !== null && <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{`${String(data.year)} admissions`}</span>}
            </span>
          </div>
          {extras.length > 0 && (
            <div style={{ display: 'flex', gap: 24 }}>
              {extras.map(([label, value]) => (
                <div key={label} style={{ display: 'flex', flexDirection: 'column' }}>
                  <span style={{ fontFamily: FONT.bold, fontSize: 20, color: theme.text }}>{String(value)}</span>
                  <span style={{ fontFamily: FONT.regular, fontSize: 13, color: theme.textSecondary }}>{label}</span>
                </div>
              ))}
            </div>
          )}
          {source !== null &&
            (sourceUrl !== null ? (
              <button
                type="button"
                onClick={() => {
                  void openLink(sourceUrl, 'web');
                }}
                style={{ display: 'flex', alignItems: 'center', gap: 6, padding: 0, border: 'none', background: 'transparent', color: theme.primary, fontFamily: FONT.medium, fontSize: 13, textAlign: 'left', cursor: 'pointer' }}
              >
                <Icon name="shield-checkmark" size={16} />
                <span>{source.text}</span>
              </button>
            ) : (
              <p style={{ display: 'flex', alignItems: 'center', gap: 6, margin: 0, color: theme.textSecondary, fontFamily: FONT.medium, fontSize: 13 }}>
                <Icon name="shield-checkmark" size={16} color={theme.primary} />
                <span>{source.text}</span>
              </p>
            ))}
          {result.source === 'cache' && <p style={{ ...note, fontSize: 13 }}>{CACHE_NOTE}</p>}
        </section>
        <p style={note}>{MASCOT_COPY.target.body.verified}</p>
        {gap !== null && (
          <section aria-label="How close you are" style={{ ...card, display: 'flex', gap: 12, border: `1px solid ${ahead ? GREEN : theme.border}` }}>
            <Icon name={ahead ? 'trending-up' : 'flag-outline'} size={24} color={ahead ? GREEN : theme.primary} />
            <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 4 }}>
              <p style={{ margin: 0, fontFamily: FONT.bold, fontSize: 16, color: theme.text }}>{gap.headline}</p>
              <p style={{ ...note, color: theme.text }}>{gap.body}</p>
              <p style={{ ...note, fontSize: 12 }}>{GAP_CAVEAT}</p>
            </div>
          </section>
        )}
      </div>
    );
  }

  const status: Exclude<CutoffStatus, 'verified'> = result.status === 'unverified' || result.status === 'offline' ? result.status : 'unavailable';
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      <section aria-label="Your cut-off mark" style={{ ...card, display: 'flex', flexDirection: 'column', gap: 10 }}>
        {heading}
        <div style={{ display: 'flex', gap: 12 }}>
          <Icon name={STATUS_ICON[status]} size={24} color={theme.primary} />
          <p style={{ ...note, flex: 1, color: theme.text }}>{MASCOT_COPY.target.body[status]}</p>
        </div>
        {status === 'offline' && onRetry && (
          <button
            type="button"
            onClick={onRetry}
            style={{ alignSelf: 'flex-start', display: 'inline-flex', alignItems: 'center', gap: 6, padding: '8px 14px', borderRadius: 10, border: `1px solid ${theme.primary}`, background: 'transparent', color: theme.primary, fontFamily: FONT.medium, fontSize: 14, cursor: 'pointer' }}
          >
            <Icon name="refresh" size={16} />
            Try again
          </button>
        )}
      </section>
      <p style={note}>{SAVED_EITHER_WAY}</p>
    </div>
  );
}
