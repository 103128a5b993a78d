import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { advance, flushIo, useFakeClock } from '../../shell/testing/clock';
import { resetLocalState } from '../../shell/testing/localState';
import { scriptedFetch, type ScriptedFetch, type ScriptedReply } from '../../shell/testing/scriptedFetch';
import { AskAboutPagePanel, type AskAboutPagePanelProps } from './AskAboutPagePanel';

const consent = vi.hoisted(() => ({ ensureAiConsent: vi.fn(() => Promise.resolve(true)) }));
vi.mock('../../shell/ai/aiConsent', () => consent);

const PAGE_FOUR = 'Mitosis gives two identical daughter cells.';
const FAILED = 'Vale could not answer. Try again in a moment.';

let backend: ScriptedFetch;

function panel(props: Partial<AskAboutPagePanelProps> = {}) {
  const getPageText = vi.fn((page: number) => Promise.resolve(page === 4 ? PAGE_FOUR : ''));
  const given: AskAboutPagePanelProps = { title: 'Cell biology', page: 4, canReadPage: true, getPageText, ...props };
  const view = render(<AskAboutPagePanel {...given} />);
  return {
    getPageText: given.getPageText as typeof getPageText,
    show: (changes: Partial<AskAboutPagePanelProps>) => {
      Object.assign(given, changes);
      view.rerender(<AskAboutPagePanel {...given} />);
    },
  };
}

const input = () => screen.getByRole<HTMLInputElement>('textbox', { name: 'Your question for Vale' });
const sendButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Send' });
const subtitle = () => document.querySelector('[data-part="subtitle"]')?.textContent;
const bubbles = () => [...document.querySelectorAll<HTMLElement>('[data-from]')].map((element) => `${element.dataset.from ?? ''}: ${element.textContent}`);
const sent = () => backend.to('POST', '/vale/message').map((request) => request.body);

function type(text: string) {
  fireEvent.change(input(), { target: { value: text } });
}
async function settle() {
  await act(() => flushIo());
}
async function press(name: string) {
  fireEvent.click(screen.getByRole('button', { name }));
  await settle();
}
async function enter() {
  fireEvent.keyDown(input(), { key: 'Enter' });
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
  backend.on('POST', '/vale/message', { json: { reply: 'Here is a question.' } });
  vi.stubGlobal('fetch', backend.fetch);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  consent.ensureAiConsent.mockReset();
  consent.ensureAiConsent.mockResolvedValue(true);
});
afterEach(async () => {
  await settle();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('AskAboutPagePanel asking', () => {
  it.each([
    ['a titled document', 'Cell biology', 'Cell biology', 'Ask anything about Cell biology'],
    ['a document without a title', '', 'A note', 'Ask anything about this note'],
  ])('sends a suggestion with the open page of %s', async (_name, title, readingTitle, placeholder) => {
    panel({ title });
    expect(input().placeholder).toBe(placeholder);
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(
      expect.arrayContaining(['Explain this page simply', 'Quiz me on this page', 'What would JAMB ask from this?']),
    );

    await press('Quiz me on this page');
    expect(consent.ensureAiConsent).toHaveBeenCalledTimes(1);
    expect(sent()).toEqual([{ message: 'Quiz me on this page', reading: { title: readingTitle, page: 4, text: PAGE_FOUR } }]);
    expect(bubbles()).toEqual(['student: Page 4Quiz me on this page', 'vale: Here is a question.Report']);
    // The suggestions go once the conversation has begun.
    expect(screen.queryByRole('button', { name: 'Quiz me on this page' })).toBeNull();
  });

  it('sends the typed question trimmed, from Enter or the button, and empties the input', async () => {
    panel();
    type('  What is mitosis?  ');
    await enter();
    type('And meiosis?');
    await press('Send');
    expect(sent().map((body) => (body as { message: string }).message)).toEqual(['What is mitosis?', 'And meiosis?']);
    expect(input().value).toBe('');
  });

  it('cannot send a blank question', async () => {
    panel();
    expect(sendButton().disabled).toBe(true);
    type('    ');
    expect(sendButton().disabled).toBe(true);
    expect(sendButton().style.opacity).toBe('0.5');
    await enter();
    expect(consent.ensureAiConsent).not.toHaveBeenCalled();
    expect(sent()).toEqual([]);
  });

  it('sends nothing and changes nothing when consent is refused', async () => {
    consent.ensureAiConsent.mockResolvedValue(false);
    panel();
    type('What is mitosis?');
    await press('Send');
    expect(consent.ensureAiConsent).toHaveBeenCalledTimes(1);
    expect(sent()).toEqual([]);
    expect(bubbles()).toEqual([]);
    expect(input().value).toBe('What is mitosis?');
    // Refusing frees the panel for the next try.
    consent.ensureAiConsent.mockResolvedValue(true);
    await press('Send');
    expect(sent()).toHaveLength(1);
  });

  it('asks one question at a time, from the consent question to the answer', async () => {
    let grant: (granted: boolean) => void = () => undefined;
    consent.ensureAiConsent.mockReturnValueOnce(new Promise<boolean>((resolve) => { grant = resolve; }));
    const held = heldReply();
    backend.on('POST', '/vale/message', held.script);
    panel();

    // A double press while consent is being asked is one question.
    fireEvent.click(screen.getByRole('button', { name: 'Explain this page simply' }));
    fireEvent.click(screen.getByRole('button', { name: 'Quiz me on this page' }));
    grant(true);
    await settle();
    expect(screen.getByText('Vale is reading…')).toBeTruthy();

    type('Another one');
    expect(sendButton().disabled).toBe(true);
    await enter();
    expect(sent()).toEqual([{ message: 'Explain this page simply', reading: { title: 'Cell biology', page: 4, text: PAGE_FOUR } }]);
    expect(input().value).toBe('Another one');

    held.release({ json: { reply: 'Cells split in two.' } });
    await settle();
    expect(screen.queryByText('Vale is reading…')).toBeNull();
    expect(bubbles()).toEqual(['student: Page 4Explain this page simply', 'vale: Cells split in two.Report']);
    expect(sendButton().disabled).toBe(false);
  });

  it.each<[string, ScriptedReply, string]>([
    ["the backend's message", { status: 503, json: { message: 'Vale is resting' } }, 'Vale is resting'],
    ['its own text when no answer came', { networkError: 'Failed to fetch' }, FAILED],
  ])('withdraws a failed question and shows %s', async (_name, failure, shown) => {
    backend.on('POST', '/vale/message', { json: { reply: 'First answer.' } }, failure, { json: { reply: 'Third answer.' } });
    panel();
    type('First');
    await enter();
    const before = bubbles();

    type('Second');
    await enter();
    expect(bubbles()).toEqual(before);
    expect(input().value).toBe('Second');
    const alert = screen.getByRole('alert');
    expect(alert.textContent).toBe(shown);
    expect(alert.style.color).toBe('rgb(185, 28, 28)');

    // The next question clears the error.
    await enter();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(bubbles()).toEqual([...before, 'student: Page 4Second', 'vale: Third answer.Report']);
  });

  it('frees the panel when the reply stalls', async () => {
    backend.on('POST', '/vale/message', { hang: true });
    panel();
    type('Are you there?');
    await enter();
    expect(screen.getByText('Vale is reading…')).toBeTruthy();

    await advance(30_000, 1000);
    expect(screen.queryByText('Vale is reading…')).toBeNull();
    expect(bubbles()).toEqual([]);
    expect(input().value).toBe('Are you there?');
    expect(screen.getByRole('alert').textContent).toBe(FAILED);
    expect(sendButton().disabled).toBe(false);
  });

  it.each<[string, string, { text: string; maths: number; bold: number }]>([
    ['TeX typeset as maths', 'Here $\\sqrt{16} = 4$ holds.', { text: 'Here ', maths: 1, bold: 0 }],
    ['prices as plain text', 'It fell from $5 and $10', { text: 'It fell from $5 and $10', maths: 0, bold: 0 }],
    ['markup inert, bare formatting kept', '<b>Bold</b> <img src="x" onerror="alert(1)">', { text: 'Bold <img src="x" onerror="alert(1)">', maths: 0, bold: 1 }],
  ])("shows Vale's answer like question text: %s", async (_name, reply, shown) => {
    backend.on('POST', '/vale/message', { json: { reply } });
    panel();
    await press('Explain this page simply');
    const answer = document.querySelector<HTMLElement>('[data-from="vale"]');
    // The answer's text comes first in its bubble; the report link follows it.
    const text = answer?.firstElementChild;
    expect(text?.querySelectorAll('math')).toHaveLength(shown.maths);
    expect(text?.querySelectorAll('b')).toHaveLength(shown.bold);
    expect(text?.textContent.startsWith(shown.text)).toBe(true);
    if (shown.maths === 0) expect(text?.textContent).toBe(shown.text);
    else expect(text?.textContent).not.toContain('$');
    expect(answer?.querySelector('img, script')).toBeNull();
  });

  it('reports any of Vale’s answers with the question it answered', async () => {
    backend.on('POST', '/vale/message', { json: { reply: 'One.' } }, { json: { reply: 'Two.' } });
    panel();
    type('First?');
    await enter();
    type('Second?');
    await enter();
    const links = screen.getAllByRole('button', { name: 'Report what Vale wrote' });
    expect(links).toHaveLength(2);

    fireEvent.click(links[1] as HTMLElement);
    const sheet = screen.getByRole('dialog', { name: 'Report what Vale wrote' });
    expect(sheet.querySelector('[data-part="preview"]')?.textContent).toBe('Two.');

    backend.on('POST', '/vale/report', { json: {} });
    fireEvent.click(within(sheet).getByRole('button', { name: 'Send report' }));
    await settle();
    expect(backend.to('POST', '/vale/report').map((request) => request.body)).toEqual([
      { kind: 'chat', reason: 'offensive', content: 'Two.', prompt: 'Second?' },
    ]);
  });
});

describe('AskAboutPagePanel reading the page', () => {
  it('probes a page 500 ms after it opens; a scanned page goes without its text', async () => {
    const view = panel({ page: 0 });
    expect(subtitle()).toBe('Opening the note…');
    await advance(1000);
    expect(view.getPageText).not.toHaveBeenCalled();

    // A page left within the 500 ms is never read.
    view.show({ page: 3 });
    await advance(300);
    view.show({ page: 5 });
    expect(subtitle()).toBe('Vale reads page 5 with your question');
    await advance(400);
    expect(view.getPageText).not.toHaveBeenCalled();
    await advance(100);
    expect(view.getPageText.mock.calls).toEqual([[5]]);
    expect(subtitle()).toBe("Page 5 is a scanned image, so Vale can't read it. It answers from your question alone.");

    type('What does this diagram show?');
    await enter();
    expect(sent()).toEqual([{ message: 'What does this diagram show?' }]);
    expect(bubbles()[0]).toBe('student: Page 5What does this diagram show?');

    // The next page is not taken for scanned before it has been looked at.
    view.show({ page: 4 });
    expect(subtitle()).toBe('Vale reads page 4 with your question');
  });

  it('ignores a probe that answers after the page changed', async () => {
    let answerPageTwo: (text: string) => void = () => undefined;
    const getPageText = vi.fn((page: number) =>
      page === 2 ? new Promise<string>((resolve) => { answerPageTwo = resolve; }) : Promise.resolve(PAGE_FOUR),
    );
    const view = panel({ page: 2, getPageText });
    await advance(500);
    view.show({ page: 4 });
    await advance(500);
    expect(subtitle()).toBe('Vale reads page 4 with your question');

    answerPageTwo('');
    await settle();
    expect(subtitle()).toBe('Vale reads page 4 with your question');
  });

  it('neither probes nor sends the page while the fall-back viewer shows', async () => {
    const view = panel({ canReadPage: false });
    expect(subtitle()).toBe("Vale can't read this file, but you can still ask");
    view.show({ page: 5 });
    await advance(2000);
    await press('Quiz me on this page');
    expect(view.getPageText).not.toHaveBeenCalled();
    expect(sent()).toEqual([{ message: 'Quiz me on this page' }]);
    expect(bubbles()[0]).toBe('student: Page 5Quiz me on this page');
  });
});
