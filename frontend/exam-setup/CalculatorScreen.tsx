import { type CSSProperties, useLayoutEffect, useReducer, useRef, useState } from 'react';
import type { ScreenProps } from '../shell/navigation/StackNavigator';
import { ScreenHeader } from '../shell/widgets/ScreenHeader';
import { useTheme } from '../shell/theme/ThemeContext';
import type { ThemePalette } from '../shell/theme/theme';
import { type CalculatorKey, calculatorKeySize, calculatorReducer, charactersThatFit, displayFontSize, INITIAL_CALCULATOR, isOperator, SCREEN_KEY_GAP } from './calculatorRules';

const ROWS: readonly (readonly CalculatorKey[])[] = [
  ['C', '±', '%', '÷'],
  ['7', '8', '9', '×'],
  ['4', '5', '6', '-'],
  ['1', '2', '3', '+'],
  ['0', '.', '='],
];

function keyColours(key: CalculatorKey, theme: ThemePalette): { color: string; background: string; border: string } {
  if (key === 'C' || key === '±' || key === '%') return { color: '#000000', background: '#D1D5DB', border: 'none' };
  if (key === '=' || isOperator(key)) return { color: '#FFFFFF', background: theme.primaryFill, border: 'none' };
  // The card colour can be the screen's own, so a faint edge shows where the key is.
  return { color: theme.text, background: theme.card, border: `1px solid ${theme.border}` };
}

/** The full-screen calculator, with a sign and a per-cent key. */
export function CalculatorScreen({ navigation }: ScreenProps<'Calculator'>) {
  const { theme } = useTheme();
  const [state, dispatch] = useReducer(calculatorReducer, INITIAL_CALCULATOR);
  const frame = useRef<HTMLDivElement>(null);
  // Measured once, when the screen opens, like the keypad of a phone.
  const [keySize, setKeySize] = useState(() => calculatorKeySize(window.innerWidth, window.innerHeight));
  useLayoutEffect(() => {
    const box = frame.current?.getBoundingClientRect();
    if (box && box.width > 0 && box.height > 0) setKeySize(calculatorKeySize(box.width, box.height));
  }, []);

  const screen: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, background: theme.background };
  // One line that keeps its end in view: what overflows is cut on the left, where the oldest part is.
  const oneLine: CSSProperties = { display: 'flex', justifyContent: 'flex-end', margin: 0, overflow: 'hidden', whiteSpace: 'nowrap', width: '100%' };

  return (
    <div style={screen}>
      <ScreenHeader
        title="Calculator"
        showBack
        onBack={() => {
          navigation.goBack();
        }}
      />
      <div ref={frame} style={{ flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, padding: `0 24px ${String(SCREEN_KEY_GAP + 10)}px` }}>
        <div style={{ flex: 1, display: 'flex', flexDirection: 'column', justifyContent: 'flex-end', alignItems: 'flex-end', alignSelf: 'center', width: keySize * 4 + SCREEN_KEY_GAP * 3, maxWidth: '100%', minHeight: 0, paddingBottom: 16 }}>
          <p data-testid="calculator-line" style={{ ...oneLine, minHeight: 24, fontSize: 20, opacity: 0.7, color: theme.text, fontFamily: 'DMSans-Regular, system-ui, sans-serif' }}>
            <span style={{ flexShrink: 0 }}>{state.line}</span>
          </p>
          <output
            aria-label="Calculator display"
            style={{ ...oneLine, fontSize: displayFontSize(state.display, 64, charactersThatFit(keySize * 4 + SCREEN_KEY_GAP * 3, 64)), fontWeight: 700, color: theme.text, fontFamily: 'DMSans-Bold, system-ui, sans-serif' }}
          >
            <span style={{ flexShrink: 0 }}>{state.display}</span>
          </output>
        </div>
        <div style={{ display: 'flex', flexDirection: 'column', gap: SCREEN_KEY_GAP, alignItems: 'center' }}>
          {ROWS.map((row) => (
            <div key={row.join('')} style={{ display: 'flex', gap: SCREEN_KEY_GAP }}>
              {row.map((key) => (
                <button
                  key={key}
                  type="button"
                  onClick={() => {
                    dispatch({ key, variant: 'screen' });
                  }}
                  style={{
                    width: key === '0' ? keySize * 2 + SCREEN_KEY_GAP : keySize,
                    height: keySize,
                    borderRadius: keySize / 2,
                    fontSize: Math.round(keySize * 0.36),
                    fontFamily: 'DMSans-SemiBold, system-ui, sans-serif',
                    cursor: 'pointer',
                    ...keyColours(key, theme),
                  }}
                >
                  {key}
                </button>
              ))}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
