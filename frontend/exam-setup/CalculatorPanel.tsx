import { type CSSProperties, useReducer } from 'react';
import { Icon } from '../shell/widgets/Icon';
import type { ThemePalette } from '../shell/theme/theme';
import { type CalculatorKey, calculatorReducer, charactersThatFit, displayFontSize, INITIAL_CALCULATOR, isOperator } from './calculatorRules';

export interface CalculatorPanelProps {
  /** Nothing is drawn while false; the sum in progress survives, as long as the panel stays mounted. */
  visible: boolean;
  /** Called by the close button. */
  onClose: () => void;
  /** The palette to draw with. */
  theme: ThemePalette;
}

const RED = '#FF5252';
const KEY_HEIGHT = 40;
const GAP = 8;
/** The width the display's text has inside the 240-wide card. */
const DISPLAY_WIDTH = 190;

// Grid placement: four columns; "+" and "=" two rows high, "0" two columns wide.
const KEYS: readonly { key: CalculatorKey; area: string }[] = [
  { key: 'C', area: '1 / 1' },
  { key: '/', area: '1 / 2' },
  { key: 'x', area: '1 / 3' },
  { key: '-', area: '1 / 4' },
  { key: '7', area: '2 / 1' },
  { key: '8', area: '2 / 2' },
  { key: '9', area: '2 / 3' },
  { key: '+', area: '2 / 4 / 4 / 5' },
  { key: '4', area: '3 / 1' },
  { key: '5', area: '3 / 2' },
  { key: '6', area: '3 / 3' },
  { key: '1', area: '4 / 1' },
  { key: '2', area: '4 / 2' },
  { key: '3', area: '4 / 3' },
  { key: '=', area: '4 / 4 / 6 / 5' },
  { key: '0', area: '5 / 1 / 6 / 3' },
  { key: '.', area: '5 / 3' },
];

function keyColours(key: CalculatorKey, theme: ThemePalette): { color: string; background: string; border: string } {
  if (key === 'C') return { color: RED, background: `${RED}1F`, border: 'none' };
  if (key === '=') return { color: '#FFFFFF', background: theme.primaryFill, border: 'none' };
  if (isOperator(key)) return { color: theme.primary, background: `${theme.primary}1A`, border: 'none' };
  // The background colour can be the card's own, so a faint edge shows where the key is.
  return { color: theme.text, background: theme.background, border: `1px solid ${theme.border}` };
}

/**
 * The small calculator that floats over the quiz, at the bottom right above everything else.
 * Keep it mounted and switch `visible`, so that hiding it keeps the display and formula line.
 */
export function CalculatorPanel({ visible, onClose, theme }: CalculatorPanelProps) {
  const [state, dispatch] = useReducer(calculatorReducer, INITIAL_CALCULATOR);
  if (!visible) return null;

  const card: CSSProperties = {
    position: 'fixed',
    right: 20,
    bottom: 120,
    zIndex: 1000,
    width: 240,
    boxSizing: 'border-box',
    padding: 12,
    borderRadius: 16,
    border: `1px solid ${theme.border}`,
    background: theme.card,
    boxShadow: '0 8px 24px rgba(15, 23, 42, 0.18)',
    fontFamily: 'DMSans-Regular, system-ui, sans-serif',
  };
  // One line that keeps its end in view: what overflows is cut on the left, where the oldest part is.
  const oneLine: CSSProperties = { display: 'flex', justifyContent: 'flex-end', overflow: 'hidden', whiteSpace: 'nowrap' };

  return (
    // Marked as a floating panel, so the desktop scroll buttons keep off it.
    <section aria-label="Calculator" data-floating-panel="" style={card}>
      <header style={{ display: 'flex', alignItems: 'center', gap: 8, marginBottom: 10 }}>
        <Icon name="calculator" size={18} color={theme.primary} />
        <span style={{ flex: 1, fontFamily: 'DMSans-SemiBold, system-ui, sans-serif', fontSize: 15, color: theme.text }}>Calculator</span>
        <button
          type="button"
          aria-label="Close calculator"
          onClick={onClose}
          style={{ display: 'flex', padding: 0, border: 'none', background: 'transparent', color: theme.textSecondary, cursor: 'pointer' }}
        >
          <Icon name="close-circle" size={22} />
        </button>
      </header>
      <div style={{ textAlign: 'right', padding: '8px 10px', marginBottom: 10, borderRadius: 10, background: theme.background, border: `1px solid ${theme.border}` }}>
        <div data-testid="calculator-line" style={{ ...oneLine, minHeight: 16, fontSize: 12, color: theme.textSecondary }}>
          <span style={{ flexShrink: 0 }}>{state.line}</span>
        </div>
        <output
          aria-label="Calculator display"
          style={{ ...oneLine, fontFamily: 'DMSans-Bold, system-ui, sans-serif', fontWeight: 700, fontSize: displayFontSize(state.display, 26, charactersThatFit(DISPLAY_WIDTH, 26), 12), color: theme.text }}
        >
          <span style={{ flexShrink: 0 }}>{state.display}</span>
        </output>
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(4, 1fr)', gridAutoRows: KEY_HEIGHT, gap: GAP }}>
        {KEYS.map(({ key, area }) => (
          <button
            key={key}
            type="button"
            onClick={() => {
              dispatch({ key, variant: 'panel' });
            }}
            style={{
              gridArea: area,
              borderRadius: 10,
              fontFamily: 'DMSans-SemiBold, system-ui, sans-serif',
              fontSize: 17,
              cursor: 'pointer',
              ...keyColours(key, theme),
            }}
          >
            {key}
          </button>
        ))}
      </div>
    </section>
  );
}
