// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { activeBox, backspaceTarget, deliveryState, enterDigits, initialCooldown, maskEmail, refusalCooldown, resendLabel } from './verificationRules';

const boxes = (text: string) => text.split('').map((digit) => (digit === '_' ? '' : digit));

describe('enterDigits', () => {
  it.each([
    ['a pasted code fills every box from the first, whatever box it lands in', '______', 3, '123456', '123456', 5],
    ['a longer paste keeps the first six digits', '9_____', 0, '1234567890', '123456', 5],
    ['blanks and dashes in a pasted code are dropped', '______', 0, '12 34-56', '123456', 5],
    ['two digits typed into box five fill boxes five and six', '______', 4, '78', '____78', 5],
    ['two digits into box five completing the code keep focus on the last box', '1234__', 4, '78', '123478', 5],
    ['a digit replacing a wrong one in a full code moves on to the next box', '123456', 2, '9', '129456', 3],
    ['a digit typed before a box\'s own digit replaces it', '123456', 2, '93', '129456', 3],
    ['a digit typed after a box\'s own digit replaces it', '123456', 2, '39', '129456', 3],
    ['one digit moves focus to the next box', '1_____', 1, '2', '12____', 2],
    ['digits beyond the last box are dropped', '______', 5, '789', '_____7', 5],
    ['a letter is stripped and leaves the box empty', '12____', 2, 'x', '12____', 2],
    ['clearing a box empties only that box', '123___', 1, '', '1_3___', 1],
  ])('%s', (_case, before, index, text, after, focus) => {
    const edit = enterDigits(boxes(before), index, text);
    expect(edit.digits).toEqual(boxes(after));
    expect(edit.focus).toBe(focus);
  });

  it('moves back on backspace only from an empty box that is not the first', () => {
    expect(backspaceTarget(boxes('12____'), 2)).toBe(1);
    expect(backspaceTarget(boxes('123___'), 2)).toBeNull();
    expect(backspaceTarget(boxes('______'), 0)).toBeNull();
  });

  it.each([
    ['______', 0],
    ['12____', 2],
    ['12345_', 5],
    ['123456', null],
  ])('highlights the box after the digits entered in %s', (digits, box) => {
    expect(activeBox(boxes(digits))).toBe(box);
  });
});

describe('resend wait', () => {
  it.each([
    [undefined, 60],
    [Number.NaN, 60],
    ['30', 60],
    [-5, 0],
    [0, 0],
    [45, 45],
  ])('opens with the route cooldown %s as %s seconds', (given, seconds) => {
    expect(initialCooldown(given)).toBe(seconds);
  });

  it.each([
    [true, 0, 'Resend code'],
    [false, 60, 'Resend in 01:00'],
    [false, 45, 'Resend in 00:45'],
    [false, 125, 'Resend in 02:05'],
    [false, 0, 'Resend in 00:00'],
  ])('labels the control (allowed %s, %s s) "%s"', (allowed, seconds, label) => {
    expect(resendLabel(allowed, seconds)).toBe(label);
  });

  it.each([
    ['Please wait. Try again in 45 seconds.', 45],
    ['TRY AGAIN IN 1 SECOND', 1],
    ['retry in   30seconds', 30],
    ['available within 12 seconds', 12],
    ['Try again in 0 seconds', 1],
    ['Try again in a minute', null],
    ['We could not resend the code. Please try again.', null],
  ])('reads the wait out of "%s"', (message, seconds) => {
    expect(refusalCooldown(message)).toBe(seconds);
  });

  it.each([
    [false, 'failed'],
    [true, 'sent'],
    [undefined, 'unknown'],
  ])('names the delivery state for emailSent %s', (emailSent, state) => {
    expect(deliveryState(emailSent)).toBe(state);
  });
});

describe('maskEmail', () => {
  it.each([
    ['adaeze@example.com', 'ad••••@example.com'],
    ['ab@example.com', 'a••••@example.com'],
    ['a@example.com', 'a••••@example.com'],
    ['@example.com', '*••••@example.com'],
    ['not-an-address', 'not-an-address'],
    ['', ''],
  ])('shows %j as %j', (address, masked) => {
    expect(maskEmail(address)).toBe(masked);
  });
});
