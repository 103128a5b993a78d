// Colours of the ranked rows (leaderboard and challenge standings) that keep their small text
// readable: the grey and the amber of the light theme are too faint on the own row's tint.
import type { ThemePalette } from '../shell/theme/theme';

/** The secondary text of a row; darker on the student's own row in the light theme. */
export const rowMuted = (theme: ThemePalette, own: boolean): string => (own && theme.mode === 'light' ? '#475569' : theme.textSecondary);

/** The amber of the top three ranks, a deeper shade on light backgrounds. */
export const rankAmber = (theme: ThemePalette): string => (theme.mode === 'light' ? '#B45309' : '#F59E0B');
