// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { focusedRouteName, goBack, navigate, push, replace, reset, setChild, setParams, type StackState } from './stackState';

function keys() {
  let n = 0;
  return (name: string) => {
    n += 1;
    return `${name}#${String(n)}`;
  };
}

const names = (state: StackState | null) => state?.routes.map((route) => route.name);
const stackOf = (...list: string[]): StackState => ({ routes: list.map((name, i) => ({ key: `${name}@${String(i)}`, name, params: undefined })) });

describe('stack operations', () => {
  it.each([
    ['navigate to a new route pushes it', (s: StackState) => navigate(s, { name: 'Quiz' }, keys()), ['Splash', 'MainTabs', 'Quiz']],
    ['navigate to an open route goes back to it', (s: StackState) => navigate(push(s, { name: 'Quiz' }, keys()), { name: 'MainTabs' }, keys()), ['Splash', 'MainTabs']],
    ['push opens a second route of the same name', (s: StackState) => push(s, { name: 'MainTabs' }, keys()), ['Splash', 'MainTabs', 'MainTabs']],
    ['replace swaps the top route', (s: StackState) => replace(s, { name: 'Welcome' }, keys()), ['Splash', 'Welcome']],
    ['reset starts again', (s: StackState) => reset(s, [{ name: 'Welcome' }, { name: 'Login' }], keys()), ['Welcome', 'Login']],
    ['reset to nothing changes nothing', (s: StackState) => reset(s, [], keys()), ['Splash', 'MainTabs']],
    ['goBack closes the top route', (s: StackState) => goBack(s), ['Splash']],
  ])('%s', (_name, operate, expected) => {
    expect(names(operate(stackOf('Splash', 'MainTabs')))).toEqual(expected);
  });

  it('goBack from the only route has nowhere to go', () => {
    expect(goBack(stackOf('MainTabs'))).toBeNull();
  });

  it('navigate back to an open route keeps its key and merges new params', () => {
    const start: StackState = { routes: [{ key: 'm', name: 'MainTabs', params: { tab: 'Home', at: 1 } }, { key: 'q', name: 'Quiz', params: undefined }] };
    const back = navigate(start, { name: 'MainTabs', params: { tab: 'Videos' } }, keys());
    expect(back.routes).toEqual([{ key: 'm', name: 'MainTabs', params: { tab: 'Videos', at: 1 } }]);
    expect(navigate(start, { name: 'MainTabs' }, keys()).routes[0]).toBe(start.routes[0]);
  });

  it('gives every new route a fresh key', () => {
    const make = keys();
    const state = push(push(stackOf('Splash'), { name: 'Quiz' }, make), { name: 'Quiz' }, make);
    expect(new Set(state.routes.map((route) => route.key)).size).toBe(3);
  });

  it('setParams changes only the route with the key', () => {
    const state = setParams(stackOf('Splash', 'MainTabs'), 'MainTabs@1', { tab: 'Profile' });
    expect(state.routes.map((route) => route.params)).toEqual([undefined, { tab: 'Profile' }]);
  });
});

describe('focusedRouteName', () => {
  it.each([
    ['no state', null, null],
    ['an empty stack', { routes: [] }, null],
    ['a plain top route', stackOf('Splash', 'Quiz'), 'Quiz'],
    ['a top route with a focused tab', setChild(stackOf('Splash', 'MainTabs'), 'MainTabs@1', 'Videos'), 'Videos'],
    ['a lower route with a focused tab', setChild(stackOf('MainTabs', 'Quiz'), 'MainTabs@0', 'Videos'), 'Quiz'],
  ])('%s gives %s', (_name, state, expected) => {
    expect(focusedRouteName(state)).toBe(expected);
  });
});
