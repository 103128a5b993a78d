import { withGuestAccess } from '../root/withGuestAccess';
import { ROUTES, type RouteName } from './routes';
import type { ScreenComponent, ScreenRegistry } from './StackNavigator';

/** The stack's registry from the screens that are built: each gated route gets its guest gate. */
export function registerScreens(built: Partial<Record<RouteName, ScreenComponent>>): ScreenRegistry {
  const registry: ScreenRegistry = {};
  for (const [name, screen] of Object.entries(built) as [RouteName, ScreenComponent | undefined][]) {
    if (!screen) continue;
    const { gate } = ROUTES[name];
    registry[name] = gate === null ? screen : withGuestAccess(screen, gate);
  }
  return registry;
}
