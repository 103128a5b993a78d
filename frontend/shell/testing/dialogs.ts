import { fireEvent, screen, within } from '@testing-library/react';

export interface ShownDialog {
  title: string;
  message: string;
  buttons: string[];
}

/** What the in-page dialog shown now says. */
export function readDialog(dialog: HTMLElement = screen.getByRole('alertdialog')): ShownDialog {
  return {
    title: within(dialog).queryByRole('heading')?.textContent ?? '',
    message: dialog.querySelector('p')?.textContent ?? '',
    buttons: within(dialog).getAllByRole('button').map((button) => button.textContent),
  };
}

/** Presses the button with these words in the in-page dialog shown now, and tells what it said. */
export function answerDialog(button: string): ShownDialog {
  const dialog = screen.getByRole('alertdialog');
  const shown = readDialog(dialog);
  fireEvent.click(within(dialog).getByRole('button', { name: button }));
  return shown;
}
