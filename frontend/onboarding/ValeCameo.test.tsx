import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type NavigationActions, StackNavigator } from '../shell/navigation/StackNavigator';
import type { ReducedMotionSource } from '../shell/reducedMotion';
import { authService } from '../shell/session/authService';
import { ownedKey } from '../shell/storage/owned';
import { storage } from '../shell/storage/storage';
import { advance, flushIo, useFakeClock } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { manualVisibility } from '../shell/testing/visibility';
import { CAMEO_LINES, TAP_LINES } from './cameoActs';
import { CAMEO_LOG_KEY } from './cameoSchedule';
import { createCameoSetting } from './cameoSetting';
import { ValeCameo } from './ValeCameo';
import { dayKey } from './valeVisitRules';

const auth = vi.hoisted(() => ({ user: null as { valeCharacter?: string } | null }));
vi.mock('../shell/session/AuthContext', () => ({ useAuth: () => auth }));

const MASCOT = 'Vale is dancing. Tap for a high five';
const SECOND = 1000;

let visibility: ReturnType<typeof manualVisibility>;
let setting: ReturnType<typeof createCameoSetting>;
let blocked: { busy: boolean; visiting: boolean };
let reduced: boolean;
const motion: ReducedMotionSource = { isReduced: () => reduced, subscribe: () => () => undefined };

/** A random source that always answers `value`: 0 dances at once, 0.9 peeks late. */
function open(value = 0) {
  const navigation = createRef<NavigationActions>();
  function Tabs() {
    return (
      <ValeCameo
        setting={setting}
        visibility={visibility}
        reducedMotion={motion}
        busy={() => blocked.busy}
        visiting={() => blocked.visiting}
        random={() => value}
      />
    );
  }
  const view = render(<StackNavigator ref={navigation} screens={{ MainTabs: Tabs, WeeklyChallenge: () => <p>elsewhere</p> }} initialRouteName="MainTabs" />);
  return {
    ...view,
    leave: () => {
      act(() => {
        navigation.current?.push('WeeklyChallenge');
      });
    },
    comeBack: () => {
      act(() => {
        navigation.current?.goBack();
      });
    },
  };
}

const showing = () => screen.queryByRole('button', { name: MASCOT }) !== null;
const today = () => dayKey(new Date());
// Ada is signed in for every test; her cameos are counted under her own key.
const ADA_LOG = ownedKey(CAMEO_LOG_KEY, '1');
const storedLog = async (key = ADA_LOG) => JSON.parse((await storage.getItem(key)) ?? 'null') as unknown;
const saveLog = (log: { day: string; count: number; last: number }, key = ADA_LOG) => storage.setItem(key, JSON.stringify(log));

beforeEach(async () => {
  await resetLocalState();
  await authService.saveSession({ id: 1, name: 'Ada', token: 't1' });
  useFakeClock();
  visibility = manualVisibility(true);
  setting = createCameoSetting(storage);
  blocked = { busy: false, visiting: false };
  reduced = false;
  auth.user = { valeCharacter: 'coach' };
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(600);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, 'vibrate');
});

describe('ValeCameo scheduling', () => {
  it.each([
    ['dance', 0, 100 * SECOND, CAMEO_LINES[0]],
    ['peek', 0.9, 190 * SECOND, CAMEO_LINES[9]],
  ])('the first %s comes after the random first delay, and is logged', async (kind, value, delay, line) => {
    const start = Date.now();
    const { container } = open(value);
    await advance(delay - SECOND, 10 * SECOND);
    expect(await storedLog()).toBeNull();
    await advance(SECOND);
    expect(showing()).toBe(true);
    expect(container.querySelector('[data-part="vale-cameo"]')?.getAttribute('data-act')).toBe(kind);
    expect(screen.getByText(line as string)).toBeTruthy();
    expect(await storedLog()).toEqual({ day: today(), count: 1, last: start + delay });
  });

  it('after five today no more come, even after a restart', async () => {
    await saveLog({ day: today(), count: 4, last: Date.now() - 600 * SECOND });
    const first = open();
    await advance(100 * SECOND, 10 * SECOND);
    expect(showing()).toBe(true);
    expect(await storedLog()).toMatchObject({ count: 5 });
    first.unmount();

    const logged = await storedLog();
    open();
    await advance(3 * 3600 * SECOND, 60 * SECOND);
    expect(await storedLog()).toEqual(logged);
  });

  it("counts each student's cameos apart: the log kept before logs had owners is the first account's, and the guest has one of their own", async () => {
    await saveLog({ day: today(), count: 5, last: Date.now() - 600 * SECOND }, CAMEO_LOG_KEY);
    const ada = open();
    await advance(3600 * SECOND, 60 * SECOND);
    expect(showing()).toBe(false);
    ada.unmount();

    await authService.saveSession({ id: 2, name: 'Bola', token: 't2' });
    const bola = open();
    await advance(100 * SECOND, 10 * SECOND);
    expect(showing()).toBe(true);
    bola.unmount();

    await authService.logout();
    open();
    await advance(100 * SECOND, 10 * SECOND);
    expect(showing()).toBe(true);
    expect(await storage.getItem(CAMEO_LOG_KEY)).toBeNull();
    expect(await storedLog()).toMatchObject({ count: 5 });
    expect(await storedLog(ownedKey(CAMEO_LOG_KEY, '2'))).toMatchObject({ count: 1 });
    expect(await storedLog(ownedKey(CAMEO_LOG_KEY, null))).toMatchObject({ count: 1 });
  });

  it('a new day starts the count again, but the gap to the last cameo still holds', async () => {
    const yesterday = dayKey(new Date(Date.now() - 24 * 3600 * SECOND));
    await saveLog({ day: yesterday, count: 5, last: Date.now() - 60 * SECOND });
    open();
    // First check at 100 s, 160 s after the last: due again at 240 s + 1 s after it.
    await advance(180 * SECOND, 10 * SECOND);
    expect(showing()).toBe(false);
    await advance(SECOND);
    expect(showing()).toBe(true);
    expect(await storedLog()).toMatchObject({ day: today(), count: 1 });
  });

  it.each([
    ['the presence hub is busy', () => { blocked.busy = true; }, () => { blocked.busy = false; }],
    ['a daily visit is up', () => { blocked.visiting = true; }, () => { blocked.visiting = false; }],
    ['the window is inactive', () => { visibility.set(false); }, () => { visibility.set(true); }],
  ])('while %s every check is put off by 30 s', async (_case, block, free) => {
    block();
    open();
    await advance(100 * SECOND, 10 * SECOND);
    await advance(20 * SECOND, 10 * SECOND);
    expect(showing()).toBe(false);
    free();
    await advance(9 * SECOND, SECOND);
    expect(showing()).toBe(false);
    await advance(SECOND);
    expect(showing()).toBe(true);
  });

  it('a last cameo ahead of a clock set back makes one wait of 241 s, not a loop', async () => {
    await saveLog({ day: today(), count: 1, last: Date.now() + 24 * 3600 * SECOND });
    const timers = vi.spyOn(globalThis, 'setTimeout');
    open();
    await advance(100 * SECOND, 10 * SECOND);
    const checks = timers.mock.calls.length;
    await advance(240 * SECOND, 10 * SECOND);
    expect(showing()).toBe(false);
    expect(timers.mock.calls.length - checks).toBeLessThan(5);
    await advance(SECOND);
    expect(showing()).toBe(true);
    expect(await storedLog()).toMatchObject({ count: 2, last: Date.now() });
  });

  it('switching cameos off stops the scheduler at once; on again starts a new first delay', async () => {
    open();
    await advance(90 * SECOND, 10 * SECOND);
    act(() => {
      setting.setCameoEnabled(false);
    });
    await advance(30 * 60 * SECOND, 60 * SECOND);
    expect(await storedLog()).toBeNull();
    act(() => {
      setting.setCameoEnabled(true);
    });
    await advance(99 * SECOND, 10 * SECOND);
    expect(showing()).toBe(false);
    await advance(SECOND);
    expect(showing()).toBe(true);
  });

  it('a stored "off" keeps cameos away', async () => {
    await storage.setItem('valeCameo:off', '1');
    open();
    // The stored choice is read (and taken for Ada) before the first check is due.
    await act(() => flushIo());
    expect(setting.isCameoEnabled()).toBe(false);
    await advance(30 * 60 * SECOND, 60 * SECOND);
    expect(await storedLog()).toBeNull();
  });

  it('with reduced motion none is ever shown', async () => {
    reduced = true;
    open();
    await advance(30 * 60 * SECOND, 60 * SECOND);
    expect(await storedLog()).toBeNull();
  });
});

describe('a cameo on screen', () => {
  it.each([
    ['dance', 0, 4800],
    ['peek', 0.9, 4200],
  ])('a %s ends after its time and is removed once its exit has played', async (_case, value, length) => {
    open(value);
    await advance(value === 0 ? 100 * SECOND : 190 * SECOND, 10 * SECOND);
    expect(showing()).toBe(true);
    await advance(length + 500);
    expect(showing()).toBe(true);
    await advance(100);
    expect(showing()).toBe(false);
  });

  it('a tap gives a high five line and ends the cameo 1400 ms later', async () => {
    const vibrate = vi.fn(() => {
      throw new Error('no motor');
    });
    Object.defineProperty(navigator, 'vibrate', { configurable: true, value: vibrate });
    open();
    await advance(100 * SECOND, 10 * SECOND);
    await advance(1000);
    fireEvent.click(screen.getByRole('button', { name: MASCOT }));
    expect(vibrate).toHaveBeenCalled();
    expect(screen.getByText(TAP_LINES[0] as string)).toBeTruthy();
    expect(screen.queryByText(CAMEO_LINES[0] as string)).toBeNull();
    await advance(1400 + 500);
    expect(showing()).toBe(true);
    await advance(100);
    expect(showing()).toBe(false);
  });

  it('leaving the tab screen removes it at once', async () => {
    const view = open();
    await advance(100 * SECOND, 10 * SECOND);
    expect(showing()).toBe(true);
    view.leave();
    expect(showing()).toBe(false);
    view.comeBack();
    expect(showing()).toBe(false);
  });
});
