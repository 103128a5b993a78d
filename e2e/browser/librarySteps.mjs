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

/** The viewer page's frame once the open document's first page is drawn. */
export async function viewer(page) {
  // A handle kept would keep the frame's element, and all around it, alive after the reader closes.
  const handle = await page.locator('iframe[title="Content"]').elementHandle();
  const frame = await handle.contentFrame();
  await handle.dispose();
  await frame.waitForSelector('[id^="p"] canvas[data-drawn]');
  return frame;
}

/** Scrolls the open PDF to page `number` and waits for the reader to say so. */
export async function readToPage(page, number) {
  const frame = await viewer(page);
  await frame.evaluate((id) => { globalThis.document.getElementById(id).scrollIntoView(); }, `p${String(number)}`);
  await page.getByText(new RegExp(`^Page ${String(number)} of \\d+$`)).first().waitFor();
}
