// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { WEBSITE_URL } from '../session/config';
import { TERMS_OF_USE_URL, termsOfUseUrlFrom } from './legal';

describe('termsOfUseUrlFrom', () => {
  it.each([
    [undefined, 'https://mentorvale.example', 'https://mentorvale.example/terms'],
    ['', 'https://mentorvale.example/', 'https://mentorvale.example/terms'],
    ['   ', 'https://mentorvale.example//', 'https://mentorvale.example/terms'],
    [' https://legal.example.org/mv-terms ', 'https://mentorvale.example', 'https://legal.example.org/mv-terms'],
  ])('setting %j on site %s → %s', (setting, site, url) => {
    expect(termsOfUseUrlFrom(setting, site)).toBe(url);
  });

  it("defaults to the product's own terms page", () => {
    expect(TERMS_OF_USE_URL).toBe(`${WEBSITE_URL}/terms`);
  });
});
