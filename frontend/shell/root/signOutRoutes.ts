import type { RouteRequest } from '../navigation/StackNavigator';

/** Where a session that ended leaves the stack: the login screen over welcome when a notice waits. */
export function signOutRoutes(noticePending: boolean): RouteRequest[] {
  return noticePending ? [{ name: 'Welcome' }, { name: 'Login' }] : [{ name: 'Welcome' }];
}

/** The routes with a screen; the main tabs while neither account screen is built. */
export function availableRoutes(routes: readonly RouteRequest[], canOpen: (name: RouteRequest['name']) => boolean): RouteRequest[] {
  const open = routes.filter((route) => canOpen(route.name));
  return open.length > 0 ? open : [{ name: 'MainTabs' }];
}
