import { screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type DialogButton, installDialogShim } from '../../desktop/dialogShim';
import { answerDialog } from '../../shell/testing/dialogs';
import { failStorage, resetLocalState } from '../../shell/testing/localState';
import { storage } from '../../shell/storage/storage';
import { askBeforePushPermission, PUSH_PRIMER_KEY, PUSH_PRIMER_MESSAGE, PUSH_PRIMER_TITLE } from './pushPrimer';

/** A dialog that presses the button with the given text, or none (dismissed). */
function pressing(text: string | null) {
  return vi.fn((_title: string, _message?: string, buttons?: readonly DialogButton[]) => {
    if (text !== null) buttons?.find((button) => button.text === text)?.onPress?.();
  });
}

beforeEach(async () => {
  await resetLocalState();
});

describe('askBeforePushPermission', () => {
  it.each<[string | null, string, boolean, string]>([
    [null, 'Continue', true, 'accepted'],
    [null, 'Not now', false, 'declined'],
    // "accepted" does not stop the primer while the permission is still undecided.
    ['accepted', 'Not now', false, 'declined'],
  ])('stored %j, pressed "%s": answers %s and stores "%s"', async (stored, pressed, answer, after) => {
    if (stored !== null) await storage.setItem(PUSH_PRIMER_KEY, stored);
    const dialog = pressing(pressed);
    await expect(askBeforePushPermission({ dialog })).resolves.toBe(answer);
    expect(dialog).toHaveBeenCalledTimes(1);
    await expect(storage.getItem(PUSH_PRIMER_KEY)).resolves.toBe(after);
  });

  it('shows nothing once "declined" is stored', async () => {
    await storage.setItem(PUSH_PRIMER_KEY, 'declined');
    const dialog = pressing('Continue');
    await expect(askBeforePushPermission({ dialog })).resolves.toBe(false);
    expect(dialog).not.toHaveBeenCalled();
  });

  it('asks with its title, two paragraphs and "Not now" as the cancel button', async () => {
    const dialog = pressing('Continue');
    await askBeforePushPermission({ dialog });
    const [title, message, buttons] = dialog.mock.calls[0] ?? [];
    expect(title).toBe('Turn on notifications?');
    expect(title).toBe(PUSH_PRIMER_TITLE);
    expect(message).toBe(PUSH_PRIMER_MESSAGE);
    expect(message?.split('\n\n')).toEqual([
      'Mentorvale sends the study reminders you set, quiz duel invites from friends, and occasional Mentorvale news and offers.',
      'You can turn off news and offers at any time in Settings > News and offers.',
    ]);
    expect(buttons?.map((button) => [button.text, button.style ?? 'default'])).toEqual([['Not now', 'cancel'], ['Continue', 'default']]);
  });

  it.each([
    ['Continue', true],
    ['Not now', false],
  ])('in the page one dialog with its own words: %s answers %s', async (button, answer) => {
    installDialogShim();
    const asked = askBeforePushPermission();
    await screen.findByRole('alertdialog');
    expect(answerDialog(button)).toEqual({ title: PUSH_PRIMER_TITLE, message: PUSH_PRIMER_MESSAGE, buttons: ['Not now', 'Continue'] });
    await expect(asked).resolves.toBe(answer);
  });

  it('a failed read still asks, and a failed write still answers', async () => {
    failStorage('getItem', 'setItem');
    const dialog = pressing('Continue');
    await expect(askBeforePushPermission({ dialog })).resolves.toBe(true);
    expect(dialog).toHaveBeenCalledTimes(1);
  });
});
