import { afterEach } from 'vitest';
import { WAIT_LIMIT_MS } from './shell/testing/wait';

// Vitest runs without globals, so Testing Library cannot register its cleanup itself. Tests of
// pure rules run without a DOM and never load it.
if (typeof document !== 'undefined') {
  const { cleanup, configure } = await import('@testing-library/react');
  // A findBy/waitFor ends when its state comes; the limit only stops a broken test (and prints the DOM).
  configure({ asyncUtilTimeout: WAIT_LIMIT_MS });
  afterEach(cleanup);
}
