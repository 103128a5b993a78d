import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installDialogShim } from '../../desktop/dialogShim';
import type { Navigation, ScreenProps } from '../../shell/navigation/StackNavigator';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { answerDialog } from '../../shell/testing/dialogs';
import { resetLocalState } from '../../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch, type ScriptedReply } from '../../shell/testing/scriptedFetch';
import { ValeChatScreen } from './ValeChatScreen';

const consent = vi.hoisted(() => ({ ensureAiConsent: vi.fn(() => Promise.resolve(true)) }));
vi.mock('../../shell/ai/aiConsent', () => consent);

const OPENER = 'Stuck on something? Ask me.';
const STORED = {
  messages: [
    { id: 'm1', role: 'model', content: 'Welcome back!' },
    { id: 'm2', role: 'user', content: 'What is a mole?' },
    { id: 'm3', role: 'model', content: 'An amount of substance.' },
  ],
  opener: OPENER,
  suggestions: ['Explain osmosis', 'Quiz me on moles'],
};
const EMPTY = { messages: [], opener: OPENER, suggestions: STORED.suggestions };
const FALLBACK = 'Please try again in a moment.';

let backend: ScriptedFetch;
const goBack = vi.fn();

function open() {
  const props = { navigation: { goBack } as unknown as Navigation, route: { key: 'ValeChat-1', name: 'ValeChat', params: undefined } } as unknown as ScreenProps<'ValeChat'>;
  return render(<ValeChatScreen {...props} />);
}

const composer = () => screen.getByRole<HTMLTextAreaElement>('textbox', { name: 'Message to Vale' });
const sendButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Send' });
const bubbles = () => [...document.querySelectorAll<HTMLElement>('[data-from]')].map((element) => `${element.dataset.from ?? ''}: ${element.textContent}`);
const sent = () => backend.to('POST', '/vale/message').map((request) => request.body);
const banner = () => screen.queryByRole('alert')?.textContent ?? null;
/** The elements of a bubble other than its own boxes and the typeset maths. */
const formatting = (element: HTMLElement) =>
  [...element.querySelectorAll('*')].filter((inner) => !inner.closest('math') && !['div', 'span', 'math'].includes(inner.localName)).map((inner) => inner.localName);
const subtitle = () => document.querySelector('[data-part="subtitle"]')?.textContent;

async function settle() {
  await act(() => flushIo());
}
function type(text: string) {
  fireEvent.change(composer(), { target: { value: text } });
}
async function press(name: string) {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
}
async function opened(reply: ScriptedReply = { json: EMPTY }) {
  backend.on('GET', '/vale/conversation', reply);
  open();
  await settle();
}

/** A reply the test lets through when it chooses. */
function heldReply() {
  let release: (reply: ScriptedReply) => void = () => undefined;
  const reply = new Promise<ScriptedReply>((resolve) => {
    release = resolve;
  });
  return { script: () => reply, release: (answer: ScriptedReply) => { release(answer); } };
}

beforeEach(async () => {
  useFakeClock();
  await resetLocalState();
  backend = scriptedFetch();
  backend.on('POST', '/vale/message', { json: { reply: 'Here is how.' } });
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  consent.ensureAiConsent.mockReset();
  consent.ensureAiConsent.mockResolvedValue(true);
  goBack.mockReset();
  installDialogShim();
});
afterEach(async () => {
  await settle();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('ValeChatScreen loading', () => {
  it('shows the stored conversation, a report link under each answer and the bin', async () => {
    const held = heldReply();
    backend.on('GET', '/vale/conversation', held.script);
    open();
    expect(screen.getByRole('progressbar', { name: 'Loading your conversation' })).toBeTruthy();
    // The composer works before the list is there.
    expect(composer().readOnly).toBe(false);
    held.release({ json: STORED });
    await settle();

    expect(bubbles()).toEqual(['vale: Welcome back!', 'student: What is a mole?', 'vale: An amount of substance.']);
    expect(screen.getAllByRole('button', { name: 'Report what Vale wrote' })).toHaveLength(2);
    expect(screen.getByRole('button', { name: 'Clear conversation' })).toBeTruthy();
    expect(subtitle()).toBe('Your study companion');
    await press('Back');
    expect(goBack).toHaveBeenCalledTimes(1);
  });

  it.each<[string, unknown, string, string[]]>([
    ['a full reply', EMPTY, OPENER, ['Explain osmosis', 'Quiz me on moles']],
    ['no opener and no suggestions', { messages: [] }, 'Ask me anything you are stuck on.', []],
    ['messages that are not a list', { messages: 'none', opener: OPENER }, OPENER, []],
  ])('greets an empty conversation from %s', async (_name, reply, opener, chips) => {
    await opened({ json: reply });
    const empty = document.querySelector<HTMLElement>('[data-part="empty"]');
    expect(empty).not.toBeNull();
    const inside = within(empty as HTMLElement);
    expect(inside.getByRole('heading', { name: "Hi, I'm Vale" })).toBeTruthy();
    expect(inside.getByText(opener)).toBeTruthy();
    expect(inside.queryAllByRole('button').map((chip) => chip.textContent)).toEqual(chips);
    expect(screen.queryByRole('button', { name: 'Clear conversation' })).toBeNull();
  });

  it('keeps a working chat with a warning when the load fails', async () => {
    await opened({ status: 500, json: { message: 'Database down' } });
    expect(banner()).toBe("Couldn't load your conversationVale is still here — send a message and we will try again.×");
    expect(document.querySelector('[data-part="empty"]')).not.toBeNull();

    type('Are you there?');
    await press('Send');
    expect(banner()).toBeNull();
    expect(bubbles()).toEqual(['student: Are you there?', 'vale: Here is how.']);
  });

  it('frees the screen when the load stalls', async () => {
    backend.on('GET', '/vale/conversation', { hang: true });
    open();
    await advance(15_000, 1000);
    expect(screen.queryByRole('progressbar', { name: 'Loading your conversation' })).toBeNull();
    expect(banner()).toContain("Couldn't load your conversation");
  });

  it('keeps a message sent while the conversation was still loading', async () => {
    const held = heldReply();
    backend.on('GET', '/vale/conversation', held.script);
    open();
    type('Quick one');
    await press('Send');
    expect(sent()).toEqual([{ message: 'Quick one' }]);

    held.release({ json: STORED });
    await settle();
    expect(bubbles()).toEqual(['vale: Welcome back!', 'student: What is a mole?', 'vale: An amount of substance.', 'student: Quick one', 'vale: Here is how.']);
  });
});

describe('ValeChatScreen sending', () => {
  it('sends the trimmed text and shows the answer', async () => {
    await opened();
    type('  What is osmosis?  \n');
    await press('Send');
    expect(consent.ensureAiConsent).toHaveBeenCalledTimes(1);
    expect(sent()).toEqual([{ message: 'What is osmosis?' }]);
    expect(bubbles()).toEqual(['student: What is osmosis?', 'vale: Here is how.']);
    expect(composer().value).toBe('');
  });

  it('cannot send blanks, and Enter starts a new line rather than sending', async () => {
    await opened();
    expect(sendButton().disabled).toBe(true);
    type(' \n  ');
    expect(sendButton().disabled).toBe(true);
    type('Line one');
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await settle();
    expect(sent()).toEqual([]);
    expect(composer().maxLength).toBe(4000);
  });

  it('sends a suggestion at once', async () => {
    await opened();
    await press('Quiz me on moles');
    expect(sent()).toEqual([{ message: 'Quiz me on moles' }]);
  });

  it('sends nothing and keeps the text when consent is declined', async () => {
    consent.ensureAiConsent.mockResolvedValue(false);
    await opened();
    type('What is osmosis?');
    await press('Send');
    expect(sent()).toEqual([]);
    expect(bubbles()).toEqual([]);
    expect(composer().value).toBe('What is osmosis?');
    // Declining frees the chat for the next try.
    consent.ensureAiConsent.mockResolvedValue(true);
    await press('Send');
    expect(sent()).toHaveLength(1);
  });

  it('sends one message at a time, from the consent question to the answer', async () => {
    let grant: (granted: boolean) => void = () => undefined;
    consent.ensureAiConsent.mockReturnValueOnce(new Promise<boolean>((resolve) => { grant = resolve; }));
    const held = heldReply();
    backend.on('POST', '/vale/message', held.script);
    await opened();

    fireEvent.click(screen.getByRole('button', { name: 'Explain osmosis' }));
    fireEvent.click(screen.getByRole('button', { name: 'Quiz me on moles' }));
    grant(true);
    await settle();
    expect(subtitle()).toBe('Thinking…');
    expect(document.querySelector('[data-part="thinking"]')).not.toBeNull();
    expect(composer().readOnly).toBe(true);
    expect(sendButton().disabled).toBe(true);

    held.release({ json: { reply: 'Water moves across a membrane.' } });
    await settle();
    expect(sent()).toEqual([{ message: 'Explain osmosis' }]);
    expect(bubbles()).toEqual(['student: Explain osmosis', 'vale: Water moves across a membrane.']);
    expect(document.querySelector('[data-part="thinking"]')).toBeNull();
    expect(composer().readOnly).toBe(false);
  });

  it.each<[string, ScriptedReply, string]>([
    ["the backend's message", { status: 503, json: { message: 'Vale is resting' } }, 'Vale is resting'],
    ['the fallback when no answer came', { networkError: 'Failed to fetch' }, FALLBACK],
    ['the fallback for an unreadable answer', { text: '<html>oops', contentType: 'application/json' }, FALLBACK],
  ])('puts a failed message back and shows %s; "Try again" sends what the composer holds', async (_name, failure, shown) => {
    backend.on('POST', '/vale/message', { json: { reply: 'First answer.' } }, failure, { json: { reply: 'Third answer.' } });
    await opened();
    type('First');
    await press('Send');

    type('  Second  ');
    await press('Send');
    expect(bubbles()).toEqual(['student: First', 'vale: First answer.']);
    expect(composer().value).toBe('Second');
    expect(banner()).toBe(`Vale could not answer${shown}Try again×`);
    // Where the student is looking: by the composer, not at the top of the list, which keeps to its end.
    const notice = screen.getByRole('alert');
    expect(screen.getByRole('log').contains(notice)).toBe(false);
    expect(notice.compareDocumentPosition(composer()) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();

    type('Second, edited');
    await press('Try again');
    expect(sent().at(-1)).toEqual({ message: 'Second, edited' });
    expect(banner()).toBeNull();
    expect(bubbles()).toEqual(['student: First', 'vale: First answer.', 'student: Second, edited', 'vale: Third answer.']);
  });

  it('frees the chat with the fallback when the answer stalls', async () => {
    backend.on('POST', '/vale/message', { hang: true });
    await opened();
    type('Are you there?');
    await press('Send');
    await advance(29_000, 1000);
    expect(subtitle()).toBe('Thinking…');

    await advance(1000);
    expect(subtitle()).toBe('Your study companion');
    expect(bubbles()).toEqual([]);
    expect(composer().value).toBe('Are you there?');
    expect(banner()).toBe(`Vale could not answer${FALLBACK}Try again×`);
    expect(sendButton().disabled).toBe(false);
  });

  it('shows an empty answer without a report link', async () => {
    backend.on('POST', '/vale/message', { json: {} });
    await opened();
    await press('Explain osmosis');
    expect(bubbles()).toEqual(['student: Explain osmosis', 'vale: ']);
    expect(screen.queryByRole('button', { name: 'Report what Vale wrote' })).toBeNull();
  });

  // Stored answers and a fresh one go through the same renderer.
  it.each<[string, string, { text: string; maths: number; elements: string[] }]>([
    ['TeX typeset as maths, its delimiters gone', 'So $\\frac{d}{dx}(ax^n) = nax^{n-1}$, always.', { text: 'So ', maths: 1, elements: [] }],
    ['display maths', 'Use $$v^2 = u^2 + 2as$$ here.', { text: 'Use ', maths: 1, elements: [] }],
    ['prices as plain text', 'The price rose from $5 and $10', { text: 'The price rose from $5 and $10', maths: 0, elements: [] }],
    [
      'markup inert, only the bare formatting tags kept',
      '<b>Bold</b> <img src="x" onerror="alert(1)"><script>alert(2)</script>',
      { text: 'Bold <img src="x" onerror="alert(1)"><script>alert(2)</script>', maths: 0, elements: ['b'] },
    ],
  ])("shows Vale's answers like question text: %s", async (_name, answer, shown) => {
    backend.on('GET', '/vale/conversation', { json: { messages: [{ id: 's', role: 'model', content: answer }] } });
    backend.on('POST', '/vale/message', { json: { reply: answer } });
    open();
    await settle();
    type('Go');
    await press('Send');
    const answers = [...document.querySelectorAll<HTMLElement>('[data-from="vale"]')];
    expect(answers).toHaveLength(2);
    for (const bubble of answers) {
      expect(bubble.querySelectorAll('math')).toHaveLength(shown.maths);
      // MathML keeps its TeX source in an annotation: what a student sees comes before it.
      expect(bubble.textContent.startsWith(shown.text)).toBe(true);
      if (shown.maths === 0) expect(bubble.textContent).toBe(shown.text);
      else expect(bubble.textContent).not.toContain('$');
      expect(formatting(bubble)).toEqual(shown.elements);
    }
    expect(document.querySelector('[role="log"] img, [role="log"] script')).toBeNull();
  });
});

describe('ValeChatScreen reporting', () => {
  it("reports an answer with the student's question before it, and a first bot message without one", async () => {
    backend.on('POST', '/vale/report', { json: {} });
    await opened({ json: STORED });
    const links = () => screen.getAllByRole('button', { name: 'Report what Vale wrote' });

    for (const index of [0, 1]) {
      fireEvent.click(links()[index] as HTMLElement);
      const sheet = screen.getByRole('dialog', { name: 'Report what Vale wrote' });
      fireEvent.click(within(sheet).getByRole('button', { name: 'Send report' }));
      await settle();
    }
    expect(backend.to('POST', '/vale/report').map((request) => request.body)).toEqual([
      { kind: 'chat', reason: 'offensive', content: 'Welcome back!', prompt: '' },
      { kind: 'chat', reason: 'offensive', content: 'An amount of substance.', prompt: 'What is a mole?' },
    ]);
    expect(screen.queryByRole('dialog', { name: 'Report what Vale wrote' })).toBeNull();
  });
});

describe('ValeChatScreen clearing', () => {
  it('asks first, then forgets the conversation and greets again with the first load’s chips', async () => {
    backend.on('DELETE', '/vale/conversation', { status: 204 });
    await opened({ json: STORED });

    await press('Clear conversation');
    expect(answerDialog('Cancel')).toEqual({ title: 'Clear this conversation?', message: 'Vale will forget what you have talked about.', buttons: ['Cancel', 'Clear'] });
    await settle();
    expect(backend.to('DELETE', '/vale/conversation')).toHaveLength(0);
    expect(bubbles()).toHaveLength(3);

    await press('Clear conversation');
    answerDialog('Clear');
    await settle();
    expect(backend.to('DELETE', '/vale/conversation')).toHaveLength(1);
    expect(bubbles()).toEqual([]);
    const empty = within(document.querySelector<HTMLElement>('[data-part="empty"]') as HTMLElement);
    expect(empty.getByText(OPENER)).toBeTruthy();
    expect(empty.getAllByRole('button').map((chip) => chip.textContent)).toEqual(STORED.suggestions);
    expect(screen.queryByRole('button', { name: 'Clear conversation' })).toBeNull();
  });

  it.each<[string, ScriptedReply]>([
    ['refused', { status: 500, json: { message: 'No' } }],
    ['stalled', { hang: true }],
  ])('keeps the conversation and says so when the clear is %s', async (_name, failure) => {
    backend.on('DELETE', '/vale/conversation', failure);
    await opened({ json: STORED });
    await press('Clear conversation');
    answerDialog('Clear');
    await advance(15_000, 1000);
    expect(banner()).toBe("Couldn't clear the conversation×");
    expect(bubbles()).toHaveLength(3);
  });
});
