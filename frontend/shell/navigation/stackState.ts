// The stack navigator's state and its operations, as pure functions: every change gives a new
// state, so the navigator only stores it and a test needs no rendering.

export type Params = Readonly<Record<string, unknown>> | undefined;

export interface StackRoute {
  key: string;
  name: string;
  params: Params;
  /** The focused route of a navigator nested in this screen (the main tabs' tab), if any. */
  child?: string | undefined;
}

export interface StackState {
  /** Bottom first; the last route is the one shown. */
  routes: readonly StackRoute[];
}

export interface RouteInput {
  name: string;
  params?: Params;
}

export type KeyMaker = (name: string) => string;

export function topRoute(state: StackState): StackRoute | undefined {
  return state.routes[state.routes.length - 1];
}

function make(input: RouteInput, makeKey: KeyMaker): StackRoute {
  return { key: makeKey(input.name), name: input.name, params: input.params };
}

/** Opens a route on top of the stack, even when one of that name is already open. */
export function push(state: StackState, input: RouteInput, makeKey: KeyMaker): StackState {
  return { routes: [...state.routes, make(input, makeKey)] };
}

/**
 * Goes to a route: when one of that name is in the stack, back to the nearest one (given the new
 * params, when there are any); otherwise a new route on top.
 */
export function navigate(state: StackState, input: RouteInput, makeKey: KeyMaker): StackState {
  let index = -1;
  for (let i = state.routes.length - 1; i >= 0; i -= 1) {
    if (state.routes[i]?.name === input.name) {
      index = i;
      break;
    }
  }
  if (index < 0) return push(state, input, makeKey);
  const kept = state.routes.slice(0, index + 1);
  const found = kept[index];
  if (!found) return state;
  const updated: StackRoute = input.params === undefined ? found : { ...found, params: { ...found.params, ...input.params } };
  return { routes: [...kept.slice(0, index), updated] };
}

/** Puts a new route in place of the one shown. */
export function replace(state: StackState, input: RouteInput, makeKey: KeyMaker): StackState {
  return { routes: [...state.routes.slice(0, -1), make(input, makeKey)] };
}

/** Starts the stack again with the given routes (the last one shown). An empty list changes nothing. */
export function reset(state: StackState, inputs: readonly RouteInput[], makeKey: KeyMaker): StackState {
  if (inputs.length === 0) return state;
  return { routes: inputs.map((input) => make(input, makeKey)) };
}

/** Closes the route shown; null when it is the only one, so there is nowhere to go back to. */
export function goBack(state: StackState): StackState | null {
  if (state.routes.length < 2) return null;
  return { routes: state.routes.slice(0, -1) };
}

/** Merges params into the route with the given key. */
export function setParams(state: StackState, key: string, params: Params): StackState {
  return { routes: state.routes.map((route) => (route.key === key ? { ...route, params: { ...route.params, ...params } } : route)) };
}

/** Records which route a navigator nested in a screen has in focus. */
export function setChild(state: StackState, key: string, child: string | undefined): StackState {
  return { routes: state.routes.map((route) => (route.key === key ? { ...route, child } : route)) };
}

/** The name of the deepest focused route: the nested focus when there is one; null for none. */
export function focusedRouteName(state: StackState | null | undefined): string | null {
  const top = state ? topRoute(state) : undefined;
  if (!top) return null;
  return top.child ?? top.name;
}
