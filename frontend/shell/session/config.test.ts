import { describe, expect, it } from 'vitest';
import { baseUrlFrom, privacyPolicyUrlFrom, rootUrlOf } from './config';

describe('build settings', () => {
  it.each<[string | undefined, string, string]>([
    [undefined, 'http://127.0.0.1:4780/api', 'http://127.0.0.1:4780'],
    ['  ', 'http://127.0.0.1:4780/api', 'http://127.0.0.1:4780'],
    ['https://api.example.ng/api', 'https://api.example.ng/api', 'https://api.example.ng'],
    ['https://api.example.ng/api/', 'https://api.example.ng/api', 'https://api.example.ng'],
    ['https://api.example.ng/v2', 'https://api.example.ng/v2', 'https://api.example.ng/v2'],
  ])('base address %s', (setting, base, root) => {
    expect(baseUrlFrom(setting)).toBe(base);
    expect(rootUrlOf(baseUrlFrom(setting))).toBe(root);
  });

  it('takes the privacy page from the backend host unless the build names one', () => {
    expect(privacyPolicyUrlFrom(undefined, 'https://api.example.ng/api')).toBe('https://api.example.ng/privacy');
    expect(privacyPolicyUrlFrom('https://example.ng/legal', 'https://api.example.ng/api')).toBe('https://example.ng/legal');
  });
});
