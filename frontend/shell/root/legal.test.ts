import { describe, expect, it } from 'vitest';
import { APPLE_STANDARD_EULA_URL, termsOfUseUrlFrom } from './legal';

describe('termsOfUseUrlFrom', () => {
  it.each([
    [undefined, APPLE_STANDARD_EULA_URL],
    ['', APPLE_STANDARD_EULA_URL],
    ['   ', APPLE_STANDARD_EULA_URL],
    [' https://mentorvale.example/terms ', 'https://mentorvale.example/terms'],
  ])('%j → %s', (setting, url) => {
    expect(termsOfUseUrlFrom(setting)).toBe(url);
  });
});
