import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { darkTheme, lightTheme } from '../theme/theme';
import { AlertDialog, type DialogButton } from './AlertDialog';

const LEAVE_BUTTONS: DialogButton[] = [{ text: 'Keep playing', style: 'cancel' }, { text: 'Leave', style: 'destructive' }];

function open(buttons: readonly DialogButton[] = LEAVE_BUTTONS, cancelIndex = 0, theme = lightTheme) {
  const onAnswer = vi.fn();
  const view = render(
    <>
      <button type="button">Back</button>
      <AlertDialog title="Leave the duel?" message="It counts as a loss." buttons={buttons} cancelIndex={cancelIndex} onAnswer={onAnswer} theme={theme} />
    </>,
  );
  return { onAnswer, view, dialog: screen.getByRole('alertdialog', { name: 'Leave the duel?' }) };
}

const names = () => screen.getAllByRole('button').map((button) => button.textContent);

describe('AlertDialog', () => {
  it('is a modal question named by its title, described by its message, with the buttons in order', () => {
    const { dialog } = open();
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(screen.getByText('It counts as a loss.').id).toBe(dialog.getAttribute('aria-describedby'));
    expect(names()).toEqual(['Back', 'Keep playing', 'Leave']);
  });

  it('is named by its message when it has no title', () => {
    render(<AlertDialog title="" message="Saved." buttons={[{ text: 'OK' }]} cancelIndex={0} onAnswer={vi.fn()} theme={lightTheme} />);
    expect(screen.getByRole('alertdialog', { name: 'Saved.' })).toBeTruthy();
  });

  it.each<[string, number, string, number]>([
    ['Escape presses the cancel button', 0, 'Escape', 0],
    ['Escape presses a cancel button drawn last', 1, 'Escape', 1],
  ])('%s', (_name, cancelIndex, key, pressed) => {
    const buttons = cancelIndex === 0 ? LEAVE_BUTTONS : [...LEAVE_BUTTONS].reverse();
    const { onAnswer, dialog } = open(buttons, cancelIndex);
    fireEvent.keyDown(dialog, { key });
    expect(onAnswer.mock.calls).toEqual([[pressed]]);
  });

  it('answers once: a second press or an Escape after the first press changes nothing', () => {
    const { onAnswer, dialog } = open();
    fireEvent.click(screen.getByRole('button', { name: 'Leave' }));
    fireEvent.click(screen.getByRole('button', { name: 'Leave' }));
    fireEvent.click(screen.getByRole('button', { name: 'Keep playing' }));
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect(onAnswer.mock.calls).toEqual([[1]]);
  });

  it('keeps the keys from the screen underneath', () => {
    const heard = vi.fn();
    window.addEventListener('keydown', heard);
    const { dialog } = open();
    fireEvent.keyDown(dialog, { key: 'a' });
    fireEvent.keyDown(dialog, { key: 'Escape' });
    window.removeEventListener('keydown', heard);
    expect(heard).not.toHaveBeenCalled();
  });

  it('holds the focus: the cancel button first, Tab and Shift+Tab go round, and it comes back from outside', () => {
    const back = document.createElement('button');
    document.body.append(back);
    back.focus();
    const three: DialogButton[] = [{ text: 'Not now', style: 'cancel' }, { text: 'Privacy Policy' }, { text: 'Allow' }];
    const { dialog, view } = open(three);
    const focused = () => document.activeElement?.textContent;
    expect(focused()).toBe('Not now');
    fireEvent.keyDown(dialog, { key: 'Tab', shiftKey: true });
    expect(focused()).toBe('Allow');
    fireEvent.keyDown(dialog, { key: 'Tab' });
    expect(focused()).toBe('Not now');
    fireEvent.keyDown(dialog, { key: 'Tab' });
    expect(focused()).toBe('Privacy Policy');
    screen.getByRole('button', { name: 'Back' }).focus();
    expect(focused()).toBe('Not now');
    // Closing gives the focus back to where it was before the dialog opened.
    view.unmount();
    expect(document.activeElement).toBe(back);
    back.remove();
  });

  it.each([
    ['light', lightTheme],
    ['dark', darkTheme],
  ])('draws in the %s palette, the last other button as the main choice', (_name, theme) => {
    const { dialog } = open(LEAVE_BUTTONS, 0, theme);
    const panelBackground = getComputedStyle(dialog).backgroundColor;
    const probe = document.createElement('div');
    probe.style.background = theme.card;
    expect(panelBackground).toBe(probe.style.backgroundColor);
    const leave = screen.getByRole('button', { name: 'Leave' });
    expect(leave.style.color).toBe('rgb(255, 255, 255)');
    expect(leave.style.backgroundColor).toBe('rgb(220, 38, 38)');
  });
});
