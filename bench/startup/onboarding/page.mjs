// Writes the onboarding measure's page folder: the built front end with frames.js put first
// into its page, naming the beacon (the build's backend origin) it reports to.
//   node bench/startup/onboarding/page.mjs <built front end> <beacon origin> <output folder>
import { cpSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [dist, beacon, out] = process.argv.slice(2);
if (!dist || !beacon || !out) {
  console.error('usage: node page.mjs <built front end> <beacon origin> <output folder>');
  process.exit(2);
}
const page = readFileSync(path.join(dist, 'index.html'), 'utf8');
if (!page.includes(`connect-src 'self' ${beacon}`)) {
  console.error(`onboarding page: the build's content policy does not let the page reach ${beacon}`);
  process.exit(1);
}
const title = '<title>Mentorvale</title>';
if (!page.includes(title)) {
  console.error('onboarding page: the built page has no title element to put the script after');
  process.exit(1);
}
rmSync(out, { recursive: true, force: true });
cpSync(dist, out, { recursive: true });
cpSync(path.join(import.meta.dirname, 'frames.js'), path.join(out, 'bench-frames.js'));
writeFileSync(path.join(out, 'index.html'), page.replace(title, `${title}\n    <script src="/bench-frames.js" data-beacon="${beacon}"></script>`));
