// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { DEFAULT_PRIVACY_POLICY_URL, TERMS_OF_USE_URL, termsOfUseUrlFrom } from './legal';

describe('termsOfUseUrlFrom', () => {
  it.each([
    [undefined, 'http://127.0.0.1:4780/api', 'http://127.0.0.1:4780/terms'],
    ['', 'https://api.example.ng/v2/api/', 'https://api.example.ng/terms'],
    ['   ', 'https://api.example.ng/api', 'https://api.example.ng/terms'],
    [' https://legal.example.org/mv-terms ', 'https://api.example.ng/api', 'https://legal.example.org/mv-terms'],
    [undefined, 'not an address', ''],
  ])('setting %j with the backend at %s → %j', (setting, base, url) => {
    expect(termsOfUseUrlFrom(setting, base)).toBe(url);
  });

  it('defaults to the page beside the privacy policy on the local backend', () => {
    expect(TERMS_OF_USE_URL).toBe('http://127.0.0.1:4780/terms');
    expect(DEFAULT_PRIVACY_POLICY_URL).toBe('http://127.0.0.1:4780/privacy');
  });
});
