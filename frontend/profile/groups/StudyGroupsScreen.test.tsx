import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation, ScreenProps } from '../../shell/navigation/StackNavigator';
import { storage } from '../../shell/storage/storage';
import { resetLocalState } from '../../shell/testing/localState';
import { type ScriptedFetch, type ScriptedReply, scriptedFetch } from '../../shell/testing/scriptedFetch';
import { showToast } from '../../shell/toast';
import { StudyGroupsScreen } from './StudyGroupsScreen';
import { STUDY_GROUPS_KEY } from './studyGroupsService';

vi.mock('../../shell/toast', () => ({ showToast: vi.fn() }));

const CATEGORIES = [
  { key: 'science', label: 'Science' },
  { key: 'law', label: 'Law' },
  { key: 'art', label: 'Art' },
];
const group = (id: string, name: string, category: string, link = `https://chat.whatsapp.com/${id}`) => ({ id, name, description: `About ${name}`, category, link });

const FRESH = {
  categories: CATEGORIES,
  groups: [
    group('a1', 'Arts Circle', 'art'),
    group('s1', 'Physics Club', 'science'),
    group('x1', 'Stargazers', 'astrology'),
    group('s2', 'Chemistry Corner', 'science'),
  ],
};
const STORED = { categories: CATEGORIES, groups: [group('old', 'Yesterday’s Group', 'law')] };

let backend: ScriptedFetch;

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.mocked(showToast).mockClear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** A reply the test hands over when it chooses. */
function deferred<T>() {
  let resolve: (value: T) => void = () => undefined;
  const promise = new Promise<T>((settle) => {
    resolve = settle;
  });
  return { promise, resolve };
}

function open() {
  const navigation = { goBack: vi.fn() } as unknown as Navigation;
  const props: ScreenProps<'StudyGroups'> = { navigation, route: { key: 'StudyGroups-1', name: 'StudyGroups', params: undefined } };
  render(<StudyGroupsScreen {...props} />);
}

const sectionNames = () => screen.queryAllByRole('region').map((region) => region.getAttribute('aria-label'));
const groupNames = () => screen.queryAllByRole('button', { name: /^Join / }).map((button) => button.getAttribute('aria-label'));

async function pullDown() {
  fireEvent.wheel(screen.getByText('Study with students like you'), { deltaY: -300 });
  await act(() => Promise.resolve());
}

describe('StudyGroupsScreen loading', () => {
  it('shows the stored list at once, then the fetched one, and keeps the fetched one for next time', async () => {
    await storage.setItem(STUDY_GROUPS_KEY, JSON.stringify(STORED));
    const reply = deferred<ScriptedReply>();
    backend.on('GET', '/study-groups', () => reply.promise);
    open();
    expect(await screen.findByText('Yesterday’s Group')).toBeTruthy();

    reply.resolve({ json: FRESH });
    expect(await screen.findByText('Physics Club')).toBeTruthy();
    expect(screen.queryByText('Yesterday’s Group')).toBeNull();
    await waitFor(async () => {
      expect(JSON.parse((await storage.getItem(STUDY_GROUPS_KEY)) ?? 'null')).toMatchObject({ groups: [{ id: 'a1' }, { id: 's1' }, { id: 'x1' }, { id: 's2' }] });
    });
  });

  it('keeps the fetched list when it arrives before the stored one has been read', async () => {
    const read = deferred<string | null>();
    vi.spyOn(storage, 'getItem').mockReturnValueOnce(read.promise);
    backend.on('GET', '/study-groups', { json: FRESH });
    open();
    expect(await screen.findByText('Physics Club')).toBeTruthy();
    read.resolve(JSON.stringify(STORED));
    await act(() => read.promise);
    expect(screen.queryByText('Yesterday’s Group')).toBeNull();
    expect(screen.getByText('Physics Club')).toBeTruthy();
  });

  it('keeps a shown list and says nothing when a refresh fails', async () => {
    await storage.setItem(STUDY_GROUPS_KEY, JSON.stringify(STORED));
    backend.on('GET', '/study-groups', { status: 500, json: { message: 'Database unavailable' } });
    open();
    expect(await screen.findByText('Yesterday’s Group')).toBeTruthy();
    await waitFor(() => {
      expect(backend.to('GET', '/study-groups')).toHaveLength(1);
    });
    await pullDown();
    await waitFor(() => {
      expect(backend.to('GET', '/study-groups')).toHaveLength(2);
    });
    await waitFor(() => {
      expect(screen.queryByRole('progressbar', { name: 'Refreshing' })).toBeNull();
    });
    expect(screen.getByText('Yesterday’s Group')).toBeTruthy();
    expect(screen.queryByText("Couldn't load the groups")).toBeNull();
    expect(screen.queryByText('Database unavailable')).toBeNull();
  });

  it('without a list, shows a spinner, then the error view whose "Try again" loads again', async () => {
    const first = deferred<ScriptedReply>();
    backend.on('GET', '/study-groups', () => first.promise, { json: FRESH });
    open();
    expect(screen.getByRole('progressbar', { name: 'Loading the study groups' })).toBeTruthy();
    first.resolve({ networkError: 'Failed to fetch' });
    expect(await screen.findByText("Couldn't load the groups")).toBeTruthy();
    expect(screen.getByText("Couldn't load the study groups.")).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Physics Club')).toBeTruthy();
    expect(screen.queryByText("Couldn't load the groups")).toBeNull();
  });

  it('says so when there are no groups yet, without the closing note', async () => {
    backend.on('GET', '/study-groups', { json: { categories: CATEGORIES } });
    open();
    expect(await screen.findByText('No study groups yet')).toBeTruthy();
    expect(screen.getByText("They're on the way. Pull down to check again later.")).toBeTruthy();
    expect(screen.queryByText(/^Be kind, stay on topic/)).toBeNull();
  });
});

describe('StudyGroupsScreen sections and chips', () => {
  it('shows every non-empty section in the categories\' order, and a chip limits them to its own', async () => {
    backend.on('GET', '/study-groups', { json: FRESH });
    open();
    await screen.findByText('Physics Club');
    expect(sectionNames()).toEqual(['Science', 'Art']);
    expect(within(screen.getByRole('region', { name: 'Science' })).getAllByRole('button').map((button) => button.getAttribute('aria-label'))).toEqual([
      'Join Physics Club on WhatsApp',
      'Join Chemistry Corner on WhatsApp',
    ]);
    expect(screen.queryByText('Stargazers')).toBeNull();
    expect(screen.getByText(/^Be kind, stay on topic, and never share your password/)).toBeTruthy();

    const chip = (name: string) => screen.getByRole('button', { name });
    expect(['All', 'Science', 'Law', 'Art'].map((name) => chip(name).getAttribute('aria-pressed'))).toEqual(['true', 'false', 'false', 'false']);
    fireEvent.click(chip('Art'));
    expect(sectionNames()).toEqual(['Art']);
    expect(groupNames()).toEqual(['Join Arts Circle on WhatsApp']);
    expect(chip('Art').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(chip('Law'));
    expect(sectionNames()).toEqual([]);
    fireEvent.click(chip('All'));
    expect(sectionNames()).toEqual(['Science', 'Art']);
  });

  it('shows no chips for a list with one category', async () => {
    backend.on('GET', '/study-groups', { json: { categories: [CATEGORIES[0]], groups: FRESH.groups } });
    open();
    await screen.findByText('Physics Club');
    expect(screen.queryByRole('button', { name: 'All' })).toBeNull();
    expect(sectionNames()).toEqual(['Science']);
  });
});

describe('StudyGroupsScreen joining', () => {
  const fakeWindow = () => ({ opener: {} as unknown, location: { href: '' } });

  async function openWith(...groups: ReturnType<typeof group>[]) {
    backend.on('GET', '/study-groups', { json: { categories: CATEGORIES, groups } });
    open();
    await screen.findByRole('button', { name: `Join ${groups[0]?.name ?? ''} on WhatsApp` });
  }

  it('tells the backend under the encoded id and opens the invitation', async () => {
    const opened = fakeWindow();
    const windowOpen = vi.spyOn(window, 'open').mockReturnValue(opened as unknown as Window);
    backend.on('POST', '/study-groups/sci%2F1%3Fx/open', { json: { ok: true } });
    await openWith(group('sci/1?x', 'Physics Club', 'science', 'https://chat.whatsapp.com/Phys1'));
    fireEvent.click(screen.getByRole('button', { name: 'Join Physics Club on WhatsApp' }));
    await waitFor(() => {
      expect(opened.location.href).toBe('https://chat.whatsapp.com/Phys1');
    });
    expect(windowOpen).toHaveBeenCalledTimes(1);
    expect(opened.opener).toBeNull();
    expect(backend.to('POST', '/study-groups/sci%2F1%3Fx/open').map((request) => request.body)).toEqual([{}]);
    expect(showToast).not.toHaveBeenCalled();
  });

  it.each([
    ['a web page', 'https://example.com/join'],
    ['a look-alike host', 'https://chat.whatsapp.com.example.com/x'],
    ['a script', 'javascript:alert(1)'],
  ])('refuses %s before anything opens', async (_case, link) => {
    const windowOpen = vi.spyOn(window, 'open');
    await openWith(group('s1', 'Physics Club', 'science', link));
    fireEvent.click(screen.getByRole('button', { name: 'Join Physics Club on WhatsApp' }));
    await waitFor(() => {
      expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: "Couldn't open WhatsApp", text2: 'Check that WhatsApp is installed, then try again.' });
    });
    expect(windowOpen).not.toHaveBeenCalled();
    expect(backend.requests.filter((request) => request.method === 'POST')).toEqual([]);
  });

  it('says so when the invitation cannot be opened, and a failed "open" report goes nowhere', async () => {
    const unhandled: unknown[] = [];
    const listener = (reason: unknown) => unhandled.push(reason);
    process.on('unhandledRejection', listener);
    try {
      vi.spyOn(window, 'open').mockReturnValue(null);
      backend.on('POST', '/study-groups/s1/open', { networkError: 'Failed to fetch' });
      await openWith(group('s1', 'Physics Club', 'science'));
      fireEvent.click(screen.getByRole('button', { name: 'Join Physics Club on WhatsApp' }));
      await waitFor(() => {
        expect(showToast).toHaveBeenCalledWith({ type: 'error', text1: "Couldn't open WhatsApp", text2: 'Check that WhatsApp is installed, then try again.' });
      });
      await waitFor(() => {
        expect(backend.to('POST', '/study-groups/s1/open')).toHaveLength(1);
      });
      await new Promise((settle) => setTimeout(settle, 20));
      expect(unhandled).toEqual([]);
    } finally {
      process.off('unhandledRejection', listener);
    }
  });
});
