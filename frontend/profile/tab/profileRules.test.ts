// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { RouteName } from '../../shell/navigation/routes';
import { profileGroups, type RowContext, shownIdentity } from './profileRules';

describe('shownIdentity', () => {
  it.each<[string, unknown, { name: string; email: string; initials: string }]>([
    ['a one-word name', { name: 'ada', email: 'ada@example.com' }, { name: 'ada', email: 'ada@example.com', initials: 'A' }],
    ['a three-word name', { name: 'chidinma  ada obi' }, { name: 'chidinma  ada obi', email: '', initials: 'CA' }],
    ['no name', { email: 'x@example.com' }, { name: 'Student', email: 'x@example.com', initials: 'S' }],
    ['a blank name', { name: '   ' }, { name: 'Student', email: '', initials: 'S' }],
    ['only a nested user', { user: { name: 'Bola Ade', email: 'bola@example.com' } }, { name: 'Bola Ade', email: 'bola@example.com', initials: 'BA' }],
    ['own fields over the nested ones', { name: 'Ife', user: { name: 'Old', email: 'old@example.com' } }, { name: 'Ife', email: 'old@example.com', initials: 'I' }],
    ['no record', null, { name: 'Student', email: '', initials: 'S' }],
  ])('%s', (_case, record, identity) => {
    expect(shownIdentity(record)).toEqual(identity);
  });
});

const everything = (): boolean => true;
const base: RowContext = { isGuest: false, canOpen: everything, privacyUrl: 'https://p.example', termsUrl: 'https://t.example', storeUrl: '', version: '1.1.0' };
const titles = (context: RowContext) => profileGroups(context).map((group) => [group.title, group.rows.map((row) => row.title)]);

describe('profileGroups', () => {
  it('lists every row of the signed-in form when every screen is there', () => {
    expect(titles({ ...base, storeUrl: 'https://store.example/mentorvale' })).toEqual([
      ['STUDY', ['My performance', 'My admission goal', 'How Vale talks to you', 'Offline downloads', 'Study groups', 'Earn with Mentorvale']],
      ['ACCOUNT', ['Edit profile', 'Change password', 'Delete my account']],
      ['PREFERENCES', ['News and offers', 'Vale AI data sharing', 'Vale drops by', 'Dark mode']],
      ['SUPPORT', ['Privacy Policy', 'Terms of Use', 'Help & support', 'Rate Mentorvale', 'About']],
    ]);
  });

  it('leaves out rows whose screen is not there, and a group left empty', () => {
    const open = new Set<RouteName>(['Performance', 'OfflineDownloads']);
    expect(titles({ ...base, canOpen: (route) => open.has(route), privacyUrl: '', termsUrl: '' })).toEqual([
      ['STUDY', ['My performance', 'Offline downloads']],
      ['ACCOUNT', ['Delete my account']],
      ['PREFERENCES', ['News and offers', 'Vale AI data sharing', 'Vale drops by', 'Dark mode']],
      ['SUPPORT', ['About']],
    ]);
    expect(titles({ ...base, canOpen: () => false }).map(([title]) => title)).toEqual(['ACCOUNT', 'PREFERENCES', 'SUPPORT']);
  });

  it('gives a guest dark mode and support only, never the store row', () => {
    expect(titles({ ...base, isGuest: true, storeUrl: 'https://store.example/mentorvale' })).toEqual([
      ['PREFERENCES', ['Dark mode']],
      ['SUPPORT', ['Privacy Policy', 'Terms of Use', 'Help & support', 'About']],
    ]);
  });

  it('names the version under About, and each switch by its spoken name', () => {
    const rows = profileGroups({ ...base, version: '2.0.0' }).flatMap((group) => group.rows);
    expect(rows.find((row) => row.key === 'about')?.subtitle).toBe('Mentorvale UTME · version 2.0.0');
    expect(rows.flatMap((row) => (row.kind === 'switch' ? [row.spoken] : []))).toEqual([
      'News and offers notifications',
      'Vale AI data sharing',
      'Vale drops by now and then',
      'Dark mode',
    ]);
  });
});
