// Steps through a quiz as a student does, from Home's mock-exam panel to the result and back.
const home = (page) => page.locator('[data-tab="Home"]');

/** Sets up a one-subject Mathematics paper of ten questions from Home's mock-exam panel. */
export async function startMathematics(page, mode) {
  await home(page).getByRole('button', { name: mode === 'exam' ? 'Start mock exam' : 'Practice instead' }).click();
  await page.getByRole('heading', { name: 'Set up your test' }).waitFor();
  const box = page.getByRole('checkbox', { name: 'Mathematics', exact: true });
  if ((await box.getAttribute('aria-checked')) !== 'true') await box.click();
  await page.getByRole('radiogroup', { name: 'Mathematics questions' }).getByRole('radio', { name: '10', exact: true }).click();
  await page.getByRole('button', { name: mode === 'exam' ? /Start mock exam/ : /Start practice/ }).click();
  await page.getByRole('tablist', { name: 'Subjects' }).waitFor();
}

/**
 * Answers the current question and moves on: `count` times with the letters a, b, c, d in turn,
 * or once per letter of a list (practice checks each answer first).
 */
export async function answer(page, count, mode) {
  const letters = Array.isArray(count) ? count : Array.from({ length: count }, (_, i) => ['a', 'b', 'c', 'd'][i % 4]);
  for (const letter of letters) {
    await page.keyboard.press(letter);
    await page.keyboard.press('n');
    if (mode === 'practice') {
      await page.getByRole('button', { name: /Next question|See results|Submit/ }).first().waitFor();
      await page.keyboard.press('n');
    }
  }
}

/** Submits through the confirmation dialog, waits for the result and goes back to Home. */
export async function submitFromDialog(page) {
  await page.keyboard.press('s');
  await page.getByRole('alert').waitFor();
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: 'By subject' }).waitFor();
  await page.getByRole('button', { name: 'Back to Home' }).click();
}
