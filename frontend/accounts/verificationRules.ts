// The code screen's rules: the six digit boxes, the resend wait and the masked address.

export const CODE_LENGTH = 6;
export const RESEND_COOLDOWN_SECONDS = 60;

export type DeliveryState = 'failed' | 'sent' | 'unknown';

export interface CodeEdit {
  digits: string[];
  /** The box that takes focus next. It keeps focus on a complete code, so Enter can send it. */
  focus: number;
}

export function emptyCode(): string[] {
  return Array.from({ length: CODE_LENGTH }, () => '');
}

/**
 * Text typed or pasted into box `index`. Non-digits go; six or more digits are a whole code and
 * fill every box; fewer fill this box and the ones after it, as far as there are boxes. Focus moves
 * to the box after the last one filled, and stays on the last box at the end.
 */
export function enterDigits(current: readonly string[], index: number, text: string): CodeEdit {
  const typed = text.replace(/\D/g, '');
  const digits = [...current];
  if (typed.length >= CODE_LENGTH) {
    typed
      .slice(0, CODE_LENGTH)
      .split('')
      .forEach((digit, at) => {
        digits[at] = digit;
      });
  } else if (typed === '') {
    digits[index] = '';
  } else if (typed.length === 2 && current[index] !== '' && (typed[0] === current[index] || typed[1] === current[index])) {
    // One digit typed into a box that holds one: it replaces that digit wherever the caret was
    // (the box is selected on focus, but a click can still leave the caret before its digit).
    digits[index] = typed[0] === current[index] ? (typed[1] ?? '') : (typed[0] ?? '');
    return { digits, focus: Math.min(index + 1, CODE_LENGTH - 1) };
  } else {
    typed
      .slice(0, CODE_LENGTH - index)
      .split('')
      .forEach((digit, offset) => {
        digits[index + offset] = digit;
      });
  }
  return { digits, focus: Math.min(index + typed.length, CODE_LENGTH - 1) };
}

/** The box that Backspace in an empty box `index` moves to, or null to stay. */
export function backspaceTarget(current: readonly string[], index: number): number | null {
  return index > 0 && current[index] === '' ? index - 1 : null;
}

/** The box to highlight while the code is incomplete: the one at the count of digits entered. */
export function activeBox(digits: readonly string[]): number | null {
  const entered = digits.filter((digit) => digit !== '').length;
  return entered >= CODE_LENGTH ? null : Math.min(entered, CODE_LENGTH - 1);
}

/** The wait the screen opens with: 60 s unless the route says otherwise; never below 0. */
export function initialCooldown(seconds: unknown): number {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds)) return RESEND_COOLDOWN_SECONDS;
  return Math.max(0, Math.ceil(seconds));
}

export function deliveryState(emailSent: unknown): DeliveryState {
  if (emailSent === false) return 'failed';
  if (emailSent === true) return 'sent';
  return 'unknown';
}

/** "MM:SS", both parts two digits. */
export function formatCooldown(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  const pad = (value: number) => String(value).padStart(2, '0');
  return `${pad(Math.floor(whole / 60))}:${pad(whole % 60)}`;
}

export function resendLabel(canResend: boolean, cooldown: number): string {
  return canResend ? 'Resend code' : `Resend in ${formatCooldown(cooldown)}`;
}

/** The wait a refusal names ("… in 45 seconds"), at least 1; null when it names none. */
export function refusalCooldown(message: string): number | null {
  const match = /in\s*(\d+)\s*seconds?/i.exec(message);
  if (!match) return null;
  return Math.max(1, Number(match[1]));
}

/** "ad••••@example.com": at most two leading characters of the name stay; other values unchanged. */
export function maskEmail(address: string): string {
  const at = address.indexOf('@');
  if (at < 0) return address;
  const name = address.slice(0, at);
  const kept = name.length === 0 ? '*' : name.length <= 2 ? name.slice(0, 1) : name.slice(0, 2);
  return `${kept}••••@${address.slice(at + 1)}`;
}
