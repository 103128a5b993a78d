// Steps for the application's own questions (the in-page dialogs that carry the screen's words).

/** What the dialog shown says: its title, its message and its buttons' words. */
async function readDialog(dialog) {
  const heading = dialog.getByRole('heading');
  const message = dialog.locator('p');
  return {
    title: (await heading.count()) > 0 ? await heading.first().textContent() : '',
    message: (await message.count()) > 0 ? await message.first().textContent() : '',
    buttons: await dialog.getByRole('button').allTextContents(),
  };
}

/** Waits for the dialog, presses the button with these words, and tells what the dialog said. */
export async function answerDialog(page, button) {
  const dialog = page.getByRole('alertdialog');
  await dialog.waitFor();
  const shown = await readDialog(dialog);
  await dialog.getByRole('button', { name: button, exact: true }).click();
  return shown;
}

/**
 * From now on, every dialog is answered with its main choice (its last button) as it appears.
 * Gives the list of what they said, each as its title and message joined by a blank line.
 */
export async function acceptDialogs(page) {
  const seen = [];
  await page.exposeFunction('__mvSawDialog', (text) => {
    seen.push(text);
  });
  await page.addInitScript(() => {
    const answered = new WeakSet();
    const answer = () => {
      for (const dialog of globalThis.document.querySelectorAll('[role="alertdialog"]')) {
        if (answered.has(dialog)) continue;
        answered.add(dialog);
        const parts = [dialog.querySelector('h2')?.textContent, dialog.querySelector('p')?.textContent].filter(Boolean);
        void globalThis.__mvSawDialog(parts.join('\n\n'));
        [...dialog.querySelectorAll('button')].at(-1)?.click();
      }
    };
    new globalThis.MutationObserver(answer).observe(globalThis.document, { childList: true, subtree: true });
  });
  return seen;
}
