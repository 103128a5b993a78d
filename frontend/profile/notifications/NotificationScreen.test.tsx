import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import { flushIo } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { darkTheme } from '../../shell/theme/theme';
import { ThemeProvider } from '../../shell/theme/ThemeContext';
import { NotificationScreen } from './NotificationScreen';
import { waitUntil } from '../../shell/testing/wait';

const LIST = {
  data: [
    { id: 1, title: 'Mock exam marked', message: 'You scored 68% in Chemistry.', type: 'success', isRead: false, createdAt: '2026-01-05T23:30:00Z' },
    { id: 2, title: 'Study reminder', message: 'Time for your evening revision.', type: 'reminder', isRead: true, createdAt: '2026-01-02T08:00:00Z' },
  ],
};

const DARK = { isDark: () => true, subscribe: () => () => undefined };
const NO_STORE = { getItem: () => Promise.resolve(null), setItem: () => Promise.resolve(), removeItem: () => Promise.resolve() };

function Home() {
  return <p>Home screen</p>;
}

/** Opens the list from a first screen, so the back button has somewhere to go. */
async function openFromHome() {
  let stack: { navigate(name: 'Notification'): void } | null = null;
  const Screen = (props: ScreenProps<'Notification'>) => <NotificationScreen {...props} dateFormat={{ timeZone: 'Africa/Lagos' }} />;
  render(
    <ThemeProvider store={NO_STORE} colorScheme={DARK}>
      <StackNavigator
        ref={(actions) => {
          stack = actions;
        }}
        screens={{ MainTabs: Home, Notification: Screen }}
        initialRouteName="MainTabs"
      />
    </ThemeProvider>,
  );
  await act(async () => {
    stack?.navigate('Notification');
    await Promise.resolve();
  });
}

// The request's headers come from the store, so its work runs on storage turns as well as promises.
const settle = () => act(() => flushIo());

const rows = () => within(screen.getByRole('list', { name: 'Notifications' })).getAllByRole('listitem');

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('NotificationScreen', () => {
  it('loads once and shows each row with its mark, unread dot, colours and date', async () => {
    let answer: (reply: ScriptedReply) => void = () => undefined;
    backend.on('GET', '/notifications', () => new Promise<ScriptedReply>((resolve) => { answer = resolve; }));
    await openFromHome();
    expect(screen.getByRole('heading', { name: 'Notifications' })).toBeTruthy();
    expect(screen.getByRole('progressbar', { name: 'Loading notifications' })).toBeTruthy();

    await waitUntil(() => { expect(backend.to('GET', '/notifications')).toHaveLength(1); });
    answer({ json: LIST });
    await settle();
    const [unread, read] = rows();
    if (!unread || !read) throw new Error('two rows expected');

    expect(within(unread).getByText('Mock exam marked')).toBeTruthy();
    expect(within(unread).getByText('You scored 68% in Chemistry.')).toBeTruthy();
    expect(within(unread).getByText('6 Jan 2026')).toBeTruthy();
    expect(within(unread).getByRole('img', { name: 'Success' }).getAttribute('data-icon')).toBe('checkmark-circle');
    expect(within(unread).getByRole('img', { name: 'Success' }).style.backgroundColor).toBe('rgb(16, 185, 129)');
    expect(within(unread).getByRole('img', { name: 'Unread' })).toBeTruthy();

    // Any type other than "success" is information.
    expect(within(read).getByRole('img', { name: 'Information' }).getAttribute('data-icon')).toBe('information-circle');
    expect(within(read).getByRole('img', { name: 'Information' }).style.backgroundColor).toBe('rgb(37, 99, 235)');
    expect(within(read).queryByRole('img', { name: 'Unread' })).toBeNull();

    const colour = (hex: string) => {
      const probe = document.createElement('div');
      probe.style.background = hex;
      return probe.style.background;
    };
    expect(unread.style.background).toBe(colour(darkTheme.card));
    expect(read.style.background).toBe(colour(darkTheme.background));
    expect(backend.to('GET', '/notifications')).toHaveLength(1);
  });

  it.each<[string, ScriptedReply]>([
    ['no notifications', { json: { data: [] } }],
    ['a reply without data', { json: { success: true } }],
  ])('%s: the quiet empty line and nothing else', async (_name, reply) => {
    backend.on('GET', '/notifications', reply);
    await openFromHome();
    await settle();
    expect(screen.getByText('No notifications yet.')).toBeTruthy();
    expect(screen.queryByRole('list', { name: 'Notifications' })).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each<[string, ScriptedReply, string]>([
    ['a failed load', { status: 500, json: { message: 'down' } }, 'Something went wrong on our side. Try again in a moment.'],
    ['no network', { networkError: 'Failed to fetch' }, 'Check your internet connection, then try again.'],
  ])('%s says the list did not load, never that it is empty, and "Try again" loads it', async (_name, reply, line) => {
    backend.on('GET', '/notifications', reply);
    await openFromHome();
    await settle();
    const alert = screen.getByRole('alert');
    expect(within(alert).getByText('Your notifications did not load')).toBeTruthy();
    expect(within(alert).getByText(line)).toBeTruthy();
    expect(screen.queryByText('No notifications yet.')).toBeNull();

    backend.on('GET', '/notifications', { json: LIST });
    fireEvent.click(within(alert).getByRole('button', { name: 'Try again' }));
    await settle();
    expect(backend.to('GET', '/notifications')).toHaveLength(2);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(rows()).toHaveLength(2);
  });

  it('draws the first screenful of a long list at once and the rest just after, newest first', async () => {
    const notices = Array.from({ length: 200 }, (_, n) => ({ id: n + 1, title: `Practice result ${String(n + 1)}`, message: '', type: 'info', isRead: false, createdAt: '2026-01-05T10:00:00Z' }));
    backend.on('GET', '/notifications', { json: { data: notices } });
    // Frames are held until the first screenful has been looked at: jsdom paints on a real 16 ms
    // clock, which a busy machine can pass while the list loads.
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal('cancelAnimationFrame', () => undefined);
    await openFromHome();
    await settle();
    const shown = rows().length;
    expect(shown).toBeGreaterThanOrEqual(10);
    expect(shown).toBeLessThan(200);
    expect(rows()[0]?.textContent).toContain('Practice result 1');
    act(() => {
      for (const frame of frames.splice(0)) frame(0);
    });
    await waitUntil(() => {
      expect(rows()).toHaveLength(200);
    });
    expect(rows()[199]?.textContent).toContain('Practice result 200');
    expect(backend.to('GET', '/notifications')).toHaveLength(1);
  });

  it('"Mark all read" marks every row read once the backend agrees', async () => {
    backend.on('GET', '/notifications', { json: LIST });
    backend.on('PUT', '/notifications/all/read', { json: { success: true } });
    await openFromHome();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Mark all read' }));
    await settle();
    expect(backend.to('PUT', '/notifications/all/read')).toHaveLength(1);
    expect(screen.queryByRole('img', { name: 'Unread' })).toBeNull();
    expect(rows().map((row) => row.getAttribute('data-read'))).toEqual(['true', 'true']);
  });

  it('a failed "Mark all read" changes nothing', async () => {
    backend.on('GET', '/notifications', { json: LIST });
    backend.on('PUT', '/notifications/all/read', { status: 500, json: { message: 'down' } });
    await openFromHome();
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Mark all read' }));
    await settle();
    expect(screen.getAllByRole('img', { name: 'Unread' })).toHaveLength(1);
    expect(rows().map((row) => row.getAttribute('data-read'))).toEqual(['false', 'true']);
  });

  it('the back button leaves the list', async () => {
    backend.on('GET', '/notifications', { json: LIST });
    await openFromHome();
    fireEvent.click(screen.getByRole('button', { name: 'Go back' }));
    await settle();
    expect(screen.getByText('Home screen')).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Notifications' })).toBeNull();
  });
});
