import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, type Mock, vi } from 'vitest';
import { type NavigationActions, StackNavigator } from '../shell/navigation/StackNavigator';
import type { ReducedMotionSource } from '../shell/reducedMotion';
import { authService } from '../shell/session/authService';
import { ownedKey } from '../shell/storage/owned';
import { storage } from '../shell/storage/storage';
import { advance, useFakeClock } from '../shell/testing/clock';
import { failStorage, resetLocalState } from '../shell/testing/localState';
import { manualVisibility } from '../shell/testing/visibility';
import { isValeVisiting, ValeVisit } from './ValeVisit';
import { dayKey, type ValeVisitContext, type VisitAction, VISIT_DAY_KEY } from './valeVisitRules';

const context: ValeVisitContext = { name: 'Ada', quiz: { title: 'Physics mock' }, challenge: null, weakest: null, streak: 0 };
const TEXT = 'Hi Ada! You left "Physics mock" half-done. Shall we finish it?';

const motion = (reduced: boolean): ReducedMotionSource => ({ isReduced: () => reduced, subscribe: () => () => undefined });

let visibility: ReturnType<typeof manualVisibility>;
let onAction: Mock<(action: VisitAction) => void>;

function open({ reduced = false } = {}) {
  const navigation = createRef<NavigationActions>();
  function Home() {
    return <ValeVisit context={context} onAction={onAction} visibility={visibility} reducedMotion={motion(reduced)} />;
  }
  const view = render(<StackNavigator ref={navigation} screens={{ MainTabs: Home, WeeklyChallenge: () => <p>elsewhere</p> }} initialRouteName="MainTabs" />);
  const leave = () => {
    act(() => {
      navigation.current?.push('WeeklyChallenge');
    });
  };
  const comeBack = () => {
    act(() => {
      navigation.current?.goBack();
    });
  };
  return { ...view, leave, comeBack };
}

const shown = () => screen.queryByText(TEXT) !== null;
const today = () => dayKey(new Date());
// Ada is signed in for every test; her day is kept under her own key.
const ADA_DAY = ownedKey(VISIT_DAY_KEY, '1');

beforeEach(async () => {
  await resetLocalState();
  await authService.saveSession({ id: 1, name: 'Ada', token: 't1' });
  useFakeClock();
  visibility = manualVisibility(true);
  onAction = vi.fn<(action: VisitAction) => void>();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('ValeVisit', () => {
  it('appears 1500 ms after the screen gains focus, with its suggestion', async () => {
    open();
    await advance(1400);
    expect(shown()).toBe(false);
    expect(isValeVisiting()).toBe(false);
    await advance(100);
    expect(shown()).toBe(true);
    expect(isValeVisiting()).toBe(true);
    expect(screen.getByText(TEXT).getAttribute('aria-live')).toBe('polite');
    expect(screen.getByRole('button', { name: 'Carry on' })).toBeTruthy();
    expect(screen.getByRole('button', { name: "Close Vale's message" })).toBeTruthy();
  });

  it('"Not now" in the first second marks the day, and the day brings no other visit', async () => {
    const view = open();
    await advance(1500);
    await advance(500);
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    await advance(800);
    expect(shown()).toBe(false);
    expect(isValeVisiting()).toBe(false);
    expect(await storage.getItem(ADA_DAY)).toBe(today());
    expect(onAction).not.toHaveBeenCalled();

    view.leave();
    view.comeBack();
    await advance(5000);
    expect(shown()).toBe(false);
    view.unmount();
    open();
    await advance(5000);
    expect(shown()).toBe(false);
  });

  it('leaving the screen a second after it shows takes it away unmarked; it comes back 1500 ms after the return', async () => {
    const view = open();
    await advance(1500);
    await advance(1000);
    view.leave();
    expect(shown()).toBe(false);
    expect(isValeVisiting()).toBe(false);
    await advance(5000);
    expect(await storage.getItem(ADA_DAY)).toBeNull();

    view.comeBack();
    await advance(1400);
    expect(shown()).toBe(false);
    await advance(100);
    expect(shown()).toBe(true);
  });

  it('marks the day once, 3000 ms after it shows, so leaving later does not bring it back', async () => {
    const writes = vi.spyOn(storage, 'setItem');
    const view = open();
    await advance(1500);
    await advance(2900);
    expect(await storage.getItem(ADA_DAY)).toBeNull();
    await advance(100);
    expect(await storage.getItem(ADA_DAY)).toBe(today());
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    await advance(800);
    expect(writes).toHaveBeenCalledTimes(1);
    view.leave();
    view.comeBack();
    await advance(3000);
    expect(shown()).toBe(false);
  });

  it('closes by itself 16 s after it shows', async () => {
    open();
    await advance(1500);
    await advance(15_900);
    expect(shown()).toBe(true);
    await advance(100 + 740);
    expect(shown()).toBe(false);
    expect(onAction).not.toHaveBeenCalled();
  });

  it('does nothing while the window is inactive, and tries again 1500 ms after it is active again', async () => {
    open();
    await advance(1000);
    visibility.set(false);
    await advance(3000);
    expect(shown()).toBe(false);
    act(() => {
      visibility.set(true);
    });
    await advance(1400);
    expect(shown()).toBe(false);
    await advance(100);
    expect(shown()).toBe(true);
  });

  it.each([
    ['with motion', false, 740],
    ['with reduced motion', true, 200],
  ])('hands the action over once the pop-up has closed (%s)', async (_case, reduced, closing) => {
    open({ reduced });
    await advance(1500);
    fireEvent.click(screen.getByRole('button', { name: 'Carry on' }));
    await advance(closing - 100);
    expect(onAction).not.toHaveBeenCalled();
    expect(isValeVisiting()).toBe(true);
    await advance(100);
    expect(onAction).toHaveBeenCalledExactlyOnceWith('resume');
    expect(shown()).toBe(false);
    expect(isValeVisiting()).toBe(false);
  });

  it('shows after a day stored yesterday and after a failed read; a failed mark is ignored', async () => {
    await storage.setItem(ADA_DAY, dayKey(new Date(Date.now() - 24 * 3600 * 1000)));
    const first = open();
    await advance(1500);
    expect(shown()).toBe(true);
    first.unmount();
    expect(isValeVisiting()).toBe(false);

    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    failStorage('getItem', 'setItem');
    open();
    await advance(1500);
    fireEvent.click(screen.getByRole('button', { name: "Close Vale's message" }));
    await advance(800);
    expect(shown()).toBe(false);
  });

  it("comes to each student once a day: today's visit kept before visits had owners is the first student's, and another still gets theirs", async () => {
    await storage.setItem(VISIT_DAY_KEY, today());
    const ada = open();
    await advance(5000);
    expect(shown()).toBe(false);
    ada.unmount();

    await authService.saveSession({ id: 2, name: 'Bola', token: 't2' });
    const bola = open();
    await advance(1500);
    expect(shown()).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    await advance(800);
    bola.unmount();
    expect(await storage.multiGet([VISIT_DAY_KEY, ADA_DAY, ownedKey(VISIT_DAY_KEY, '2')])).toEqual([
      [VISIT_DAY_KEY, null],
      [ADA_DAY, today()],
      [ownedKey(VISIT_DAY_KEY, '2'), today()],
    ]);
  });

  it('marks the day for the student it was shown to, whoever signs in meanwhile', async () => {
    open();
    await advance(1500);
    expect(shown()).toBe(true);
    await authService.saveSession({ id: 2, name: 'Bola', token: 't2' });
    await advance(3000);
    expect(await storage.getItem(ADA_DAY)).toBe(today());
    expect(await storage.getItem(ownedKey(VISIT_DAY_KEY, '2'))).toBeNull();
  });
});
