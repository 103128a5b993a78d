// Steps shared by the browser tests that use the offline packs.

const SUBJECT_LIST = '**/api/subjects';

export async function openMockExamSetup(page) {
  await page.locator('nav[aria-label="Main"]').getByText('Mock exam (CBT)').click();
  await page.getByRole('button', { name: /Start mock exam/ }).waitFor();
}

/**
 * The downloads screen is reached from the test set-up's offline notice (the profile tab's row
 * is the other way in). The subject list is cut so the set-up shows that notice while the
 * pack list still answers.
 */
export async function openDownloads(page) {
  await page.route(SUBJECT_LIST, (route) => route.abort('internetdisconnected'));
  await openMockExamSetup(page);
  await page.getByRole('button', { name: /You're offline\. Subjects you've downloaded work as usual/ }).click();
  await page.getByRole('heading', { name: 'Offline downloads' }).waitFor();
  await page.unroute(SUBJECT_LIST);
  await page.getByText("You're online").waitFor();
}

/**
 * In the desktop window the application's own files come from the executable, never over the
 * network, so screens not opened yet still load offline. Here they come from the test's server
 * at `siteUrl`: fetch them past the browser's offline switch, as the host would serve them.
 */
export async function serveAppFilesOffline(page, siteUrl) {
  await page.route(`${siteUrl}/**`, async (route) => {
    const response = await fetch(route.request().url());
    await route.fulfill({ status: response.status, headers: Object.fromEntries(response.headers), body: Buffer.from(await response.arrayBuffer()) });
  });
}

/** The row of one subject on the downloads screen. */
export const packRow = (page, name) => page.getByRole('listitem', { name, exact: true });

/** Downloads one subject's pack from the downloads screen and goes back to the main tabs. */
export async function downloadPack(page, subject) {
  await openMockExamSetup(page);
  await page.getByRole('checkbox', { name: subject }).waitFor();
  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await openDownloads(page);
  await packRow(page, subject).getByRole('button', { name: `Download ${subject}` }).click();
  await packRow(page, subject).getByText(/^Downloaded · /).waitFor();
  await page.getByRole('button', { name: 'Go back' }).click();
  await page.getByRole('button', { name: 'Back', exact: true }).click();
}

/** With the device offline: a mock exam of one downloaded subject, handed in unanswered, to its result. */
export async function sitOfflineExam(page, subject) {
  await openMockExamSetup(page);
  await page.getByRole('checkbox', { name: subject }).check();
  await page.getByRole('button', { name: /Start mock exam/ }).click();
  await page.getByText("You're offline: using your downloads").first().waitFor();
  await page.getByRole('button', { name: /^Submit/ }).click();
  await page.getByRole('button', { name: /Submit now/ }).click();
  await page.locator('[data-part="final-score"]').waitFor();
}
