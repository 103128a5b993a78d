import { afterEach, expect, it, vi } from 'vitest';
import { pageVisibility } from './pageVisibility';
import { setDocumentVisible } from './testing/visibility';

afterEach(() => {
  setDocumentVisible(true);
});

it('reports the page active while visible and tells listeners only of real changes', () => {
  setDocumentVisible(true);
  const listener = vi.fn();
  const unsubscribe = pageVisibility.subscribe(listener);
  expect(pageVisibility.isActive()).toBe(true);

  setDocumentVisible(false);
  setDocumentVisible(false);
  expect(pageVisibility.isActive()).toBe(false);
  setDocumentVisible(true);
  expect(listener.mock.calls).toEqual([[false], [true]]);

  unsubscribe();
  setDocumentVisible(false);
  expect(listener).toHaveBeenCalledTimes(2);
});
