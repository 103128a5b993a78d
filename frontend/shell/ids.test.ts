// @vitest-environment node
import { expect, it } from 'vitest';
import { idText, pathId, sameId } from './ids';

it('compares ids as text and encodes them as one path segment', () => {
  expect(idText(12)).toBe('12');
  expect(sameId(12, '12')).toBe(true);
  expect(sameId(0, '0')).toBe(true);
  expect(sameId(null, 'null')).toBe(false);
  expect(sameId(undefined, undefined)).toBe(false);
  expect(pathId('../users/7?x=1#y')).toBe('..%2Fusers%2F7%3Fx%3D1%23y');
  expect(pathId(42)).toBe('42');
});
