// The four-function calculators' keys as a reducer. The floating panel and the full screen share
// the arithmetic and differ only in how the formula line above the display is written and in the
// screen's extra sign and per-cent keys.

/** "panel" floats over a quiz; "screen" is the full calculator screen. */
export type CalculatorVariant = 'panel' | 'screen';

export type Digit = '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9';
/** The panel's operator labels are "x" and "/", the screen's "×" and "÷". */
export type Operator = '+' | '-' | 'x' | '/' | '×' | '÷';
export type CalculatorKey = Digit | Operator | '.' | '=' | 'C' | '±' | '%';

export interface CalculatorState {
  display: string;
  /** The formula line above the display. */
  line: string;
  accumulator: number | null;
  pending: Operator | null;
  /** The next digit starts a new number. */
  fresh: boolean;
}

export interface CalculatorAction {
  key: CalculatorKey;
  variant: CalculatorVariant;
}

export const INITIAL_CALCULATOR: Readonly<CalculatorState> = Object.freeze({ display: '0', line: '', accumulator: null, pending: null, fresh: false });

const OPERATORS: readonly string[] = ['+', '-', 'x', '/', '×', '÷'] satisfies Operator[];

export function isOperator(key: string): key is Operator {
  return OPERATORS.includes(key);
}

const isDigit = (key: string): key is Digit => key.length === 1 && key >= '0' && key <= '9';

/** A result as the shortest decimal text that reads back as the same number ("Infinity" for 1 / 0). */
export function formatNumber(value: number): string {
  return String(value);
}

/** The display read as a number; a bare point (a number being typed) reads as 0. */
export function readDisplay(display: string): number {
  if (display === '.' || display === '-.') return 0;
  return Number(display);
}

export function applyOperator(operator: Operator, left: number, right: number): number {
  switch (operator) {
    case '+':
      return left + right;
    case '-':
      return left - right;
    case 'x':
    case '×':
      return left * right;
    case '/':
    case '÷':
      return left / right;
  }
}

// The panel's line restarts after "=" because it still shows "=", the screen's because the
// state is that of a finished sum (fresh with nothing pending).
function afterEquals(state: CalculatorState, variant: CalculatorVariant): boolean {
  return variant === 'panel' ? state.line.includes('=') : state.fresh && state.pending === null;
}

function pressDigit(state: CalculatorState, digit: Digit, variant: CalculatorVariant): CalculatorState {
  const display = state.fresh || state.display === '0' ? digit : state.display + digit;
  const line = afterEquals(state, variant) ? digit : state.line + digit;
  return { ...state, display, line, fresh: false };
}

function pressPoint(state: CalculatorState, variant: CalculatorVariant): CalculatorState {
  // A fresh number starts as "." on the panel and "0." on the screen.
  const start = variant === 'panel' ? '.' : '0.';
  if (state.fresh) {
    const line = afterEquals(state, variant) ? start : state.line + start;
    return { ...state, display: start, line, fresh: false };
  }
  if (state.display.includes('.')) return state;
  const line = afterEquals(state, variant) ? '.' : `${state.line}.`;
  return { ...state, display: `${state.display}.`, line };
}

function pressOperator(state: CalculatorState, operator: Operator, variant: CalculatorVariant): CalculatorState {
  const operand = readDisplay(state.display);
  let display = state.display;
  let accumulator: number;
  if (state.accumulator === null || state.pending === null) {
    accumulator = operand;
  } else {
    accumulator = applyOperator(state.pending, state.accumulator, operand);
    display = formatNumber(accumulator);
  }
  const line = variant === 'panel' ? `${display} ${operator} ` : `${state.line} ${operator} `;
  return { display, line, accumulator, pending: operator, fresh: true };
}

function pressEquals(state: CalculatorState, variant: CalculatorVariant): CalculatorState {
  if (state.accumulator === null || state.pending === null) return state;
  const display = formatNumber(applyOperator(state.pending, state.accumulator, readDisplay(state.display)));
  const line = variant === 'panel' ? `${state.line} = ` : `${state.line}= ${display}`;
  return { display, line, accumulator: null, pending: null, fresh: true };
}

function pressSign(state: CalculatorState): CalculatorState {
  if (state.display === '0') return state;
  const display = state.display.startsWith('-') ? state.display.slice(1) : `-${state.display}`;
  return { ...state, display, line: display };
}

function pressPercent(state: CalculatorState): CalculatorState {
  const display = formatNumber(readDisplay(state.display) / 100);
  return { ...state, display, line: display };
}

/** The state after one key. The sign and per-cent keys exist on the screen only. */
export function calculatorReducer(state: CalculatorState, { key, variant }: CalculatorAction): CalculatorState {
  if (isDigit(key)) return pressDigit(state, key, variant);
  if (isOperator(key)) return pressOperator(state, key, variant);
  switch (key) {
    case '.':
      return pressPoint(state, variant);
    case '=':
      return pressEquals(state, variant);
    case 'C':
      return { ...INITIAL_CALCULATOR };
    case '±':
      return variant === 'screen' ? pressSign(state) : state;
    case '%':
      return variant === 'screen' ? pressPercent(state) : state;
  }
}

/** About how many characters of the display's face fit across a width at a font size. */
export function charactersThatFit(width: number, fontSize: number): number {
  // Bold digits are a little under 0.7 of the font size wide in the faces the page may fall back to.
  return Math.max(1, Math.floor(width / (fontSize * 0.7)));
}

/** A font size that keeps the display on one line: the full size up to `fits` characters, then smaller. */
export function displayFontSize(text: string, fullSize: number, fits: number, smallest = 20): number {
  if (text.length <= fits) return fullSize;
  return Math.max(smallest, Math.floor((fullSize * fits) / text.length));
}

/** The space between the calculator screen's round keys. */
export const SCREEN_KEY_GAP = 14;

/**
 * The side of the calculator screen's round keys for the space it opens in: four keys, three gaps
 * and the side margins across ((width − 90) / 4), capped so that the five rows still leave the
 * display its room on a wide, short window. Never smaller than a comfortable 44.
 */
export function calculatorKeySize(width: number, height: number): number {
  const acrossWidth = (width - 90) / 4;
  const downHeight = (height - 240) / 5;
  return Math.max(44, Math.floor(Math.min(acrossWidth, downHeight)));
}
