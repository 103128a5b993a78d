import { createElement, lazy, useState } from 'react';
import type { ScreenComponent, ScreenProps } from './StackNavigator';

/** A screen whose code loads on demand, and can be loaded ahead with `preload`. */
export type LazyScreen = ScreenComponent & { preload(): Promise<unknown> };

/**
 * A screen loaded when first opened. Once its code is here (opened before, or loaded ahead while
 * the application was idle) it is drawn at once: a plain lazy component would still suspend on
 * its first drawing and wait out React's fallback throttle, which made every first open slow.
 */
export function lazyScreen(load: () => Promise<ScreenComponent>): LazyScreen {
  let loaded: ScreenComponent | null = null;
  let loading: Promise<ScreenComponent> | null = null;
  const preload = (): Promise<ScreenComponent> => {
    loading ??= load().then(
      (component) => {
        loaded = component;
        return component;
      },
      (error: unknown) => {
        // A failed load (a chunk missing after an update) is tried again on the next open.
        loading = null;
        throw error;
      },
    );
    return loading;
  };
  const Deferred = lazy(() => preload().then((component) => ({ default: component })));
  function Screen(props: ScreenProps) {
    // Chosen once per opening: switching an open screen from the lazy wrapper to the loaded
    // component would unmount it and start it again (a quiz would be started twice).
    const [Component] = useState(() => loaded ?? Deferred);
    return createElement(Component, props);
  }
  return Object.assign(Screen, { preload });
}

function isLazyScreen(screen: unknown): screen is LazyScreen {
  return typeof screen === 'function' && typeof (screen as Partial<LazyScreen>).preload === 'function';
}

/**
 * Loads the code of every lazily loaded screen, one after another while the application is idle,
 * so that a first open is as quick as a later one. A failure is left for the open to retry.
 */
export function preloadScreens(screens: Readonly<Record<string, unknown>>, idle: (run: () => void) => void = whenIdle): void {
  const queue = Object.values(screens).filter(isLazyScreen);
  const next = () => {
    const screen = queue.shift();
    if (!screen) return;
    const onward = () => {
      idle(next);
    };
    screen.preload().then(onward, onward);
  };
  idle(next);
}

/** Runs `run` once the application is idle (within 2 s even when it never is). */
export function whenIdle(run: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(run, { timeout: 2000 });
  else setTimeout(run, 50);
}
