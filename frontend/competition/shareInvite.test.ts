import { describe, expect, it, vi } from 'vitest';
import { shareDuelInvite } from './shareInvite';

const TEXT = 'Duel me: https://mentorvale.app/duel/ABC123';
const COPIED = { type: 'success', text1: 'Invite copied', text2: 'Paste it in a message to your friend.' };
const NOT_COPIED = { type: 'info', text1: 'Could not copy the invite', text2: 'Share the invite code on the screen instead.' };

describe('shareDuelInvite', () => {
  it.each([
    ['the clipboard takes it', () => Promise.resolve(), false, true, COPIED, false],
    ['the clipboard refuses, the old path copies', () => Promise.reject(new Error('denied')), true, true, COPIED, true],
    ['no clipboard API, the old path copies', undefined, true, true, COPIED, true],
    ['nothing can copy', () => Promise.reject(new Error('denied')), false, false, NOT_COPIED, true],
  ])('%s', async (_case, writeText, commandWorks, copied, message, commandTried) => {
    const copyByCommand = vi.fn(() => commandWorks);
    const toast = vi.fn();
    await expect(shareDuelInvite(TEXT, { writeText: writeText && vi.fn(writeText), copyByCommand, toast })).resolves.toBe(copied);
    expect(toast).toHaveBeenCalledTimes(1);
    expect(toast).toHaveBeenCalledWith(message);
    expect(copyByCommand).toHaveBeenCalledTimes(commandTried ? 1 : 0);
    if (commandTried) expect(copyByCommand).toHaveBeenCalledWith(TEXT);
  });

  it('a copy nobody pressed for says nothing when refused, and still says when it worked', async () => {
    const toast = vi.fn();
    const refused = () => Promise.reject(new Error('no user activation'));
    await expect(shareDuelInvite(TEXT, { writeText: refused, copyByCommand: () => false, toast }, { unprompted: true })).resolves.toBe(false);
    expect(toast).not.toHaveBeenCalled();
    await expect(shareDuelInvite(TEXT, { writeText: () => Promise.resolve(), toast }, { unprompted: true })).resolves.toBe(true);
    expect(toast).toHaveBeenCalledWith(COPIED);
  });
});
