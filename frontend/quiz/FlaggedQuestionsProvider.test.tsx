import { act, render, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { storage } from '../shell/storage/storage';
import { flushIo } from '../shell/testing/clock';
import { resetLocalState } from '../shell/testing/localState';
import { createFlagStore, FLAGS_KEY } from './flaggedQuestions';
import { FlaggedQuestionsProvider, useFlaggedQuestions } from './FlaggedQuestionsProvider';

const Q1 = { id: 'q1', question: 'What is 2 + 2?' };
const Q2 = { _id: 'q2', question: 'Name a noble gas.' };
const DETAILS = { subjectId: '3', subjectName: 'Mathematics', year: 2022 };

const stored = async () => JSON.parse((await storage.getItem(FLAGS_KEY)) ?? 'null') as unknown;

function mount(store = createFlagStore()) {
  const wrapper = ({ children }: { children: ReactNode }) => <FlaggedQuestionsProvider store={store}>{children}</FlaggedQuestionsProvider>;
  return renderHook(() => useFlaggedQuestions(), { wrapper });
}

beforeEach(async () => {
  await resetLocalState();
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('FlaggedQuestionsProvider', () => {
  it('loads the stored flags once, then flags and unflags, saving each change', async () => {
    await storage.setItem(FLAGS_KEY, JSON.stringify({ old: { flaggedAt: 'x', questionText: '', subjectId: null, subjectName: null, year: null } }));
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
    expect(Object.keys((await stored()) as object).sort()).toEqual(['old', 'q2']);

    await act(async () => { flagged = await result.current.toggleFlag(Q2); });
    expect(flagged).toBe(false);
    expect(result.current.isFlagged(Q2)).toBe(false);
    expect(Object.keys((await stored()) as object)).toEqual(['old']);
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
    expect(Object.keys((await stored()) as object).sort()).toEqual(['q1', 'q2']);

    let flagged = true;
    await act(async () => { flagged = await result.current.toggleFlag({ question: 'anonymous' }); });
    expect(flagged).toBe(false);
    expect(warn).toHaveBeenCalledWith('[FlaggedQuestions] Question has no id; cannot flag it.');
  });

  it('does not lose the stored flags when a question is flagged before they are read', async () => {
    await storage.setItem(FLAGS_KEY, JSON.stringify({ old: { flaggedAt: 'x', questionText: '', subjectId: null, subjectName: null, year: null } }));
    const { result } = mount();
    await act(async () => { await result.current.toggleFlag(Q1); });
    await waitFor(() => { expect(result.current.loading).toBe(false); });
    await act(flushIo);
    expect(Object.keys((await stored()) as object).sort()).toEqual(['old', 'q1']);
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
    expect(await storage.getItem(FLAGS_KEY)).toBeNull();
  });
});
