// How an answer tile looks in each state, against the current palette.
import type { ThemePalette } from '../theme/theme';

export type AnswerTileState = 'idle' | 'right' | 'wrong' | 'faded';

/** Feedback colours, also for screens that colour their own feedback the same way. */
export const RIGHT = '#16A34A';
export const WRONG = '#DC2626';

export interface AnswerTileLook {
  border: string;
  background: string;
  badge: string;
  /** What the badge shows: the tile's letter, a check mark or a cross. */
  mark: 'letter' | 'check' | 'cross';
  /** The badge letter's colour; marks are white. */
  markColor: string;
  opacity: number;
}

export function answerTileLook(state: AnswerTileState, theme: ThemePalette): AnswerTileLook {
  const dark = theme.mode === 'dark';
  switch (state) {
    case 'right':
      return { border: RIGHT, background: dark ? '#052E16' : '#F0FDF4', badge: RIGHT, mark: 'check', markColor: '#FFFFFF', opacity: 1 };
    case 'wrong':
      return { border: WRONG, background: dark ? '#450A0A' : '#FEF2F2', badge: WRONG, mark: 'cross', markColor: '#FFFFFF', opacity: 1 };
    case 'idle':
    case 'faded':
      return {
        border: theme.border,
        background: theme.card,
        badge: theme.tint,
        mark: 'letter',
        markColor: theme.primaryDark,
        opacity: state === 'faded' ? 0.45 : 1,
      };
  }
}

/** Only an idle tile that is not disabled takes a tap. */
export function tileResponds(state: AnswerTileState, disabled: boolean | undefined): boolean {
  return state === 'idle' && disabled !== true;
}
