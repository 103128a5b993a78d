// The offline maths files: the KaTeX distribution kept in the platform's documents folder, for a
// question renderer that typesets from local files. The desktop page offers no documents folder,
// so there every attempt fails and the page's own renderer, which carries KaTeX, draws the maths.

/** A folder whose files outlive the run. Paths are relative to the folder. */
export interface DocumentsFolder {
  /** The address of a path inside the folder. */
  uri(path: string): string;
  /** Creates the folder with its parents; no error when it is there. */
  makeDirectory(path: string): Promise<void>;
  /** The file's size in bytes, or null when there is none. */
  size(path: string): Promise<number | null>;
  remove(path: string): Promise<void>;
  readText(path: string): Promise<string>;
  writeText(path: string, text: string): Promise<void>;
  /** Fetches the address into the file. */
  download(url: string, path: string): Promise<void>;
}

/** The platform's documents folder, or null where it offers none (the desktop page). */
export function platformDocumentsFolder(): DocumentsFolder | null {
  return null;
}

export interface OfflineMathAssets {
  katexJs: string;
  autoRenderJs: string;
  css: string;
  /** The maths folder's address, ending in "/". */
  baseUrl: string;
  /** The maths folder's address. */
  readAccessUri: string;
}

export const KATEX_VERSION = '0.16.9';

/**
 * Where the distribution's files are fetched from. It defaults to the application's own copy,
 * never a public content network: no platform of this build has a documents folder to fill.
 */
export const KATEX_DIST_BASE_URL = `./katex/${KATEX_VERSION}/`;

export const NO_DOCUMENTS_FOLDER_MESSAGE = 'This device has no documents folder for the offline maths files.';
export const EMPTY_RENDERER_MESSAGE = 'The offline maths renderer download was empty.';
export const NO_FONTS_MESSAGE = 'The KaTeX stylesheet did not list its font files.';
export const FONT_NOT_SAVED_MESSAGE = 'A font required for offline equations could not be saved.';

const FOLDER = `mentorvale-math/${KATEX_VERSION}`;
const FONT_WORKERS = 4;

/** The distinct font files the stylesheet names, in order of first appearance. */
export function fontNames(css: string): string[] {
  const names = new Set<string>();
  for (const match of css.matchAll(/fonts\/([^)'"]+?\.woff2)/g)) {
    if (match[1] !== undefined) names.add(match[1]);
  }
  return [...names];
}

interface Dependencies {
  folder: () => DocumentsFolder | null;
  fetch: (url: string) => Promise<Pick<Response, 'ok' | 'status' | 'text'>>;
  baseUrl: string;
}

export function createOfflineMathAssets(overrides: Partial<Dependencies> = {}) {
  const { folder, fetch, baseUrl }: Dependencies = {
    folder: platformDocumentsFolder,
    fetch: (url) => globalThis.fetch(url),
    baseUrl: KATEX_DIST_BASE_URL,
    ...overrides,
  };
  let made: OfflineMathAssets | null = null;
  let running: Promise<OfflineMathAssets> | null = null;

  async function textFile(documents: DocumentsFolder, path: string, remote: string): Promise<string> {
    if (((await documents.size(path)) ?? 0) > 0) return documents.readText(path);
    const response = await fetch(baseUrl + remote);
    if (!response.ok) throw new Error(`Could not download the offline maths renderer (${String(response.status)}).`);
    const text = await response.text();
    if (text === '') throw new Error(EMPTY_RENDERER_MESSAGE);
    await documents.writeText(path, text);
    return text;
  }

  async function font(documents: DocumentsFolder, name: string): Promise<void> {
    const path = `${FOLDER}/fonts/${name}`;
    const size = await documents.size(path);
    if (size !== null && size > 0) return;
    if (size !== null) await documents.remove(path);
    await documents.download(`${baseUrl}fonts/${name}`, path);
    if (((await documents.size(path)) ?? 0) <= 0) throw new Error(FONT_NOT_SAVED_MESSAGE);
  }

  async function attempt(): Promise<OfflineMathAssets> {
    const documents = folder();
    if (!documents) throw new Error(NO_DOCUMENTS_FOLDER_MESSAGE);
    await documents.makeDirectory(`${FOLDER}/fonts`);
    const [katexJs, autoRenderJs, css] = await Promise.all([
      textFile(documents, `${FOLDER}/katex.min.js`, 'katex.min.js'),
      textFile(documents, `${FOLDER}/auto-render.min.js`, 'contrib/auto-render.min.js'),
      textFile(documents, `${FOLDER}/katex.min.css`, 'katex.min.css'),
    ]);
    const fonts = fontNames(css);
    if (fonts.length === 0) throw new Error(NO_FONTS_MESSAGE);
    let next = 0;
    const worker = async () => {
      while (next < fonts.length) {
        const name = fonts[next] as string;
        next += 1;
        await font(documents, name);
      }
    };
    await Promise.all(Array.from({ length: Math.min(FONT_WORKERS, fonts.length) }, worker));
    return { katexJs, autoRenderJs, css, baseUrl: `${documents.uri(FOLDER)}/`, readAccessUri: documents.uri(FOLDER) };
  }

  /** The stored maths files, fetching what is missing; one attempt at a time, kept once made. */
  function ensureOfflineMathAssets(): Promise<OfflineMathAssets> {
    if (made) return Promise.resolve(made);
    if (running) return running;
    const current = attempt().then((assets) => {
      made = assets;
      return assets;
    });
    running = current;
    const settle = () => {
      if (running === current) running = null;
    };
    current.then(settle, settle);
    return current;
  }

  return { ensureOfflineMathAssets };
}

export const { ensureOfflineMathAssets } = createOfflineMathAssets();
export const loadOfflineMathAssets = ensureOfflineMathAssets;
