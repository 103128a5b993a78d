import type { CSSProperties } from 'react';
import { useTheme } from '../../shell/theme/ThemeContext';
import type { ThemePalette } from '../../shell/theme/theme';
import { Icon } from '../../shell/widgets/Icon';
import { AMBER, cardBox, eyebrow, FONT } from './cardLook';
import { DAILY_QUESTION_GOAL, type WeekDot, weekView } from './homeCardRules';

export interface WeekStripProps {
  /** The dashboard's `week` (a `DashboardWeek`), read without trusting its shape. */
  week: unknown;
  questionsToday?: number;
  streak?: number;
  goal?: number;
}

const DOT = 32;

function dotLook(dot: WeekDot, theme: ThemePalette): CSSProperties {
  const base: CSSProperties = { display: 'flex', alignItems: 'center', justifyContent: 'center', width: DOT, height: DOT, boxSizing: 'border-box', borderRadius: DOT / 2 };
  switch (dot.state) {
    case 'done':
      return { ...base, background: theme.primaryFill, color: '#FFFFFF' };
    case 'today':
      return { ...base, border: `2px solid ${theme.primary}`, color: theme.primary, fontFamily: FONT.bold, fontSize: 12 };
    case 'future':
      return { ...base, border: `2px dashed ${theme.border}` };
    case 'empty':
      return { ...base, border: `2px solid ${theme.border}` };
  }
}

/** This week's study days and the daily question goal. */
export function WeekStrip({ week, questionsToday = 0, streak = 0, goal = DAILY_QUESTION_GOAL }: WeekStripProps) {
  const { theme } = useTheme();
  const view = weekView(week, questionsToday, streak, goal);
  if (!view) return null;

  return (
    <section style={{ ...cardBox(theme), display: 'flex', flexDirection: 'column', gap: 12 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <p style={eyebrow(theme)}>THIS WEEK</p>
          <p style={{ margin: '2px 0 0', fontFamily: FONT.bold, fontSize: 17 }}>{view.headline}</p>
        </div>
        {view.streak > 0 && (
          <span
            style={{ display: 'inline-flex', alignItems: 'center', gap: 4, padding: '4px 10px', borderRadius: 999, background: theme.tint, fontFamily: FONT.bold, fontSize: 14 }}
          >
            <Icon name="flame" size={16} color={AMBER} />
            {view.streak}
          </span>
        )}
      </div>

      <ol style={{ display: 'flex', justifyContent: 'space-between', gap: 4, margin: 0, padding: 0, listStyle: 'none' }}>
        {view.dots.map((dot, index) => (
          // The days have no ids of their own; their place in the week is their identity.
          <li key={index} aria-label={dot.label} data-state={dot.state} style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 6 }}>
            <span aria-hidden="true" style={dotLook(dot, theme)}>
              {dot.state === 'done' && <Icon name="checkmark" size={16} />}
              {dot.state === 'today' && dot.count}
            </span>
            <span aria-hidden="true" style={{ fontFamily: dot.isToday ? FONT.bold : FONT.medium, fontSize: 12, color: dot.isToday ? theme.primary : theme.textSecondary }}>
              {dot.letter}
            </span>
          </li>
        ))}
      </ol>

      <p style={{ margin: 0, color: theme.textSecondary, fontSize: 14 }}>{view.foot}</p>
    </section>
  );
}
