import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { setShownTheme } from '../shell/theme/shownTheme';
import { darkTheme, lightTheme } from '../shell/theme/theme';
import { type DialogButton, installDialogShim, planDialog, showDialog } from './dialogShim';

const cancel: DialogButton = { text: 'Keep it', style: 'cancel' };
const remove: DialogButton = { text: 'Delete', style: 'destructive' };
const later: DialogButton = { text: 'Later' };

describe('planDialog', () => {
  it.each<[string, unknown, string[], number]>([
    ['no buttons: one OK', undefined, ['OK'], 0],
    ['an empty list: one OK', [], ['OK'], 0],
    ['a non-list: one OK', { text: 'Later' }, ['OK'], 0],
    ['entries that are not buttons are dropped', [null, later, 'x'], ['Later'], 0],
    ['cancel first', [cancel, remove], ['Keep it', 'Delete'], 0],
    ['cancel last', [remove, cancel], ['Delete', 'Keep it'], 1],
    ['no cancel style: the first button cancels', [later, remove], ['Later', 'Delete'], 0],
    ['three buttons are all offered', [cancel, later, remove], ['Keep it', 'Later', 'Delete'], 0],
    ['two cancel styles: the first one cancels', [remove, cancel, { text: 'Close', style: 'cancel' }], ['Delete', 'Keep it', 'Close'], 1],
  ])('%s', (_name, buttons, words, cancelIndex) => {
    const plan = planDialog('Delete this quiz?', 'Biology notes', buttons);
    expect(plan.buttons.map((button) => button.text)).toEqual(words);
    expect(plan.cancelIndex).toBe(cancelIndex);
  });

  it('keeps the title and message apart, an absent one empty', () => {
    expect(planDialog(undefined, undefined, []).title).toBe('');
    expect(planDialog('Saved', undefined, []).message).toBe('');
  });
});

describe('the installed shim', () => {
  installDialogShim();
  afterEach(() => {
    setShownTheme(null);
  });

  const dialog = () => screen.getByRole('alertdialog');
  const press = (name: string) => {
    fireEvent.click(within(dialog()).getByRole('button', { name }));
  };
  const ask = (title: string, buttons: DialogButton[]) => {
    act(() => {
      showDialog(title, 'It counts as a loss.', buttons);
    });
  };

  it("shows the caller's words and runs only the pressed button's handler, after the dialog has closed", () => {
    const events: string[] = [];
    ask('Leave the duel?', [
      { text: 'Keep playing', style: 'cancel', onPress: () => events.push('keep') },
      { text: 'Leave', style: 'destructive', onPress: () => events.push(`leave, dialog open: ${String(screen.queryByRole('alertdialog') !== null)}`) },
    ]);
    expect(within(dialog()).getAllByRole('button').map((button) => button.textContent)).toEqual(['Keep playing', 'Leave']);
    act(() => {
      press('Leave');
    });
    expect(events).toEqual(['leave, dialog open: false']);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('answers Escape with the cancel button', () => {
    const events: string[] = [];
    ask('Start fresh?', [{ text: 'Keep it', style: 'cancel', onPress: () => events.push('keep') }, { text: 'Start fresh', onPress: () => events.push('fresh') }]);
    act(() => {
      fireEvent.keyDown(dialog(), { key: 'Escape' });
    });
    expect(events).toEqual(['keep']);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('shows dialogs one at a time, in the order asked, also one asked from a handler', () => {
    const events: string[] = [];
    ask('First?', [{ text: 'One', onPress: () => { events.push('one'); showDialog('Third?', '', [{ text: 'Three' }]); } }]);
    ask('Second?', [{ text: 'Two', onPress: () => events.push('two') }]);
    const order: string[] = [];
    for (const name of ['One', 'Two', 'Three']) {
      order.push(screen.getByRole('heading').textContent);
      act(() => {
        press(name);
      });
    }
    expect(order).toEqual(['First?', 'Second?', 'Third?']);
    expect(events).toEqual(['one', 'two']);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('follows the theme the window shows', () => {
    const probe = document.createElement('div');
    const colour = (value: string) => {
      probe.style.background = value;
      return probe.style.backgroundColor;
    };
    ask('Leave the duel?', [{ text: 'Keep playing', style: 'cancel' }, { text: 'Leave' }]);
    expect(dialog().style.backgroundColor).toBe(colour(lightTheme.card));
    act(() => {
      setShownTheme('dark');
    });
    expect(dialog().style.backgroundColor).toBe(colour(darkTheme.card));
    act(() => {
      press('Keep playing');
    });
  });
});
