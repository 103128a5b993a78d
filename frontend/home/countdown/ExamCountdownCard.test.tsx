import { act, fireEvent, render, screen } from '@testing-library/react';
import { createRef, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { type NavigationActions, type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { ExamCountdownCard } from './ExamCountdownCard';

const PATH = '/settings/jamb-countdown';
const EXAM = '2026-04-18T07:00:00.000Z';
const exam = Date.parse(EXAM);
const HOUR = 3_600_000;
const EXAM_ON = "The exam is on. Stay calm, read every question carefully and do your best. We're proud of you!";

let backend: ScriptedFetch;

function Home({ navigation }: ScreenProps) {
  const [refreshKey, setRefreshKey] = useState(0);
  return (
    <div>
      <button
        type="button"
        onClick={() => {
          setRefreshKey((key) => key + 1);
        }}
      >
        Refresh
      </button>
      <ExamCountdownCard navigation={navigation} refreshKey={refreshKey} />
    </div>
  );
}

function Named({ route }: ScreenProps) {
  return <p>screen {route.name}</p>;
}

/** Home with the card, its device clock at `localNow`. */
async function openHome(localNow: number) {
  vi.setSystemTime(localNow);
  const ref = createRef<NavigationActions>();
  const view = render(<StackNavigator ref={ref} screens={{ MainTabs: Home, ExamCategory: Named }} initialRouteName="MainTabs" />);
  await act(() => flushIo());
  return { ref, view };
}

const card = () => document.querySelector<HTMLElement>('[data-part="exam-countdown"]');
const reply = (extra: Record<string, unknown> = {}, serverNow = Date.now()) => ({ json: { enabled: true, examAt: EXAM, style: 'journey', serverNow: new Date(serverNow).toISOString(), ...extra } });

function deferred() {
  let resolve!: (value: ScriptedReply) => void;
  const promise = new Promise<ScriptedReply>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  useFakeClock();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ExamCountdownCard', () => {
  it('says the exam is on once it has started, and opens the exam category', async () => {
    backend.on('GET', PATH, () => reply({ style: 'tiles' }));
    await openHome(exam + 10 * 60_000);
    const button = screen.getByRole('button', { name: `UTME has started. ${EXAM_ON}` });
    expect(button.textContent).toContain('UTME IS ON');
    expect(button.textContent).toContain(EXAM_ON);
    fireEvent.click(button);
    expect(screen.getByText('screen ExamCategory')).toBeTruthy();
  });

  it.each([
    ['49 hours after the exam', exam + 49 * HOUR, {}],
    ['an exam time that is no time', exam - HOUR, { examAt: 'the 18th' }],
    ['the countdown turned off', exam - HOUR, { enabled: false }],
  ])('draws nothing for %s', async (_name, localNow, extra) => {
    backend.on('GET', PATH, () => reply(extra));
    await openHome(localNow);
    expect(backend.to('GET', PATH)).toHaveLength(1);
    expect(card()).toBeNull();
  });

  it('goes once 48 hours have passed since the start', async () => {
    backend.on('GET', PATH, () => reply());
    await openHome(exam + 48 * HOUR - 2000);
    expect(card()?.textContent).toContain('The exam is on.');
    await act(() => advance(3000));
    expect(card()).toBeNull();
  });

  it('draws the journey for a style it does not know', async () => {
    backend.on('GET', PATH, () => reply({ style: 'poster' }));
    await openHome(exam - 3 * 24 * HOUR);
    expect(card()?.dataset.look).toBe('journey');
    expect(card()?.textContent).toContain('THE ROAD TO UTME');
    expect(card()?.textContent).toContain('3 days to go');
  });

  it('counts on the backend clock when the device clock is an hour slow', async () => {
    const backendNow = exam - 10_000;
    backend.on('GET', PATH, () => reply({}, backendNow));
    await openHome(backendNow - HOUR);
    expect(card()?.textContent).toContain('0 days, 00h 00m 10s left');
    await act(() => advance(9000));
    expect(card()?.textContent).toContain('0 days, 00h 00m 01s left');
    await act(() => advance(1000));
    expect(card()?.textContent).toContain('The exam is on.');
  });

  it('stops ticking while Home is out of focus and catches up on its return', async () => {
    backend.on('GET', PATH, () => reply());
    const { ref } = await openHome(exam - HOUR);
    await act(() => advance(2000));
    expect(card()?.textContent).toContain('00h 59m 58s');
    fireEvent.click(card() as HTMLElement);
    await act(() => advance(5000));
    expect(card()?.textContent).toContain('00h 59m 58s');
    act(() => {
      ref.current?.goBack();
    });
    expect(card()?.textContent).toContain('00h 59m 53s');
  });

  it('keeps the newest settings when an older reply comes late, and drops a reply that comes after the card is gone', async () => {
    const older = deferred();
    const last = deferred();
    backend.on('GET', PATH, () => older.promise, () => reply({ style: 'ring' }), () => last.promise);
    const { view } = await openHome(exam - 24 * HOUR);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await act(() => flushIo());
    expect(card()?.dataset.look).toBe('ring');
    older.resolve(reply({ style: 'tiles' }));
    await act(() => flushIo());
    expect(card()?.dataset.look).toBe('ring');

    const errors = vi.spyOn(console, 'error');
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    view.unmount();
    last.resolve(reply({ style: 'calendar' }));
    await act(() => flushIo());
    expect(errors).not.toHaveBeenCalled();
  });
});
