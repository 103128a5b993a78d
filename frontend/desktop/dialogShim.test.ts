import { describe, expect, it, vi } from 'vitest';
import { type DialogButton, installDialogShim, planDialog, showDialog } from './dialogShim';

const ok: DialogButton = { text: 'OK' };
const cancel: DialogButton = { text: 'Cancel', style: 'cancel' };
const remove: DialogButton = { text: 'Delete', style: 'destructive' };
const later: DialogButton = { text: 'Later' };

describe('planDialog', () => {
  it.each<[string, string | undefined, string | undefined, string]>([
    ['title and message', 'Delete note', 'This cannot be undone.', 'Delete note\n\nThis cannot be undone.'],
    ['title only', 'Saved', undefined, 'Saved'],
    ['empty message', 'Saved', '', 'Saved'],
    ['empty title', '', 'Check your connection.', 'Check your connection.'],
    ['nothing', '', undefined, ''],
  ])('text from %s', (_name, title, message, text) => {
    expect(planDialog(title, message, undefined).text).toBe(text);
  });

  it.each<[string, unknown, DialogButton | undefined]>([
    ['no buttons', undefined, undefined],
    ['an empty list', [], undefined],
    ['a non-list', { text: 'OK' }, undefined],
    ['one button', [later], later],
    ['one cancel button', [cancel], cancel],
  ])('alert for %s', (_name, buttons, button) => {
    expect(planDialog('T', 'M', buttons)).toEqual({ kind: 'alert', text: 'T\n\nM', button });
  });

  it.each<[string, DialogButton[], DialogButton, DialogButton]>([
    ['cancel first', [cancel, remove], remove, cancel],
    ['cancel last', [remove, cancel], remove, cancel],
    ['no cancel style: the first button cancels', [later, ok], ok, later],
    ['three buttons: only the last other one is offered', [remove, cancel, later], later, cancel],
    ['cancel last of three', [later, remove, cancel], remove, cancel],
    ['two cancel styles: the first one cancels', [ok, cancel, { text: 'Close', style: 'cancel' }], { text: 'Close', style: 'cancel' }, cancel],
  ])('confirm with %s', (_name, buttons, confirm, cancelButton) => {
    expect(planDialog('T', undefined, buttons)).toEqual({ kind: 'confirm', text: 'T', confirm, cancel: cancelButton });
  });
});

describe('the installed shim', () => {
  installDialogShim();

  it('shows an alert, then runs the button handler once it is closed', () => {
    const events: string[] = [];
    vi.stubGlobal('alert', (text: string) => events.push(`alert:${text}`));
    showDialog('Saved', 'Your note is saved.', [{ text: 'OK', onPress: () => events.push('pressed') }]);
    expect(events).toEqual(['alert:Saved\n\nYour note is saved.', 'pressed']);
  });

  it.each([
    [true, 'delete'],
    [false, 'cancel'],
  ])('confirm answered %s runs the %s handler', (answer, expected) => {
    const confirm = vi.fn(() => answer);
    vi.stubGlobal('confirm', confirm);
    const pressed: string[] = [];
    showDialog('Delete note?', '', [
      { text: 'Keep', style: 'cancel', onPress: () => pressed.push('cancel') },
      { text: 'Delete', style: 'destructive', onPress: () => pressed.push('delete') },
    ]);
    expect(confirm).toHaveBeenCalledWith('Delete note?');
    expect(pressed).toEqual([expected]);
  });

  it('tolerates buttons without handlers', () => {
    vi.stubGlobal('confirm', () => false);
    expect(() => {
      showDialog('Leave?', undefined, [{ text: 'Stay' }, { text: 'Leave' }]);
    }).not.toThrow();
  });
});
