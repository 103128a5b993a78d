// Steps shared by the browser tests that read the library's PDFs.

const SIDE_NAV = 'nav[aria-label="Main"]';

/** Opens the Study tab's Mathematics files and gives the first PDF's button and its title. */
export async function openMathematicsFiles(page) {
  await page.locator(SIDE_NAV).getByRole('link', { name: 'Notes', exact: true }).click();
  await page.getByPlaceholder('Search subjects...').waitFor();
  await page.getByPlaceholder('Search subjects...').fill('math');
  await page.getByRole('button', { name: /^Mathematics/ }).first().click();
  const material = page.getByRole('button', { name: /PDF •/ }).first();
  await material.waitFor();
  const title = (await material.innerText()).split('\n')[0];
  return { material, title };
}

/** The viewer page's frame once its pages are laid out. */
export async function viewer(page) {
  const handle = await page.locator('iframe').first().elementHandle();
  const frame = await handle.contentFrame();
  await frame.waitForSelector('[id^="p"] canvas');
  return frame;
}

/** Scrolls the open PDF to page `number` and waits for the reader to say so. */
export async function readToPage(page, number) {
  const frame = await viewer(page);
  await frame.evaluate((id) => { globalThis.document.getElementById(id).scrollIntoView(); }, `p${String(number)}`);
  await page.getByText(new RegExp(`^Page ${String(number)} of \\d+$`)).first().waitFor();
}
