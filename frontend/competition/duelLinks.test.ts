import { describe, expect, it, vi } from 'vitest';
import { codeFromUrl, createDuelLinks } from './duelLinks';

describe('codeFromUrl', () => {
  it.each([
    ['https://mentorvale.app/duel/abc123?x=1', 'ABC123'],
    ['mentorvale://localhost/duel/Ab12', 'AB12'],
    ['https://x.test/duel/abc123/', 'ABC123'],
    ['https://x.test/duel/abc123#top', 'ABC123'],
    ['/duel/abc', null],
    ['/duel/abcdefghijklm', null],
    ['/duel/abc-12', null],
    ['/quiz/abc123', null],
    [undefined, null],
  ])('%s → %s', (url, code) => {
    expect(codeFromUrl(url)).toBe(code);
  });
});

describe('duel links', () => {
  it('keeps the latest code until it is taken once, while nobody listens', () => {
    const links = createDuelLinks();
    links.receive('/duel/first1');
    links.receive('/duel/second');
    expect(links.takeDuelCode()).toBe('SECOND');
    expect(links.takeDuelCode()).toBeNull();
  });

  it('hands codes to listeners instead of keeping them, until they unsubscribe', () => {
    const links = createDuelLinks();
    const listener = vi.fn();
    const stop = links.onDuelCode(listener);
    links.receive('/duel/abcd');
    expect(listener).toHaveBeenCalledWith('ABCD');
    expect(links.takeDuelCode()).toBeNull();
    stop();
    links.receive('/duel/efgh');
    expect(listener).toHaveBeenCalledTimes(1);
    expect(links.takeDuelCode()).toBe('EFGH');
  });

  it('reads the opening address once, and an unreadable one gives nothing', () => {
    const links = createDuelLinks();
    links.listenForDuelLinks(() => 'https://x.test/duel/join42');
    expect(links.takeDuelCode()).toBe('JOIN42');
    links.listenForDuelLinks(() => {
      throw new Error('no address');
    });
    expect(links.takeDuelCode()).toBeNull();
  });
});
