// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { dueRelease, isNewerVersion } from './releaseNotice';

describe('isNewerVersion against 1.1.0', () => {
  it.each([
    ['1.1.0', false],
    ['1.1.1', true],
    ['1.2.0-beta', true],
    ['2', true],
    ['1.0.9', false],
    ['1.1', false],
    ['1.1.0+build.7', false],
    ['1.1.x', false],
    ['1.10.0', true],
    ['', false],
    ['v2.0.0', false],
  ])('%s is newer: %s', (version, newer) => {
    expect(isNewerVersion(version, '1.1.0')).toBe(newer);
  });
});

describe('dueRelease', () => {
  const release = { enabled: true, downloadUrl: 'https://example.org/Mentorvale-1.2.0.exe', version: '1.2.0' };
  it.each([
    ['a newer enabled release', release, { downloadUrl: release.downloadUrl, version: '1.2.0' }],
    ['one not enabled', { ...release, enabled: false }, null],
    ['one enabled as text', { ...release, enabled: 'true' }, null],
    ['one without an address', { ...release, downloadUrl: '' }, null],
    ['one without a version', { ...release, version: undefined }, null],
    ['the same version', { ...release, version: '1.1.0' }, null],
    ['no record', null, null],
  ])('%s', (_name, record, due) => {
    expect(dueRelease(record, '1.1.0')).toEqual(due);
  });
});
