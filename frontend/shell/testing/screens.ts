import type { LazyScreen } from '../navigation/lazyScreen';
import type { RouteName } from '../navigation/routes';
import type { ScreenRegistry } from '../navigation/StackNavigator';

/**
 * Loads the code of the named screens that load on demand, so a test that opens them waits for
 * the screen's state and never for module loading, whose time depends on the machine.
 */
export async function loadScreenCode(screens: ScreenRegistry, ...names: RouteName[]): Promise<void> {
  await Promise.all(
    names.map((name) => {
      const { preload } = (screens[name] ?? {}) as Partial<LazyScreen>;
      if (typeof preload !== 'function') throw new Error(`[loadScreenCode] ${name} is not a screen that loads on demand`);
      return preload();
    }),
  );
}
