import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { advance, flushIo, useFakeClock } from '../shell/testing/clock';
import { createHostLauncher, HOST_LAUNCH_BUSY, type LaunchCommand } from './hostLaunch';

/** The host's rule: one launch a second, counted from the last one let through; bad addresses refused first. */
function fakeHost() {
  const launched: string[] = [];
  let lastAt = -Infinity;
  const invoke = vi.fn((_command: LaunchCommand, { url }: { url: string }) => {
    if (url.startsWith('bad:')) return Promise.reject(new Error('Only secure web addresses can be opened.'));
    if (Date.now() - lastAt < 1000) return Promise.reject(new Error(`${HOST_LAUNCH_BUSY}; try again in a moment.`));
    lastAt = Date.now();
    launched.push(url);
    return Promise.resolve(null);
  });
  const launch = createHostLauncher({
    invoke,
    now: () => Date.now(),
    sleep: (ms) =>
      new Promise((resolve) => {
        setTimeout(resolve, ms);
      }),
  });
  return { launch, launched, invoke };
}

beforeEach(() => {
  useFakeClock();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('createHostLauncher', () => {
  it('opens an address pressed twice within the second once, and answers both presses as opened', async () => {
    const host = fakeHost();
    const presses = [host.launch('open_external_url', 'https://example.com/privacy'), host.launch('open_external_url', 'https://example.com/privacy')];
    await flushIo();
    await expect(Promise.all(presses)).resolves.toEqual([undefined, undefined]);
    expect(host.launched).toEqual(['https://example.com/privacy']);
    // A second later it is a new press, and opens again.
    await advance(1000);
    await host.launch('open_external_url', 'https://example.com/privacy');
    expect(host.launched).toHaveLength(2);
  });

  it('opens a second, different address once the host will take it, whatever its kind', async () => {
    const host = fakeHost();
    const first = host.launch('open_external_url', 'https://example.com/privacy');
    const second = host.launch('open_handler_url', 'mailto:help@example.com');
    const settled = vi.fn();
    void second.then(settled, settled);
    await flushIo();
    await first;
    expect(host.launched).toEqual(['https://example.com/privacy']);
    expect(settled).not.toHaveBeenCalled();
    await advance(1100);
    await expect(second).resolves.toBeUndefined();
    expect(host.launched).toEqual(['https://example.com/privacy', 'mailto:help@example.com']);
  });

  it('rejects a bad address at once, and the next address still opens', async () => {
    const host = fakeHost();
    await expect(host.launch('open_external_url', 'bad:x')).rejects.toThrow('Only secure web addresses');
    await host.launch('open_external_url', 'https://example.com/terms');
    expect(host.launched).toEqual(['https://example.com/terms']);
  });

  it('gives up with the host\'s words when the host refuses again after its second', async () => {
    const invoke = vi.fn(() => Promise.reject(new Error(`${HOST_LAUNCH_BUSY}; try again in a moment.`)));
    const launch = createHostLauncher({ invoke, now: () => Date.now(), sleep: () => Promise.resolve() });
    await expect(launch('open_external_url', 'https://example.com/')).rejects.toThrow(HOST_LAUNCH_BUSY);
    expect(invoke).toHaveBeenCalledTimes(2);
  });
});
