import { type ComponentType, type CSSProperties, createContext, type EffectCallback, type ReactNode, type Ref, Suspense, useCallback, useContext, useEffect, useImperativeHandle, useMemo, useRef, useState } from 'react';
import { CENTRED_CARD_MAX_WIDTH, ROUTES, type RouteName, type RouteParamList } from './routes';
import * as stack from './stackState';

export type FocusEvent = 'focus' | 'blur';

/** A route as its screen sees it. */
export interface RouteProp<Name extends RouteName = RouteName> {
  key: string;
  name: Name;
  params: RouteParamList[Name];
}

export interface RouteRequest<Name extends RouteName = RouteName> {
  name: Name;
  params?: RouteParamList[Name];
}

/** What a screen, or the root, can do with the stack. */
export interface NavigationActions {
  navigate<Name extends RouteName>(name: Name, params?: RouteParamList[Name]): void;
  push<Name extends RouteName>(name: Name, params?: RouteParamList[Name]): void;
  replace<Name extends RouteName>(name: Name, params?: RouteParamList[Name]): void;
  reset(routes: readonly RouteRequest[]): void;
  goBack(): void;
  canGoBack(): boolean;
  /** Whether the route has a registered screen. */
  canOpen(name: RouteName): boolean;
  getState(): stack.StackState;
}

/** The navigation a screen receives: the stack's actions plus those about its own route. */
export interface Navigation extends NavigationActions {
  setParams(params: Readonly<Record<string, unknown>>): void;
  /** Tells the stack which route a navigator inside this screen has in focus. */
  setFocusedChild(name: string | undefined): void;
  isFocused(): boolean;
  addListener(event: FocusEvent, listener: () => void): () => void;
}

export interface ScreenProps<Name extends RouteName = RouteName> {
  navigation: Navigation;
  route: RouteProp<Name>;
}

// Each screen's props are checked where it is registered; the stack hands them out by name.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ScreenComponent = ComponentType<ScreenProps<any>>;
export type ScreenRegistry = Partial<Record<RouteName, ScreenComponent>>;

export interface StackNavigatorProps {
  screens: ScreenRegistry;
  initialRouteName: RouteName;
  onStateChange?: (state: stack.StackState) => void;
  ref?: Ref<NavigationActions>;
}

interface ScreenContextValue {
  navigation: Navigation;
  route: RouteProp;
  focused: boolean;
}

const ScreenContext = createContext<ScreenContextValue | null>(null);

function useScreenContext(hook: string): ScreenContextValue {
  const value = useContext(ScreenContext);
  if (!value) throw new Error(`[StackNavigator] ${hook} is used outside a screen`);
  return value;
}

export function useNavigation(): Navigation {
  return useScreenContext('useNavigation').navigation;
}

export function useRoute<Name extends RouteName = RouteName>(): RouteProp<Name> {
  return useScreenContext('useRoute').route as RouteProp<Name>;
}

export function useIsFocused(): boolean {
  return useScreenContext('useIsFocused').focused;
}

/**
 * Narrows the screen's focus for a part of it that stays mounted out of sight (a main tab not
 * shown): inside, `useIsFocused` and `useFocusEffect` see focus only while the screen has it and
 * `focused` holds.
 */
export function FocusScope({ focused, children }: { focused: boolean; children: ReactNode }) {
  const outer = useScreenContext('FocusScope');
  const inner = outer.focused && focused;
  const value = useMemo(() => ({ ...outer, focused: inner }), [outer, inner]);
  return <ScreenContext.Provider value={value}>{children}</ScreenContext.Provider>;
}

/**
 * Runs the effect each time the screen gains focus (its first showing included, even when the
 * screen loaded lazily after the stack changed) and its clean-up when focus is lost.
 */
export function useFocusEffect(effect: EffectCallback): void {
  const focused = useIsFocused();
  const latest = useRef(effect);
  useEffect(() => {
    latest.current = effect;
  });
  useEffect(() => {
    if (!focused) return undefined;
    return latest.current();
  }, [focused]);
}

const fill: CSSProperties = { flex: 1, display: 'flex', flexDirection: 'column', minHeight: 0, width: '100%' };
const centred: CSSProperties = { ...fill, maxWidth: CENTRED_CARD_MAX_WIDTH, margin: '0 auto' };

export function StackNavigator({ screens, initialRouteName, onStateChange, ref }: StackNavigatorProps) {
  const counter = useRef(0);
  const makeKey = useCallback((name: string) => {
    counter.current += 1;
    return `${name}-${String(counter.current)}`;
  }, []);
  const [state, setStateValue] = useState<stack.StackState>(() => ({ routes: [{ key: `${initialRouteName}-0`, name: initialRouteName, params: undefined }] }));
  // Mirrors the state so that two actions in one event build on each other.
  const current = useRef(state);
  const listeners = useRef(new Map<string, Map<FocusEvent, Set<() => void>>>());

  const commit = useCallback((next: stack.StackState) => {
    if (next === current.current) return;
    current.current = next;
    setStateValue(next);
  }, []);

  // Read through a ref, so a new registry object does not give screens a new navigation (and
  // restart what they keyed on it).
  const registry = useRef(screens);
  useEffect(() => {
    registry.current = screens;
  });
  const registered = useCallback((name: string, action: string): boolean => {
    if (registry.current[name as RouteName]) return true;
    console.warn(`[StackNavigator] ${action}: no screen is registered for "${name}"`);
    return false;
  }, []);

  const actions = useMemo<NavigationActions>(
    () => ({
      navigate: (name, params) => {
        if (registered(name, 'navigate')) commit(stack.navigate(current.current, { name, params }, makeKey));
      },
      push: (name, params) => {
        if (registered(name, 'push')) commit(stack.push(current.current, { name, params }, makeKey));
      },
      replace: (name, params) => {
        if (registered(name, 'replace')) commit(stack.replace(current.current, { name, params }, makeKey));
      },
      reset: (routes) => {
        commit(stack.reset(current.current, routes.filter((route) => registered(route.name, 'reset')), makeKey));
      },
      goBack: () => {
        const next = stack.goBack(current.current);
        if (next) commit(next);
      },
      canGoBack: () => current.current.routes.length > 1,
      canOpen: (name) => registry.current[name] !== undefined,
      getState: () => current.current,
    }),
    [commit, makeKey, registered],
  );
  useImperativeHandle(ref, () => actions, [actions]);

  const emit = useCallback((key: string | undefined, event: FocusEvent) => {
    if (key === undefined) return;
    for (const listener of listeners.current.get(key)?.get(event) ?? []) listener();
  }, []);

  const topKey = stack.topRoute(state)?.key;
  const shownKey = useRef<string | undefined>(undefined);
  useEffect(() => {
    if (shownKey.current === topKey) return;
    emit(shownKey.current, 'blur');
    shownKey.current = topKey;
    emit(topKey, 'focus');
  }, [emit, topKey]);

  useEffect(() => {
    onStateChange?.(state);
  }, [onStateChange, state]);

  // Listeners of closed routes go with them.
  useEffect(() => {
    const open = new Set(state.routes.map((route) => route.key));
    for (const key of listeners.current.keys()) if (!open.has(key)) listeners.current.delete(key);
  }, [state]);

  const navigationFor = useCallback(
    (key: string): Navigation => ({
      ...actions,
      setParams: (params) => {
        commit(stack.setParams(current.current, key, params));
      },
      setFocusedChild: (name) => {
        const route = current.current.routes.find((entry) => entry.key === key);
        if (route && route.child !== name) commit(stack.setChild(current.current, key, name));
      },
      isFocused: () => stack.topRoute(current.current)?.key === key,
      addListener: (event, listener) => {
        let events = listeners.current.get(key);
        if (!events) {
          events = new Map();
          listeners.current.set(key, events);
        }
        let set = events.get(event);
        if (!set) {
          set = new Set();
          events.set(event, set);
        }
        set.add(listener);
        return () => {
          set.delete(listener);
        };
      },
    }),
    [actions, commit],
  );

  return (
    <div style={fill}>
      {state.routes.map((route) => (
        <StackCard key={route.key} route={route} focused={route.key === topKey} screen={screens[route.name as RouteName]} navigationFor={navigationFor} />
      ))}
    </div>
  );
}

interface StackCardProps {
  route: stack.StackRoute;
  focused: boolean;
  screen: ScreenComponent | undefined;
  navigationFor: (key: string) => Navigation;
}

function StackCard({ route, focused, screen: Screen, navigationFor }: StackCardProps) {
  const navigation = useMemo(() => navigationFor(route.key), [navigationFor, route.key]);
  const routeProp = useMemo(() => ({ key: route.key, name: route.name, params: route.params }) as RouteProp, [route.key, route.name, route.params]);
  const context = useMemo(() => ({ navigation, route: routeProp, focused }), [navigation, routeProp, focused]);
  if (!Screen) return null;
  const entry = ROUTES[route.name as RouteName];
  // Screens below the top stay mounted, so going back finds them as they were.
  const card: CSSProperties = { ...(entry.card === 'full' ? fill : centred), ...(focused ? null : { display: 'none' }) };
  return (
    <div style={card} data-route={route.name} aria-hidden={focused ? undefined : true}>
      <ScreenContext.Provider value={context}>
        <Suspense fallback={null}>
          <Screen navigation={navigation} route={routeProp} />
        </Suspense>
      </ScreenContext.Provider>
    </div>
  );
}
