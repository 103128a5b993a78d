// The front end's services against the real stand-in backend:
//   npx vitest run --config e2e/contract/vitest.config.mjs
// It needs the backend built first (build/backend/mentorvale-backend, or under $MV_BUILD_DIR).
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { STEP_MS } from '../budget.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));

export default defineConfig({
  root,
  cacheDir: fileURLToPath(new URL('../../node_modules/.vite-contract', import.meta.url)),
  envPrefix: 'MV_',
  plugins: [react()],
  test: {
    environment: 'jsdom',
    include: ['e2e/contract/**/*.test.mjs'],
    // A test or a hook is a few steps, each of which may take the step budget.
    testTimeout: 3 * STEP_MS,
    hookTimeout: 3 * STEP_MS,
    env: { CONTRACT_REPO_ROOT: root },
  },
});
