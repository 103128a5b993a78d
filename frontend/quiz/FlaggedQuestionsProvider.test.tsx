import { act, render, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthProvider, useAuth } from '../shell/session/AuthContext';
import { authService } from '../shell/session/authService';
import { ownedKey } from '../shell/storage/owned';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch } from '../shell/testing/scriptedFetch';
import { createFlagStore, FLAGS_KEY, type FlagStore } from './flaggedQuestions';
import { FlaggedQuestionsProvider, useFlaggedQuestions } from './FlaggedQuestionsProvider';

const Q1 = { id: 'q1', question: 'What is 2 + 2?' };
const Q2 = { _id: 'q2', question: 'Name a noble gas.' };
const DETAILS = { subjectId: '3', subjectName: 'Mathematics', year: 2022 };
const OLD = { old: { flaggedAt: 'x', questionText: '', subjectId: null, subjectName: null, year: null } };

const ACCOUNTS: Record<string, { id: number; name: string }> = { 'ada@example.ng': { id: 1, name: 'Ada' }, 'bola@example.ng': { id: 2, name: 'Bola' } };
const ADA = '1';
const BOLA = '2';

/** The stored flags of one student (the guest's by default), by question id. */
const stored = async (owner: string | null = null) => JSON.parse((await storage.getItem(ownedKey(FLAGS_KEY, owner))) ?? 'null') as object | null;
const storedIds = async (owner: string | null = null) => Object.keys((await stored(owner)) ?? {}).sort();

let backend: ScriptedFetch;

function mount(store: FlagStore = createFlagStore()) {
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthProvider>
      <FlaggedQuestionsProvider store={store}>{children}</FlaggedQuestionsProvider>
    </AuthProvider>
  );
  return renderHook(() => ({ auth: useAuth(), ...useFlaggedQuestions() }), { wrapper });
}

type Mounted = ReturnType<typeof mount>['result'];

/** Signs whoever is in out, then `email` in, and waits for that student's flags. */
async function switchTo(result: Mounted, email: string | null) {
  await act(async () => {
    await result.current.auth.logout();
    if (email) await result.current.auth.login(email, 'pw');
  });
  // The change of student shows once React has drawn it: then the new one's flags are read.
  await act(() => flushIo());
  await waitFor(() => { expect(result.current.loading).toBe(false); });
}

const flagIds = (result: Mounted) => Object.keys(result.current.flags).sort();

beforeEach(async () => {
  await resetLocalState();
  backend = scriptedFetch();
  const token = (email: string) => `token-${String(ACCOUNTS[email]?.id)}`;
  backend
    .on('POST', '/auth/login', (request) => {
      const { email } = request.body as { email: string };
      return { json: { accessToken: token(email), user: ACCOUNTS[email] } };
    })
    .on('GET', '/users/profile', (request) => ({ json: Object.values(ACCOUNTS).find((account) => request.headers.Authorization === `Bearer token-${String(account.id)}`) }));
  vi.stubGlobal('fetch', backend.fetch);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('FlaggedQuestionsProvider', () => {
  it('loads the stored flags once, then flags and unflags, saving each change', async () => {
    await storage.setItem(ownedKey(FLAGS_KEY, null), JSON.stringify(OLD));
    const { result } = mount();
    expect(result.current.loading).toBe(true);
    await waitFor(() => { expect(result.current.loading).toBe(false); });
    expect(result.current.flaggedCount).toBe(1);

    let flagged = false;
    await act(async () => { flagged = await result.current.toggleFlag(Q2, DETAILS); });
    expect(flagged).toBe(true);
    // A question with only `_id` is keyed by it.
    expect(result.current.isFlagged({ _id: 'q2' })).toBe(true);
    expect(result.current.flags.q2).toMatchObject({ questionText: 'Name a noble gas.', subjectId: '3', subjectName: 'Mathematics', year: 2022 });
    expect(await storedIds()).toEqual(['old', 'q2']);

    await act(async () => { flagged = await result.current.toggleFlag(Q2); });
    expect(flagged).toBe(false);
    expect(result.current.isFlagged(Q2)).toBe(false);
    expect(await storedIds()).toEqual(['old']);
  });

  it('puts the previous flags back when saving fails', async () => {
    const store = createFlagStore();
    const { result } = mount(store);
    await waitFor(() => { expect(result.current.loading).toBe(false); });
    await act(async () => { await result.current.toggleFlag(Q1); });

    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(storage, 'setItem').mockRejectedValue(new Error('disk full'));
    let flagged = true;
    let pending: Promise<boolean> = Promise.resolve(false);
    act(() => { pending = result.current.toggleFlag(Q2); });
    // Shown at once, before the save answers.
    expect(result.current.isFlagged(Q2)).toBe(true);
    await act(async () => { flagged = await pending; });
    expect(flagged).toBe(false);
    expect(result.current.isFlagged(Q2)).toBe(false);
    expect(result.current.isFlagged(Q1)).toBe(true);

    vi.spyOn(storage, 'removeItem').mockRejectedValue(new Error('disk full'));
    let cleared = true;
    await act(async () => { cleared = await result.current.clearAll(); });
    expect(cleared).toBe(false);
    expect(result.current.flaggedCount).toBe(1);
  });

  it('keeps both of two quick flags and refuses a question without an id', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { result } = mount();
    await waitFor(() => { expect(result.current.loading).toBe(false); });
    await act(async () => { await Promise.all([result.current.toggleFlag(Q1), result.current.toggleFlag(Q2)]); });
    expect(await storedIds()).toEqual(['q1', 'q2']);

    let flagged = true;
    await act(async () => { flagged = await result.current.toggleFlag({ question: 'anonymous' }); });
    expect(flagged).toBe(false);
    expect(warn).toHaveBeenCalledWith('[FlaggedQuestions] Question has no id; cannot flag it.');
  });

  it('does not lose the stored flags when a question is flagged before they are read', async () => {
    await storage.setItem(ownedKey(FLAGS_KEY, null), JSON.stringify(OLD));
    const { result } = mount();
    await act(async () => { await result.current.toggleFlag(Q1); });
    await waitFor(() => { expect(result.current.loading).toBe(false); });
    await act(flushIo);
    expect(await storedIds()).toEqual(['old', 'q1']);
  });

  it('shows each student only their own flags, and reloads them when another signs in or out', async () => {
    await authService.saveSession({ ...ACCOUNTS['ada@example.ng'], token: 'token-1' });
    // Kept before flags had owners: Ada, signed in when the app starts, takes them.
    await storage.setItem(FLAGS_KEY, JSON.stringify(OLD));
    const { result } = mount();
    await waitFor(() => { expect(result.current.loading).toBe(false); });
    expect(flagIds(result)).toEqual(['old']);
    await act(async () => { await result.current.toggleFlag(Q1, DETAILS); });

    await switchTo(result, null);
    expect(result.current.flaggedCount).toBe(0);
    await switchTo(result, 'bola@example.ng');
    expect(result.current.flaggedCount).toBe(0);
    await act(async () => { await result.current.toggleFlag(Q2); });
    expect(flagIds(result)).toEqual(['q2']);

    await switchTo(result, 'ada@example.ng');
    expect(flagIds(result)).toEqual(['old', 'q1']);
    expect(await storedIds(ADA)).toEqual(['old', 'q1']);
    expect(await storedIds(BOLA)).toEqual(['q2']);
    expect(await stored()).toBeNull();
    expect(await storage.getItem(FLAGS_KEY)).toBeNull();
  });

  it('saves a flag set just before another student signs in for the one who set it, and never shows it to the next', async () => {
    await authService.saveSession({ ...ACCOUNTS['ada@example.ng'], token: 'token-1' });
    const real = createFlagStore();
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => { release = resolve; });
    const { result } = mount({ ...real, saveFlag: async (...change) => { await held; return real.saveFlag(...change); } });
    await waitFor(() => { expect(result.current.loading).toBe(false); });
    let saving: Promise<boolean> = Promise.resolve(false);
    act(() => { saving = result.current.toggleFlag(Q1); });
    expect(result.current.isFlagged(Q1)).toBe(true);

    await switchTo(result, 'bola@example.ng');
    expect(result.current.isFlagged(Q1)).toBe(false);
    let flagged = false;
    await act(async () => {
      release();
      flagged = await saving;
      await flushIo();
    });
    expect(flagged).toBe(true);
    expect(result.current.isFlagged(Q1)).toBe(false);
    expect(await storedIds(ADA)).toEqual(['q1']);
    expect(await stored(BOLA)).toBeNull();
  });

  it('gives a value that flags nothing outside the provider', async () => {
    let value: ReturnType<typeof useFlaggedQuestions> | undefined;
    function Probe() {
      value = useFlaggedQuestions();
      return null;
    }
    render(<Probe />);
    expect(value?.loading).toBe(false);
    expect(value?.isFlagged(Q1)).toBe(false);
    expect(await value?.toggleFlag(Q1)).toBe(false);
    expect(await storage.getAllKeys()).toEqual([]);
  });
});
