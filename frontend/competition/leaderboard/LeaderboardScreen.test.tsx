import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type ScreenProps, StackNavigator } from '../../shell/navigation/StackNavigator';
import { flushIo } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { LeaderboardScreen } from './LeaderboardScreen';

let backend: ScriptedFetch;

const Named = ({ route }: ScreenProps) => <p>{`On ${route.name}`}</p>;

function open() {
  render(<StackNavigator screens={{ Leaderboard: LeaderboardScreen, ExamCategory: Named }} initialRouteName="Leaderboard" />);
}

/** The name on the student's own row, two spaces before the mark as drawn. */
const ownName = (name: string) => (_content: string, element: Element | null) => element?.textContent === `${name}  (You)` && element.children.length === 0;

const settle = () => act(() => flushIo());
const row = (rank: number, name: string, more: Record<string, unknown> = {}) => ({ rank, userId: `u${String(rank)}`, name, points: 100 - rank, ...more });

/** A reply held back until the test lets it go. */
function held(answer: ScriptedReply) {
  let resolve: ((reply: ScriptedReply) => void) | null = null;
  const script = () =>
    new Promise<ScriptedReply>((settleReply) => {
      resolve = settleReply;
    });
  const release = () =>
    act(async () => {
      resolve?.(answer);
      await flushIo();
    });
  return { script, release };
}

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

describe('LeaderboardScreen', () => {
  it('draws a bare list as the average board whatever chip is chosen', async () => {
    backend.on('GET', '/leaderboard', { json: [row(1, 'Ada', { averageScore: 72.46 }), row(2, 'Bola', { isMe: true })] });
    open();
    await settle();
    expect(screen.getByText('Ranked by average quiz score')).toBeTruthy();
    expect(screen.getByText('72.5%')).toBeTruthy();
    expect(screen.getByText(ownName('Bola'))).toBeTruthy();
    expect(new URLSearchParams(backend.to('GET', '/leaderboard')[0]?.query).get('sort')).toBe('points');
  });

  it('shows the own row once: in the list near the top, pinned when ranked lower', async () => {
    const rows = Array.from({ length: 40 }, (_v, position) => row(position + 1, `Student ${String(position + 1)}`));
    backend.on(
      'GET',
      '/leaderboard',
      { json: { sort: 'points', entries: rows, currentUser: row(35, 'Student 35') } },
      { json: { sort: 'points', entries: rows, currentUser: row(12, 'Student 12') } },
    );
    open();
    await settle();
    expect(screen.getAllByText(ownName('Student 35'))).toHaveLength(2);
    // A bar under the list, outside what scrolls, so it stays in sight.
    const pinned = screen.getByRole('region', { name: 'Your position' });
    const list = screen.getByRole('list', { name: '40 ranked' });
    expect(pinned.contains(list)).toBe(false);
    const scroller = list.closest('[style*="overflow-y: auto"]');
    expect(scroller).not.toBeNull();
    expect(scroller?.contains(pinned)).toBe(false);
    expect(list.compareDocumentPosition(pinned) & Node.DOCUMENT_POSITION_FOLLOWING).not.toBe(0);
    expect(screen.getByText("You're #35 of 40 this week")).toBeTruthy();

    fireEvent.click(screen.getByRole('tab', { name: 'This Month' }));
    await settle();
    expect(screen.getAllByText(ownName('Student 12'))).toHaveLength(1);
    expect(screen.queryByRole('region', { name: 'Your position' })).toBeNull();
  });

  it('draws the initial in place of a picture that does not load', async () => {
    backend.on('GET', '/leaderboard', { json: { sort: 'points', entries: [row(1, 'Ada', { avatarUrl: 'https://cdn.test/ada.png' }), row(2, 'Bola')] } });
    open();
    await settle();
    const first = screen.getAllByRole('listitem')[0] as HTMLElement;
    const picture = first.querySelector('img') as HTMLImageElement;
    expect(picture.getAttribute('src')).toBe('https://cdn.test/ada.png');
    expect(within(first).queryByText('A', { exact: true })).toBeNull();
    fireEvent.error(picture);
    expect(first.querySelector('img')).toBeNull();
    expect(within(first).getByText('A', { exact: true })).toBeTruthy();
  });

  it('shows only the latest choice when an older reply comes last', async () => {
    const week = held({ json: { sort: 'points', entries: [row(1, 'Week leader')] } });
    backend.on('GET', '/leaderboard', week.script, { json: { sort: 'points', entries: [row(1, 'All-time leader')] } });
    open();
    fireEvent.click(screen.getByRole('tab', { name: 'All Time' }));
    await settle();
    await week.release();
    expect(screen.getByText('All-time leader')).toBeTruthy();
    expect(screen.queryByText('Week leader')).toBeNull();
    expect(screen.getByRole('tab', { name: 'All Time' }).getAttribute('aria-selected')).toBe('true');
  });

  it('tells a backend without boards, and offers a practice quiz', async () => {
    backend.on('GET', '/leaderboard', { status: 404, json: { message: 'Not found' } });
    open();
    await settle();
    expect(screen.getByText('Leaderboards are coming soon')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Take a practice quiz' }));
    expect(screen.getByText('On ExamCategory')).toBeTruthy();
  });

  it('offers another try and a practice quiz after a failed load, and shows the board once it answers', async () => {
    backend.on('GET', '/leaderboard', { status: 500, json: { message: 'Internal error' } }, { json: [row(1, 'Ada'), row(2, 'Bola')] });
    open();
    await settle();
    expect(screen.getByText("Couldn't load the leaderboard")).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Take a practice quiz' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await settle();
    expect(backend.to('GET', '/leaderboard')).toHaveLength(2);
    expect(screen.queryByText("Couldn't load the leaderboard")).toBeNull();
    expect(screen.getByText('Bola')).toBeTruthy();
  });
});
