import { afterEach } from 'vitest';

// Vitest runs without globals, so Testing Library cannot register its cleanup itself. Tests of
// pure rules run without a DOM and never load it.
if (typeof document !== 'undefined') {
  const { cleanup } = await import('@testing-library/react');
  afterEach(cleanup);
}
