import { createHash } from 'node:crypto';
import { readdir, readFile } from 'node:fs/promises';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { type Plugin, runnerImport } from 'vite';
import { defineConfig } from 'vitest/config';

const repoPath = (relative: string): string => fileURLToPath(new URL(relative, import.meta.url));

// Hex content hash in every emitted name, so names change with the bytes.
// 21 digits is the longest hash the bundler writes.
const HASH = '[hash:21]';

/** Copies the application icon into the build, so the artwork exists once (under icons/). */
function favicon(): Plugin {
  return {
    name: 'mentorvale-favicon',
    apply: 'build',
    async generateBundle() {
      this.emitFile({
        type: 'asset',
        fileName: 'favicon.ico',
        source: await readFile(repoPath('./icons/icon.ico')),
      });
    },
  };
}

// The PDF reader's viewer page runs pdf.js from the application's own files (no code is fetched
// from elsewhere at run time); the folder and version match PDFJS_FOLDER in the front end's config.
const PDFJS_VERSION = '3.11.174';
const PDFJS_FILES = ['pdf.min.js', 'pdf.worker.min.js'];

/** Copies pdf.js and its worker from the installed package into dist/pdfjs/<version>/. */
function pdfjs(): Plugin {
  return {
    name: 'mentorvale-pdfjs',
    apply: 'build',
    async generateBundle() {
      const manifest = JSON.parse(await readFile(repoPath('./node_modules/pdfjs-dist/package.json'), 'utf8')) as { version?: unknown };
      if (manifest.version !== PDFJS_VERSION) {
        throw new Error(`[vite.config] pdfjs-dist ${String(manifest.version)} is installed; the reader expects ${PDFJS_VERSION}`);
      }
      for (const file of PDFJS_FILES) {
        this.emitFile({
          type: 'asset',
          fileName: `pdfjs/${PDFJS_VERSION}/${file}`,
          source: await readFile(repoPath(`./node_modules/pdfjs-dist/build/${file}`)),
        });
      }
    },
  };
}

// The guess games' pictures are named by their content hash by tools/make-game-pictures.mjs, and
// frontend/games/data/imageAssets.generated.ts refers to them as /assets/ + their path here.
const GUESS_PICTURES = 'assets/guess';
const GUESS_URL = `/assets/${GUESS_PICTURES}/`;
const GUESS_KINDS = ['flags', 'shapes', 'cars'];
const GUESS_TYPES: Record<string, string> = { '.png': 'image/png', '.webp': 'image/webp' };

/** Copies the guess games' pictures into the build under their own names, and serves them in development. */
function guessPictures(): Plugin {
  return {
    name: 'mentorvale-guess-pictures',
    async generateBundle() {
      for (const kind of GUESS_KINDS) {
        const folder = repoPath(`./${GUESS_PICTURES}/${kind}/`);
        const files = await readdir(folder).catch(() => []);
        for (const file of files) {
          this.emitFile({ type: 'asset', fileName: `assets/${GUESS_PICTURES}/${kind}/${file}`, source: await readFile(folder + file) });
        }
      }
    },
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const url = req.url?.split('?')[0] ?? '';
        const match = /^([a-z]+)\/([a-z0-9-]+\.[0-9a-f]{32}(\.png|\.webp))$/.exec(url.startsWith(GUESS_URL) ? url.slice(GUESS_URL.length) : '');
        if (!match?.[1] || !match[3] || !GUESS_KINDS.includes(match[1])) {
          next();
          return;
        }
        readFile(repoPath(`./${GUESS_PICTURES}/${match[0]}`)).then(
          (bytes) => {
            res.setHeader('Content-Type', GUESS_TYPES[match[3] ?? ''] ?? 'application/octet-stream');
            res.end(bytes);
          },
          () => {
            next();
          },
        );
      });
    },
  };
}

/**
 * Vite puts the entry script in the head; the page loads it at the end of the
 * body instead, as one deferred script. It stays a module script so lazily
 * loaded chunks keep working.
 */
function entryScriptAtEndOfBody(): Plugin {
  return {
    name: 'mentorvale-entry-script',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, ctx) {
        const entry = ctx.chunk;
        if (!entry) throw new Error('[vite.config] index.html has no entry chunk');
        const src = `/${entry.fileName}`;
        const injected = /\s*<script\b[^>]*\bsrc="([^"]+)"[^>]*><\/script>/g;
        const found = [...html.matchAll(injected)].map((match) => match[1]);
        if (found.length !== 1 || found[0] !== src) {
          throw new Error(`[vite.config] expected one script tag for ${src}, found ${found.join(', ')}`);
        }
        return html
          .replace(injected, '')
          .replace('</body>', `  <script type="module" defer src="${src}"></script>\n  </body>`);
      },
    },
  };
}

/**
 * The toast library's toasts listen for the page's visibility on the document but stop listening
 * on the window, so every toast shown left its listener behind, and with it the toast's own
 * elements. The build mends that one line; a release whose code no longer holds it fails the
 * build, so that the mend is looked at again (and dropped once the library has mended it).
 */
function toastListenerMend(): Plugin {
  const leaking = "return ()=>window.removeEventListener('visibilitychange', callback);";
  const mended = "return ()=>document.removeEventListener('visibilitychange', callback);";
  return {
    name: 'mentorvale-toast-listener-mend',
    enforce: 'pre',
    transform(code, id) {
      if (!isToastLibrary(id)) return null;
      if (!code.includes(leaking)) throw new Error(`[vite.config] ${id} no longer holds the toast listener line this build mends; check the mend`);
      return { code: code.replace(leaking, mended), map: null };
    },
  };
}

const isToastLibrary = (id: string) => /[\\/]node_modules[\\/]sonner[\\/]dist[\\/]index\.m?js$/.test(id.split('?')[0] ?? '');

/**
 * The toast library writes its stylesheet into a style element of its own when it loads, which a
 * content policy without 'unsafe-inline' refuses. The build takes that stylesheet, as the library
 * holds it, into its own stylesheets instead; a release that no longer injects it so fails the
 * build, so that this is looked at again.
 */
function toastStyles(): Plugin {
  const module = 'virtual:mentorvale-toast-styles.css';
  const injection = /__insertCSS\(("(?:[^"\\]|\\.)*")\);/;
  let css = '';
  return {
    name: 'mentorvale-toast-styles',
    enforce: 'pre',
    resolveId: (id) => (id === module ? `\0${module}` : null),
    load: (id) => (id === `\0${module}` ? css : null),
    transform(code, id) {
      if (!isToastLibrary(id)) return null;
      const found = injection.exec(code);
      if (!found?.[1]) throw new Error(`[vite.config] ${id} no longer injects its stylesheet as this build expects; check the toast styles`);
      css = JSON.parse(found[1]) as string;
      return { code: code.replace(found[0], `import ${JSON.stringify(module)};`), map: null };
    },
  };
}

const escapeAttribute = (text: string) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');

/**
 * Writes the page's content policy into index.html as its first element after the character set,
 * from the build's own MV_* settings: the addresses the page reads are the ones the policy allows.
 * The policy is the front end's own code (frontend/app/pagePolicy.ts), loaded as the build starts.
 */
function contentPolicy(): Plugin {
  let env: Record<string, string | undefined> = {};
  return {
    name: 'mentorvale-content-policy',
    apply: 'build',
    configResolved(config) {
      env = config.env;
    },
    // After the build has written the page's own style element as it ships: the policy allows
    // it by the hash of that text.
    transformIndexHtml: {
      order: 'post',
      async handler(html) {
        const { module } = await runnerImport<{ pagePolicy: (settings: Record<string, string | undefined>, pageStyleHashes: string[]) => string }>(repoPath('./frontend/app/pagePolicy.ts'), {
          configFile: false,
          root: repoPath('./frontend'),
          logLevel: 'warn',
        });
        if (html.includes('__VITE_INLINE_CSS__')) throw new Error('[vite.config] index.html still holds a style element the build has not written; the content policy cannot name it');
        const styles = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((match) => `'sha256-${createHash('sha256').update(match[1] ?? '').digest('base64')}'`);
        const policy = module.pagePolicy(env, styles);
        const charset = '<meta charset="utf-8" />';
        if (!html.includes(charset)) throw new Error('[vite.config] index.html has no character set element to put the content policy after');
        return html.replace(charset, `${charset}\n    <meta http-equiv="Content-Security-Policy" content="${escapeAttribute(policy)}" />`);
      },
    },
  };
}

export default defineConfig({
  root: 'frontend',
  // Keep caches with the installed packages rather than under frontend/.
  cacheDir: repoPath('./node_modules/.vite'),
  envPrefix: 'MV_',
  plugins: [react(), toastListenerMend(), toastStyles(), favicon(), pdfjs(), guessPictures(), contentPolicy(), entryScriptAtEndOfBody()],
  // The development server would bundle the toast library ahead, past the mend above.
  optimizeDeps: { exclude: ['sonner'] },
  server: { port: 8081, strictPort: true },
  build: {
    outDir: repoPath('./dist'),
    emptyOutDir: true,
    // Lazy chunks still preload their own imports; the page itself gets no
    // preload links and no inline polyfill.
    modulePreload: {
      polyfill: false,
      resolveDependencies: (_file, deps, { hostType }) => (hostType === 'html' ? [] : deps),
    },
    rolldownOptions: {
      output: {
        hashCharacters: 'hex',
        entryFileNames: `assets/js/[name]-${HASH}.js`,
        chunkFileNames: `assets/js/[name]-${HASH}.js`,
        assetFileNames: `assets/[name]-${HASH}[extname]`,
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    setupFiles: [repoPath('./frontend/testSetup.ts')],
    // Through the build's plugins, so the tests run the toast library as the build mends it.
    server: { deps: { inline: ['sonner'] } },
    restoreMocks: true,
    unstubGlobals: true,
    // Each file gets a fresh worker; threads start far cheaper than processes. The main process
    // mostly waits, so every core runs a file (the default leaves one idle: half of two cores).
    pool: 'threads',
    maxWorkers: availableParallelism(),
    // Screen tests render whole screens in jsdom; on a busy machine a few take several seconds.
    testTimeout: 20_000,
  },
});
