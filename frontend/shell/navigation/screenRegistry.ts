import { withGuestAccess } from '../root/withGuestAccess';
import type { LazyScreen } from './lazyScreen';
import { ROUTES, type RouteName } from './routes';
import type { ScreenComponent, ScreenRegistry } from './StackNavigator';

/** The stack's registry from the screens that are built: each gated route gets its guest gate. */
export function registerScreens(built: Partial<Record<RouteName, ScreenComponent>>): ScreenRegistry {
  const registry: ScreenRegistry = {};
  for (const [name, screen] of Object.entries(built) as [RouteName, ScreenComponent | undefined][]) {
    if (!screen) continue;
    const { gate } = ROUTES[name];
    const gated = gate === null ? screen : withGuestAccess(screen, gate);
    // The gate keeps the screen's way to load its code ahead.
    const { preload } = screen as Partial<LazyScreen>;
    registry[name] = gated !== screen && typeof preload === 'function' ? Object.assign(gated, { preload }) : gated;
  }
  return registry;
}
