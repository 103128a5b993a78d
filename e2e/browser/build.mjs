// Builds the front end that every browser test file serves (placeholder origins that each file's
// server replaces with its own backend's), once for the whole run:
//   node e2e/browser/build.mjs <folder>; then MV_E2E_DIST=<folder> node --test e2e/browser/
import path from 'node:path';
import { buildSharedFrontend } from './harness.mjs';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node e2e/browser/build.mjs <folder>');
  process.exit(2);
}
await buildSharedFrontend(path.resolve(folder));
