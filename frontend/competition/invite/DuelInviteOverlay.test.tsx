import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DuelInviteOverlay, type DuelInviteServices } from './DuelInviteOverlay';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import { ApiError, type ApiResponse } from '../../shell/session/apiClient';
import type { DuelInvite, InviteListener } from '../../shell/session/presence';
import { showToast } from '../../shell/toast';
import { useFakeClock } from '../../shell/testing/clock';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const LOCAL_NOW = Date.UTC(2026, 0, 5, 9, 0, 0);
// The device clock is seven minutes behind the backend's.
const SERVER_NOW = LOCAL_NOW + 7 * 60_000;

function Named({ route }: ScreenProps) {
  return (
    <section aria-label={route.name}>
      <p>params {JSON.stringify(route.params ?? null)}</p>
    </section>
  );
}

function invite(duelId: number, secondsLeft: number, serverNow = SERVER_NOW): [DuelInvite, string] {
  return [
    { duelId, expiresAt: new Date(serverNow + secondsLeft * 1000).toISOString(), from: 'Ada', subject: 'Physics' },
    new Date(serverNow).toISOString(),
  ];
}

function setup(accept: DuelInviteServices['accept'] = () => Promise.resolve({ status: 200, data: { id: 7, status: 'live' } })) {
  let listener: InviteListener = () => undefined;
  const services = {
    onInvite: vi.fn((next: InviteListener) => {
      listener = next;
      return () => undefined;
    }),
    accept: vi.fn(accept),
    decline: vi.fn((): Promise<ApiResponse> => Promise.reject(new Error('offline'))),
  };
  const ref = createRef<NavigationActions>();
  function Harness() {
    return (
      <>
        <StackNavigator ref={ref} screens={{ MainTabs: Named, Duel: Named }} initialRouteName="MainTabs" />
        <DuelInviteOverlay navigation={{ navigate: (name, params) => ref.current?.navigate(name, params) }} services={services} />
      </>
    );
  }
  render(<Harness />);
  const deliver = (...args: [DuelInvite, string]) => {
    act(() => {
      listener(...args);
    });
  };
  return { services, deliver };
}

beforeEach(() => {
  useFakeClock(LOCAL_NOW);
  vi.mocked(showToast).mockClear();
});
afterEach(() => {
  vi.useRealTimers();
});

const dialog = () => screen.queryByRole('dialog');

describe('DuelInviteOverlay', () => {
  it('drops an invite with under two seconds left by the backend clock', () => {
    const { deliver } = setup();
    deliver(...invite(1, 1.5));
    expect(dialog()).toBeNull();
  });

  it('runs the bar over the 20 s left although the device clock is minutes off, and closes without a decline', () => {
    const { deliver, services } = setup();
    deliver(...invite(1, 20));
    expect(screen.getByRole('heading', { name: 'Ada wants a Physics duel' })).toBeTruthy();
    const fill = screen.getByTestId('duel-invite-bar-fill');
    expect(fill.style.transition).toBe('transform 20000ms linear');
    expect(fill.style.transform).toBe('scaleX(0)');
    act(() => {
      vi.advanceTimersByTime(19_900);
    });
    expect(dialog()).not.toBeNull();
    act(() => {
      vi.advanceTimersByTime(100);
    });
    expect(dialog()).toBeNull();
    expect(services.decline).not.toHaveBeenCalled();
  });

  it('shows an invite that comes with two beats once, and a new one in place of the shown one', () => {
    const { deliver, services } = setup();
    deliver(...invite(1, 20));
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    expect(services.decline).toHaveBeenCalledWith(1);
    expect(dialog()).toBeNull();
    deliver(...invite(1, 14, SERVER_NOW + 6000));
    expect(dialog()).toBeNull();
    deliver(...invite(2, 20));
    deliver(...invite(3, 20));
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(screen.getByRole('dialog').textContent).toContain('Ada wants a Physics duel');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(services.decline).toHaveBeenLastCalledWith(3);
    expect(services.accept).not.toHaveBeenCalled();
  });

  it.each([
    ['the reply as its state', { id: 7, status: 'live' }, '{"duelId":7,"state":{"id":7,"status":"live","rounds":7}}'],
    ['its id alone when the reply is unreadable', 'ok', '{"duelId":1}'],
  ])('accepts once and opens the duel with %s', async (_case, reply, params) => {
    const { deliver, services } = setup(() => Promise.resolve({ status: 200, data: reply }));
    deliver(...invite(1, 20));
    fireEvent.click(screen.getByRole('button', { name: 'Accept' }));
    fireEvent.click(screen.getByRole('button', { name: 'Accept' }));
    await act(async () => {
      await Promise.resolve();
    });
    expect(services.accept).toHaveBeenCalledTimes(1);
    expect(dialog()).toBeNull();
    expect(screen.getByRole('region', { name: 'Duel' }).textContent).toContain(params);
  });

  it.each([
    ['a refusal', new ApiError('That duel has gone.', 409, {}), 'That duel has gone', 'Someone else took it, or it timed out.'],
    ['no answer at all', new TypeError('Failed to fetch'), 'Could not reach the duel', 'Check your connection and try again.'],
  ])('closes the card after %s and says why', async (_case, error, text1, text2) => {
    const { deliver } = setup(() => Promise.reject(error));
    deliver(...invite(1, 20));
    fireEvent.click(screen.getByRole('button', { name: 'Accept' }));
    await act(async () => {
      await Promise.resolve();
    });
    expect(dialog()).toBeNull();
    expect(showToast).toHaveBeenCalledWith({ type: 'info', text1, text2 });
    expect(screen.queryByRole('region', { name: 'Duel' })).toBeNull();
  });
});
