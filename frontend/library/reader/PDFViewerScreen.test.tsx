import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Navigation, ScreenProps } from '../../shell/navigation/StackNavigator';
import type { MediaResumePoint } from '../../shell/storage/resumeStore';
import { manualVisibility } from '../../shell/testing/visibility';
import type { PageCall } from '../../shell/widgets/frameBridge';
import type { AskAboutPagePanelProps } from '../ask/AskAboutPagePanel';
import type { LeaseRequest, ViewerHost } from './keptViewer';
import { PDFViewerScreen, type ReaderServices } from './PDFViewerScreen';
import { OPEN_TIMEOUT_MS } from './readerRules';

// The panel as the reader sees it: its latest props, and how often it was started.
const panel = vi.hoisted(() => ({ props: null as AskAboutPagePanelProps | null, mounts: 0 }));
vi.mock('../ask/AskAboutPagePanel', () => ({
  AskAboutPagePanel: (props: AskAboutPagePanelProps) => {
    panel.props = props;
    const [conversation] = useState(() => `conversation ${String(++panel.mounts)}`);
    return <p>{conversation}</p>;
  },
}));

const URL_ = 'https://files.example/organic.pdf';
const navigation = { goBack: vi.fn() } as unknown as Navigation;

function services(stored: Partial<MediaResumePoint> | null = null) {
  let answer: (point: MediaResumePoint | null) => void = () => undefined;
  const reply = new Promise<MediaResumePoint | null>((resolve) => {
    answer = resolve;
  });
  const fake = {
    getMediaPosition: vi.fn(() => reply),
    saveMediaPosition: vi.fn(() => Promise.resolve()),
    trackActivity: vi.fn(() => Promise.resolve()),
    openLink: vi.fn(() => Promise.resolve(true)),
    showToast: vi.fn(),
  } satisfies ReaderServices;
  return {
    fake,
    answer: () => {
      answer(stored === null ? null : ({ position: 1, ...stored } as MediaResumePoint));
    },
  };
}

interface Lease {
  request: LeaseRequest;
  starts: number[];
  calls: PageCall[];
  /** How it was given back: kept (false), discarded (true), or not yet (null). */
  released: boolean | null;
}

/** The session's viewer as the reader sees it: the documents it is asked to show, and what it is told. */
function fakeViewers() {
  const leases: Lease[] = [];
  const host: ViewerHost = {
    warm: () => undefined,
    lease: (request) => {
      const lease: Lease = { request, starts: [], calls: [], released: null };
      leases.push(lease);
      return {
        start: (page) => lease.starts.push(page),
        callPage: (call) => lease.calls.push(call),
        release: (discard = false) => {
          lease.released = discard;
        },
      };
    },
    dispose: () => undefined,
  };
  return { host, leases };
}

let viewers = fakeViewers();
const held = () => viewers.leases.filter((lease) => lease.released === null);

function setWidth(width: number) {
  act(() => {
    vi.stubGlobal('innerWidth', width);
    window.dispatchEvent(new Event('resize'));
  });
}

async function open(options: { stored?: Partial<MediaResumePoint> | null; url?: string; width?: number } = {}) {
  setWidth(options.width ?? 800);
  const { fake, answer } = services(options.stored ?? null);
  const visibility = manualVisibility();
  const params = { url: options.url ?? URL_, title: 'Organic chemistry', materialId: 12, subjectId: 'chem' };
  const props = { navigation, route: { key: 'PDFViewer-1', name: 'PDFViewer', params }, services: fake, visibility, viewers: viewers.host } as ScreenProps<'PDFViewer'> & { services: ReaderServices };
  const view = render(<PDFViewerScreen {...props} />);
  await act(async () => {
    answer();
    await Promise.resolve();
  });
  return { fake, view, params };
}

/** A message of the viewer page about the document the reader holds. */
function say(message: unknown) {
  const [lease] = held();
  if (!lease) throw new Error('the reader holds no viewer');
  act(() => {
    lease.request.onMessage(typeof message === 'string' ? message : JSON.stringify(message));
  });
}

const page = (n: number, total = 10) => ({ type: 'page', page: n, total });

beforeEach(() => {
  panel.props = null;
  panel.mounts = 0;
  viewers = fakeViewers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the PDF reader', () => {
  it('fetches the file while it reads the stored place, shows an indicator until the document is open, and opens it there', async () => {
    setWidth(800);
    const { fake, answer } = services({ position: 7 });
    render(<PDFViewerScreen navigation={navigation} route={{ key: 'k', name: 'PDFViewer', params: { url: URL_, materialId: 12 } }} services={fake} viewers={viewers.host} />);
    expect(screen.getByRole('progressbar', { name: 'Opening the document' })).toBeTruthy();
    expect(fake.getMediaPosition).toHaveBeenCalledWith('pdf', '12');
    expect(held().map((lease) => [lease.request.url, lease.request.startPage, lease.request.background])).toEqual([[URL_, null, '#E2E8F0']]);
    await act(async () => {
      answer();
      await Promise.resolve();
    });
    expect(held()[0]?.starts).toEqual([7]);
    say({ type: 'loaded', total: 10 });
    expect(screen.queryByRole('progressbar')).toBeNull();
  });

  it('reads only the viewer’s messages in their exact form and saves each page reached, the first at once', async () => {
    const { fake, view } = await open();
    say('not json');
    say({ type: 'page', page: 12, total: 10 });
    say({ type: 'page', page: 1.5, total: 10 });
    expect(fake.saveMediaPosition).not.toHaveBeenCalled();

    say({ type: 'loaded', total: 10 });
    say(page(1));
    expect(fake.saveMediaPosition).toHaveBeenCalledTimes(1);
    say(page(9));
    say(page(4));
    expect(screen.getByText('Page 4 of 10')).toBeTruthy();
    expect(fake.saveMediaPosition).toHaveBeenLastCalledWith({
      kind: 'pdf',
      itemId: '12',
      title: 'Organic chemistry',
      position: 4,
      total: 10,
      progress: 0.9,
      url: URL_,
      params: { url: URL_, title: 'Organic chemistry', materialId: 12, subjectId: 'chem' },
    });

    view.unmount();
    expect(fake.trackActivity).toHaveBeenCalledWith(expect.objectContaining({ kind: 'pdf', itemId: '12', subjectId: 'chem', position: 4, total: 10, progress: 0.9, url: URL_ }));
    // The frame goes back to the session, kept for the next document.
    expect(viewers.leases.map((lease) => lease.released)).toEqual([false]);
  });

  it('notes where it reopened until the student reads another page, and starts over on request', async () => {
    await open({ stored: { position: 7 } });
    const note = 'Opened at page 7, where you stopped.';
    say({ type: 'loaded', total: 10 });
    say(page(7));
    expect(screen.getByText(note)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Start from page 1' }));
    expect(held()[0]?.calls).toEqual([{ name: 'mentorvaleGoTo', args: [1] }]);
    say(page(8));
    expect(screen.queryByText(note)).toBeNull();
    say(page(7));
    expect(screen.getByText(note)).toBeTruthy();
  });

  it('switches to the online viewer when the page cannot show the file', async () => {
    const { fake } = await open();
    say({ type: 'loaded', total: 10 });
    say(page(2));
    say({ type: 'error', message: 'reader-not-loaded' });
    const online = screen.getByTitle<HTMLIFrameElement>('Web page');
    expect(online.getAttribute('src')).toBe(`https://docs.google.com/gview?embedded=true&url=${encodeURIComponent(URL_)}`);
    expect(viewers.leases.map((lease) => lease.released)).toEqual([false]);
    expect(screen.queryByText(/Page \d+ of/)).toBeNull();
    expect(panel.props?.canReadPage).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Not showing? Open it in your browser' }));
    expect(fake.openLink).toHaveBeenCalledWith(URL_, 'web');
  });

  it('gives each viewer its time to open the document, then says it did not open', async () => {
    vi.useFakeTimers();
    await open();
    expect(screen.getByRole('progressbar', { name: 'Opening the document' })).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(OPEN_TIMEOUT_MS - 1);
    });
    expect(held()).toHaveLength(1);
    act(() => {
      vi.advanceTimersByTime(1);
    });
    // A viewer that never answered is not kept; a public address goes to the online viewer, which
    // gets its own time.
    expect(viewers.leases.map((lease) => lease.released)).toEqual([true]);
    const online = screen.getByTitle<HTMLIFrameElement>('Web page');
    expect(screen.getByRole('button', { name: 'Not showing? Open it in your browser' })).toBeTruthy();
    act(() => {
      vi.advanceTimersByTime(OPEN_TIMEOUT_MS);
    });
    expect(online.isConnected).toBe(false);
    expect(screen.getByRole('alert').textContent).toContain('This document did not open');
    expect(screen.getByRole('button', { name: 'Try again' })).toBeTruthy();
  });

  it('keeps the document once it has opened, however long the student reads', async () => {
    vi.useFakeTimers();
    await open();
    say({ type: 'loaded', total: 10 });
    say(page(1));
    expect(screen.queryByRole('progressbar')).toBeNull();
    act(() => {
      vi.advanceTimersByTime(OPEN_TIMEOUT_MS * 3);
    });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText('Page 1 of 10')).toBeTruthy();
  });

  it('shows a file of this computer that fails as not opened, opens it outside, and opens it afresh on a retry', async () => {
    vi.useFakeTimers();
    const url = 'http://127.0.0.1:4780/media/notes.pdf';
    const { fake } = await open({ url, width: 1280 });
    say({ type: 'error', message: 'Unexpected server response (404) while retrieving PDF' });
    // The online viewer cannot reach this computer, so it is not tried.
    expect(screen.queryByTitle('Web page')).toBeNull();
    expect(held()).toEqual([]);
    expect(screen.getByRole('alert').textContent).toContain('Check your connection and try again, or open it in your browser.');
    expect(screen.queryByText(/Unexpected server response/)).toBeNull();
    expect(panel.props?.canReadPage).toBe(false);
    // The way out is offered once, with the message.
    expect(screen.getAllByRole('button', { name: 'Not showing? Open it in your browser' })).toHaveLength(1);

    fake.openLink.mockResolvedValueOnce(false);
    fireEvent.click(screen.getByRole('button', { name: 'Not showing? Open it in your browser' }));
    expect(fake.openLink).toHaveBeenCalledWith(url, 'web');
    await act(async () => {
      await Promise.resolve();
    });
    expect(fake.showToast).toHaveBeenCalledWith({ type: 'error', text1: 'Could not open the document in your browser' });

    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(held().map((lease) => [lease.request.url, lease.request.startPage])).toEqual([[url, 1]]);
    // The new viewer has its own time: silent, it fails again, and is not kept.
    act(() => {
      vi.advanceTimersByTime(OPEN_TIMEOUT_MS);
    });
    expect(viewers.leases.map((lease) => lease.released)).toEqual([false, true]);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    say({ type: 'loaded', total: 10 });
    say(page(1));
    expect(screen.getByText('Page 1 of 10')).toBeTruthy();
    expect(panel.props?.canReadPage).toBe(true);
    expect(fake.saveMediaPosition).toHaveBeenLastCalledWith(expect.objectContaining({ position: 1, url }));
  });

  it.each([['/media/notes.pdf'], ['http://files.example/notes.pdf']])('offers only a retry for %s, which may not open outside', async (url) => {
    await open({ url });
    say({ type: 'error', message: 'Load failed' });
    expect(screen.getByRole('alert').textContent).toContain('Check your connection and try again.');
    expect(screen.getByRole('button', { name: 'Try again' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Not showing? Open it in your browser' })).toBeNull();
  });

  it('lends the panel the open page’s text through the viewer', async () => {
    await open({ width: 1280 });
    say({ type: 'loaded', total: 10 });
    say(page(3));
    expect(panel.props).toMatchObject({ title: 'Organic chemistry', page: 3, canReadPage: true });
    const text = panel.props?.getPageText(3);
    expect(held()[0]?.calls).toEqual([{ name: 'mentorvalePageText', args: [3, 1] }]);
    say({ type: 'text', id: 1, page: 3, text: 'Alkanes are saturated.' });
    await expect(text).resolves.toBe('Alkanes are saturated.');
  });

  it('keeps the same document and the panel’s conversation when the window crosses the desktop width', async () => {
    await open({ width: 800 });
    say({ type: 'loaded', total: 10 });
    say(page(5));
    const shown = (element: HTMLElement) => (element.closest('[data-testid="ask-panel"]') as HTMLElement).style.display;
    expect(shown(screen.getByText('conversation 1'))).toBe('none');

    setWidth(1280);
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
    expect(screen.getByText('Page 5 of 10')).toBeTruthy();
    expect(shown(screen.getByText('conversation 1'))).toBe('flex');

    setWidth(900);
    expect(viewers.leases).toHaveLength(1);
    expect(held()).toHaveLength(1);
    expect(panel.mounts).toBe(1);
    expect(screen.getByRole('button', { name: 'Go back' })).toBeTruthy();
  });

});
