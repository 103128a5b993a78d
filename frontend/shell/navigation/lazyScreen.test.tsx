import { act, render, screen } from '@testing-library/react';
import { Suspense, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { lazyScreen, preloadScreens } from './lazyScreen';
import { registerScreens } from './screenRegistry';
import type { ScreenProps } from './StackNavigator';

const props = { navigation: {}, route: { key: 'r', name: 'Quiz' } } as unknown as ScreenProps;
const Loaded = () => <p>the screen</p>;

describe('lazyScreen', () => {
  it('draws a screen whose code is already here without suspending', async () => {
    const load = vi.fn(() => Promise.resolve(Loaded));
    const Screen = lazyScreen(load);
    await Screen.preload();
    render(
      <Suspense fallback={<p>waiting</p>}>
        <Screen {...props} />
      </Suspense>,
    );
    // Drawn in the same pass: no fallback, nothing to wait for.
    expect(screen.getByText('the screen')).toBeTruthy();
    expect(screen.queryByText('waiting')).toBeNull();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('loads on first open when not loaded ahead, and tries again after a failed load', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('chunk missing')).mockResolvedValue(Loaded);
    const Screen = lazyScreen(load as () => Promise<typeof Loaded>);
    await expect(Screen.preload()).rejects.toThrow('chunk missing');
    render(
      <Suspense fallback={<p>waiting</p>}>
        <Screen {...props} />
      </Suspense>,
    );
    expect(screen.getByText('waiting')).toBeTruthy();
    expect(await screen.findByText('the screen')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('keeps a screen opened before its code came, so later drawings never start it again', async () => {
    let mounts = 0;
    function Counting({ route }: ScreenProps) {
      const [mountedAs] = useState(() => { mounts += 1; return mounts; });
      return <p>{`${route.key} #${String(mountedAs)}`}</p>;
    }
    let finish: (screen: typeof Counting) => void = () => undefined;
    const Screen = lazyScreen(() => new Promise((resolve) => { finish = resolve; }));
    const draw = (key: string) => (
      <Suspense fallback={<p>waiting</p>}>
        <Screen {...props} route={{ key, name: 'Quiz' } as ScreenProps['route']} />
      </Suspense>
    );
    const view = render(draw('a'));
    await act(async () => { finish(Counting); await Promise.resolve(); });
    expect(await screen.findByText('a #1')).toBeTruthy();
    view.rerender(draw('b'));
    expect(screen.getByText('b #1')).toBeTruthy();
    expect(mounts).toBe(1);
  });
});

describe('preloadScreens', () => {
  it('loads each lazy screen once, one at a time, and goes on past a failure', async () => {
    const order: string[] = [];
    const make = (name: string, fail = false) =>
      lazyScreen(() => {
        order.push(name);
        return fail ? Promise.reject(new Error(name)) : Promise.resolve(Loaded);
      });
    const idle: (() => void)[] = [];
    preloadScreens({ A: make('A'), B: make('B', true), Plain: Loaded, C: make('C') }, (run) => idle.push(run));
    for (let step = 0; step < 6; step += 1) {
      await act(async () => {
        idle.shift()?.();
        await Promise.resolve();
      });
    }
    expect(order).toEqual(['A', 'B', 'C']);
  });

  it('reaches a screen behind the guest gate too', async () => {
    const load = vi.fn(() => Promise.resolve(Loaded));
    const registry = registerScreens({ Quiz: lazyScreen(load) });
    preloadScreens(registry, (run) => { run(); });
    await act(async () => { await Promise.resolve(); });
    expect(load).toHaveBeenCalledTimes(1);
  });
});
