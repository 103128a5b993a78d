// The Home tab's own blocks: the header, the banners of guests and of offline students, the
// mock-exam panel, the study tools, the community cards and this week's summary.
import type { CSSProperties, ReactNode } from 'react';
import { Mascot } from '../shell/mascot/Mascot';
import { Icon, type IconName } from '../shell/widgets/Icon';
import { FONT } from '../shell/theme/theme';
import { useTheme } from '../shell/theme/ThemeContext';
import { ALWAYS_LISTED, type HomeTool, lockedForGuest, type ToolKey } from './homeRules';

const FACES = { Regular: FONT.regular, Medium: FONT.medium, SemiBold: FONT.semiBold, Bold: FONT.bold } as const;
const font = (face: keyof typeof FACES) => FACES[face];

export function useCardStyle(): CSSProperties {
  const { theme } = useTheme();
  return { background: theme.card, border: `1px solid ${theme.border}`, borderRadius: 16, padding: 16, color: theme.text, boxSizing: 'border-box', width: '100%' };
}

const plainButton: CSSProperties = { border: 'none', background: 'transparent', padding: 0, cursor: 'pointer', font: 'inherit', color: 'inherit', textAlign: 'left' };

export interface HomeHeaderProps {
  greeting: string;
  name: string;
  onHelp?: () => void;
  onNotifications?: () => void;
}

export function HomeHeader({ greeting, name, onHelp, onNotifications }: HomeHeaderProps) {
  const { theme } = useTheme();
  const iconButton: CSSProperties = { ...plainButton, width: 40, height: 40, borderRadius: 20, display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.card, border: `1px solid ${theme.border}` };
  return (
    <header style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '16px 20px 8px' }}>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ color: theme.textSecondary, fontFamily: font('Medium'), fontSize: 14 }}>{greeting}</div>
        <h1 title={name === '' ? undefined : name} style={{ margin: 0, fontFamily: font('Bold'), fontSize: 24, color: theme.text, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{name === '' ? 'Welcome' : name}</h1>
      </div>
      {onHelp && (
        <button type="button" aria-label="Help and support" title="Help and support" onClick={onHelp} style={iconButton}>
          <Icon name="help-circle-outline" size={20} color={theme.text} />
        </button>
      )}
      {onNotifications && (
        <button type="button" aria-label="Notifications" title="Notifications" onClick={onNotifications} style={iconButton}>
          <Icon name="notifications-outline" size={20} color={theme.text} />
        </button>
      )}
    </header>
  );
}

/** A full-width card that is one button: the guest and offline banners. */
export function NoticeBanner({ icon, title, text, onPress }: { icon: IconName; title: string; text: string; onPress: () => void }) {
  const { theme } = useTheme();
  const card = useCardStyle();
  return (
    <button type="button" onClick={onPress} style={{ ...plainButton, ...card, display: 'flex', gap: 12, alignItems: 'center', background: theme.tint, borderColor: theme.primary }}>
      <Icon name={icon} size={22} color={theme.primary} />
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ display: 'block', fontFamily: font('Bold'), fontSize: 15 }}>{title}</span>
        <span style={{ display: 'block', color: theme.textSecondary, fontFamily: font('Regular'), fontSize: 13, marginTop: 2 }}>{text}</span>
      </span>
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </button>
  );
}

export function MockExamPanel({ onExam, onPractice }: { onExam: () => void; onPractice: () => void }) {
  const { theme } = useTheme();
  const panel: CSSProperties = { borderRadius: 16, padding: 20, color: '#FFFFFF', background: 'linear-gradient(135deg, #1E3A8A, #2563EB)', boxSizing: 'border-box', width: '100%' };
  const button: CSSProperties = { ...plainButton, padding: '10px 16px', borderRadius: 12, fontFamily: font('Bold'), fontSize: 14, textAlign: 'center' };
  return (
    <section aria-labelledby="home-mock-title" style={panel}>
      <div style={{ fontFamily: font('Bold'), fontSize: 11, letterSpacing: 1.2, opacity: 0.85 }}>JAMB CBT</div>
      <h2 id="home-mock-title" style={{ margin: '6px 0 4px', fontFamily: font('Bold'), fontSize: 20 }}>Ready for a mock exam?</h2>
      <p style={{ margin: 0, fontFamily: font('Regular'), fontSize: 14, opacity: 0.9 }}>Timed like the real thing. Pick your subjects and how long.</p>
      <div style={{ display: 'flex', gap: 10, marginTop: 14, flexWrap: 'wrap' }}>
        <button type="button" onClick={onExam} style={{ ...button, background: '#FFFFFF', color: theme.primaryDark }}>Start mock exam</button>
        <button type="button" onClick={onPractice} style={{ ...button, color: '#FFFFFF', border: '1px solid rgba(255,255,255,0.6)' }}>Practice instead</button>
      </div>
    </section>
  );
}

const TOOL_ICONS: Record<Exclude<ToolKey, 'vale'>, IconName> = {
  past: 'school-outline',
  flashcards: 'layers-outline',
  notes: 'document-text-outline',
  videos: 'play-circle-outline',
  snap: 'camera-outline',
  literature: 'book-outline',
  leaderboard: 'trophy-outline',
  performance: 'bar-chart-outline',
};

export interface StudyToolsProps {
  tools: readonly HomeTool[];
  wide: boolean;
  showAll: boolean;
  isGuest: boolean;
  onToggle: () => void;
  onPress: (tool: HomeTool) => void;
}

export function StudyTools({ tools, wide, showAll, isGuest, onToggle, onPress }: StudyToolsProps) {
  const { theme } = useTheme();
  const listed = wide || showAll ? tools : tools.slice(0, ALWAYS_LISTED);
  const hasMore = !wide && tools.length > ALWAYS_LISTED;
  const tile: CSSProperties = { ...plainButton, position: 'relative', display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 8, padding: '14px 6px', borderRadius: 14, background: theme.card, border: `1px solid ${theme.border}`, textAlign: 'center', minWidth: 0 };
  return (
    <section aria-labelledby="home-tools-title">
      <div style={{ display: 'flex', alignItems: 'baseline', justifyContent: 'space-between', marginBottom: 10 }}>
        <h2 id="home-tools-title" style={{ margin: 0, fontFamily: font('Bold'), fontSize: 17, color: theme.text }}>Study tools</h2>
        {hasMore && (
          <button type="button" onClick={onToggle} style={{ ...plainButton, color: theme.primary, fontFamily: font('SemiBold'), fontSize: 14 }}>
            {showAll ? 'Show less' : 'See all'}
          </button>
        )}
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: `repeat(${wide ? '4' : '3'}, minmax(0, 1fr))`, gap: 10 }}>
        {listed.map((tool) => (
          <button key={tool.key} type="button" onClick={() => { onPress(tool); }} style={tile} data-tool={tool.key}>
            <span style={{ width: 44, height: 44, borderRadius: 14, background: theme.tint, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
              {tool.key === 'vale' ? (
                // The figure stands in for the tool's icon: the tile's name is its title alone.
                <span aria-hidden="true" style={{ display: 'flex' }}>
                  <Mascot size={36} animate={false} />
                </span>
              ) : (
                <Icon name={TOOL_ICONS[tool.key]} size={22} color={theme.primary} />
              )}
            </span>
            <span
              style={{ fontFamily: font('SemiBold'), fontSize: 13, color: theme.text, lineHeight: '16px', maxHeight: wide ? 32 : 16, overflow: 'hidden', wordBreak: 'break-word', ...(wide ? {} : { whiteSpace: 'nowrap', textOverflow: 'ellipsis', maxWidth: '100%' }) }}
            >
              {tool.title}
            </span>
            {isGuest && lockedForGuest(tool) && (
              <span aria-label="Needs an account" style={{ position: 'absolute', top: 8, right: 8 }}>
                <Icon name="lock-closed" size={12} color={theme.textSecondary} />
              </span>
            )}
          </button>
        ))}
      </div>
    </section>
  );
}

export interface CommunityCardProps {
  icon: IconName;
  title: string;
  text: string;
  label: string;
  onPress: () => void;
}

export function CommunityCard({ icon, title, text, label, onPress }: CommunityCardProps) {
  const { theme } = useTheme();
  const card = useCardStyle();
  return (
    <button type="button" aria-label={label} onClick={onPress} style={{ ...plainButton, ...card, display: 'flex', gap: 12, alignItems: 'flex-start' }}>
      <span style={{ width: 40, height: 40, flexShrink: 0, borderRadius: 12, background: theme.tint, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
        <Icon name={icon} size={20} color={theme.primary} />
      </span>
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ display: 'block', fontFamily: font('Bold'), fontSize: 15 }}>{title}</span>
        <span style={{ display: 'block', color: theme.textSecondary, fontFamily: font('Regular'), fontSize: 13, marginTop: 3, lineHeight: 1.35 }}>{text}</span>
      </span>
    </button>
  );
}

export function StandingLine({ line, onBreakdown }: { line: string; onBreakdown?: () => void }) {
  const { theme } = useTheme();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 10, justifyContent: 'space-between', flexWrap: 'wrap', marginTop: 10 }}>
      <span style={{ color: theme.textSecondary, fontFamily: font('Medium'), fontSize: 13 }}>{line}</span>
      {onBreakdown && (
        <button type="button" onClick={onBreakdown} style={{ ...plainButton, color: theme.primary, fontFamily: font('SemiBold'), fontSize: 13 }}>
          Full breakdown
        </button>
      )}
    </div>
  );
}

export function Column({ children, style }: { children: ReactNode; style?: CSSProperties }) {
  return <div style={{ display: 'flex', flexDirection: 'column', gap: 16, minWidth: 0, ...style }}>{children}</div>;
}
