import type { CSSProperties } from 'react';
import { type AnswerTileState, answerTileLook, tileResponds } from './answerTileLook';
import { Icon } from './Icon';
import { QuestionText } from './QuestionText';
import { useTheme } from '../theme/ThemeContext';

export { RIGHT, WRONG, type AnswerTileState } from './answerTileLook';

export interface AnswerTileProps {
  letter: string;
  text: string;
  state?: AnswerTileState;
  onPress?: () => void;
  disabled?: boolean;
}

const BADGE_SIZE = 34;

/** One lettered answer option; after the answer it shows right, wrong or faded. */
export function AnswerTile({ letter, text, state = 'idle', onPress, disabled }: AnswerTileProps) {
  const { theme } = useTheme();
  const look = answerTileLook(state, theme);
  const responds = tileResponds(state, disabled);

  const tile: CSSProperties = {
    display: 'flex',
    flexDirection: 'row',
    alignItems: 'center',
    gap: 12,
    width: '100%',
    minHeight: 56,
    boxSizing: 'border-box',
    padding: '10px 14px',
    border: `1.5px solid ${look.border}`,
    borderRadius: 16,
    background: look.background,
    opacity: look.opacity,
    textAlign: 'left',
    font: 'inherit',
    cursor: responds ? 'pointer' : 'default',
  };
  const badge: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    flexShrink: 0,
    width: BADGE_SIZE,
    height: BADGE_SIZE,
    borderRadius: BADGE_SIZE / 2,
    background: look.badge,
    color: look.markColor,
    fontFamily: 'DMSans-Bold, system-ui, sans-serif',
    fontSize: 15,
  };

  return (
    <button
      type="button"
      style={tile}
      aria-label={`${letter}. ${text}`}
      disabled={!responds}
      onClick={responds ? onPress : undefined}
    >
      <span style={badge} aria-hidden="true" data-mark={look.mark}>
        {look.mark === 'letter' ? letter : <Icon name={look.mark === 'check' ? 'checkmark' : 'close'} size={20} color={look.markColor} />}
      </span>
      {/* The text takes no pointer events of its own: a tap anywhere is the tile's tap. */}
      <span style={{ flex: 1, minWidth: 0, pointerEvents: 'none' }}>
        <QuestionText content={text} fontSize={16} textColor={theme.text} />
      </span>
    </button>
  );
}
